// End-to-end graphics cases: each assembles a small program of programs/,
// runs it in dosvm with --png and compares
//  - its standard output and exit code with what the case expects,
//  - pixels at chosen places with colours worked out from the program,
//  - the whole picture with an image in expected/ that was made once and
//    checked by eye (GFX_UPDATE=1 writes the actual pictures there instead).
#include <gtest/gtest.h>
#include <png.h>
#include <strings.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_image.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Probe {
  int x, y;
  uint32_t rgb;  // 0xRRGGBB
};

struct Case {
  const char* name;
  const char* program;     // programs/NAME.asm
  const char* options;     // dosvm options before the program
  int width, height;       // of the final picture
  const char* stdoutText;  // expected standard output
  std::vector<Probe> probes;
  int exitCode = 0;
};

// Colours of the power-on palette (6-bit values scaled to 8 bits).
constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kRed = 0xAA0000, kWhite = 0xFFFFFF, kGrey = 0xAAAAAA;
constexpr uint32_t kLightGreen = 0x55FF55, kBrightRed = 0xFF0000, kYellow = 0xFFFF55, kGreen = 0x00AA00, kCyan = 0x00AAAA;

const std::vector<Case> kCases = {
    {"mode13", "mode13", "", 320, 200,
     "pixel 250,120 = 40\npixel 0,100 = 4\n",
     {{30, 40, kBlue},          // bar of colour 1 (x 20-39)
      {310, 40, kWhite},        // bar of colour 15
      {45, 55, 0x202020},       // grey ramp colour 18: level 8 of 63
      {305, 55, kWhite},        // grey ramp colour 31: level 63
      {100, 160, kWhite},       // the diagonal y = x + 60
      {101, 160, kBlack},
      {250, 120, kBrightRed},   // colour 40 of the hue wheel
      {0, 100, kRed}, {319, 150, kRed}, {160, 199, kRed},  // the frame (INT 10h AH=0Ch)
      {160, 198, kBlack}}},
    {"palette", "palette", "", 320, 200,
     "read 3C7h/3C9h: 63 32 1\nread entry 200: 10 20 30\n"
     "BIOS 1015h entry 7: 63 32 1\n"
     "BIOS 1017h entries 8-11: 21 21 21 1 2 3 4 5 6 21 63 63\n"  // 8 and 11 as at power-on
     "retrace wait ended\n",
     {{10, 120, 0xFF8104},      // entry 7 rewritten to 63,32,1
      {100, 120, 0x285079},     // entry 200 set to 10,20,30
      {200, 120, 0x000050},     // entry 0 set to 0,0,20
      {319, 199, 0x000050},     // the rest of the screen is colour 0 as well
      {60, 120, 0x000050}}},
    {"vesa", "vesa", "", 640, 480,
     "VESA 0200 modes 0101 0103 0105\n"
     "mode 0101h: 640x480 pitch 640 bits 8 frame E0000000\n"
     "mode 0103h: 800x600 pitch 800 bits 8 frame E0000000\n"
     "mode 0105h: 1024x768 pitch 1024 bits 8 frame E0000000\n"
     "mode 999h: 014F\n"
     "set 4101h: 004F current 4101\n"
     "window in the linear mode: 034F\n",
     {{0, 0, kYellow}, {639, 0, kYellow}, {0, 479, kYellow}, {639, 479, kYellow},
      {320, 240, kBlue},        // the box 300-339 x 220-259
      {299, 230, kBlack}, {340, 240, kBlack},
      {299, 240, kGreen},
      {10, 240, kGreen}}},       // the line y = 240
    // A selector of the program's own over the frame buffer.
    {"vesa_selector", "vesa_selector", "", 640, 480, "selector set\n",
     {{0, 0, kYellow}, {639, 479, kYellow}, {1, 0, kBlack}, {638, 479, kBlack},
      {100, 200, kRed}, {149, 229, kRed}, {125, 215, kRed},
      {99, 200, kBlack}, {150, 229, kBlack}, {100, 199, kBlack}, {100, 230, kBlack}}},
    {"vesa_banked", "vesa_banked", "", 640, 480,
     "set 0101h: 004F current 0101\n"
     "bank 4: 004F get: 4\n"
     "bank 0 pixel 10,100: 14\n"
     "window B: 014F\n"
     "bank 64: 014F\n",
     {{10, 100, kYellow},
      {384, 409, 0xFF5555}, {385, 409, kGreen}, {400, 412, kGreen}, {383, 419, kGreen}, {384, 419, kBlack},
      {383, 409, kBlack}}},
    {"text_screen", "text_screen", "", 640, 400,
     "Hello, screen\n",
     {{0, 0, kBlack},
      {8 * 10 + 1, 16 * 5 + 2, kYellow},   // "A" of row 5, column 10 in yellow on blue: its top bar
      {8 * 10 + 0, 16 * 5 + 2, kBlue},     // the cell's left column: paper
      {8 * 79 + 7, 16 * 24 + 15, kCyan}}}, // the last cell, background cyan
    {"gfx_text", "gfx_text", "", 320, 200,
     "AB\nC\nZZZD",
     // The teletype in mode 13h: 8x8 cells; "A" at column 0, row 0 in colour 14.
     {{1 + 2, 0, kYellow},       // top of the A: row 0 ".###." from x 1
      {1, 0, kBlack},
      {8 + 1, 0, kYellow},       // B in the second cell: "####."
      {1 + 1, 8, kGreen},        // C on the next text row, colour 2: ".###."
      {1, 16, 0x5555FF},         // "D" (colour 9) over the first "Z": "###.."
      {5, 16, kBlack},
      {8 + 5, 16, 0xFF5555},     // the second and third "Z" (colour 12): "#####"
      {16 + 1, 16, 0xFF5555}}},
    {"font", "font", "", 640, 400, "",
     {{2 * 8 + 1, 6 * 16 + 2, kWhite},    // "A" (41h: row 2 + 4, column 2 * 1): left stroke
      {2 * 8 + 3, 6 * 16 + 2, kBlack},    // inside the A
      {22 * 8, 15 * 16, kWhite},          // full block DBh (row 2 + 13, column 2 * 11): every pixel
      {22 * 8 + 7, 15 * 16 + 15, kWhite},
      {1, 20 * 16, kLightGreen},          // "T" of the text line: its top bar
      {5, 20 * 16 + 1, kLightGreen},
      {3, 20 * 16 + 4, kLightGreen},      // its stem
      {1, 20 * 16 + 4, kBlack}}},
    {"lib_draw", "lib_draw", "", 320, 200, "OK\n",
     {{30, 30, kRed},                                 // Fillbox 10-59 x 10-49, colour 4
      {70, 30, kGreen}, {90, 30, kBlack},             // Box outline 70-119 x 10-49, colour 2
      {0, 199, kWhite}, {319, 60, kWhite},            // line from (0,199) to (319,60), colour 15
      {100, 100, 0x5555FF},                           // Hline y 100, colour 9
      {160, 60, kLightGreen}, {160, 199, kLightGreen}, {160, 59, kBlack},  // Vline x 160 from y 60
      {300, 20, kYellow},                             // Pset, colour 14
      {199, 150, kBlack}, {200, 150, 0xFF5555}, {249, 150, 0xFF5555}, {250, 150, kBlack},  // clipped Hline
      {20, 120, 0xFF8100}, {24, 124, kBlack},         // VPut of the ring sprite (SetCol 200 = 63,32,0)
      {70, 120, 0xFF8100}, {74, 124, kBlue},          // VSPut over the blue box: colour 0 skipped
      {242, 16, kYellow}}},                           // "O" of "OK" at column 30, row 2 (8x8 cells)
    {"basic_screen", "basic_screen", "--mouse '100,50,1*4;400,300,2*4'", 320, 200,
     "MODE 13\nX 319 Y 199\n 100 50 1 0\n 319 199 0 1\n",
     {{17, 8, kYellow}, {16, 8, kBlack},  // "M" at row 2, column 3: its left stem, from x 1 of the cell
      {17, 24, kLightGreen},              // "X" at row 4
      {24 + 3, 40, 0xFF5555},             // "1" of " 100" at row 6, column 4: "..#.." top
      {150, 125, kBlue}, {100, 100, kWhite}, {200, 150, kWhite}, {201, 125, kBlack}}},
    {"shell_gfx", "shell_gfx", "", 320, 200, "child\nparent\n",
     {{10, 105, 0x0000FF},     // the parent's band: entry 4 changed by the child
      {10, 125, kGreen},       // the child's rows
      {10, 145, kYellow},      // the parent's rows after the child
      {10, 115, kBlack}}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GfxCase : public ::testing::TestWithParam<Case> {};

int run(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The engine the cases run on (GFX_ENGINE, set by CTest: unicorn or
// native), as dosvm's option, and the work directory of that engine's run.
std::string engine() {
  const char* e = std::getenv("GFX_ENGINE");
  return e && *e ? e : "unicorn";
}
std::string dosvmCommand() { return std::string(DOSVM_PATH) + " --engine " + engine(); }
fs::path workDir(const std::string& name) { return fs::path(GFX_WORK_DIR) / engine() / name; }

// A machine whose kernel gives no 32-bit code segments cannot run the
// native engine: dosvm says so, and the case skips with its words.
#define SKIP_WHERE_THE_ENGINE_CANNOT_RUN(err)                                   \
  do {                                                                          \
    std::string said = readText(err);                                           \
    if (said.find("the native engine cannot run here") != std::string::npos)    \
      GTEST_SKIP() << said;                                                     \
  } while (0)

// Builds programs/NAME.asm with nasm and stubit, or programs/NAME.bas with
// the compiler, in `work`; answers the executable's path ("" on failure).
std::string buildProgram(const std::string& name, const fs::path& work) {
  fs::path asmSource = fs::path(GFX_PROGRAMS_DIR) / (name + ".asm");
  if (fs::exists(asmSource)) {
    std::string exe = (work / (name + ".exe")).string();
    bool ok = run("nasm -f elf32 -I " GFX_PROGRAMS_DIR "/ " + asmSource.string() + " -o " + exe + " && " STUBIT_PATH
                  " " + exe) == 0;
    return ok ? exe : "";
  }
  fs::copy_file(fs::path(GFX_PROGRAMS_DIR) / (name + ".bas"), work / "case.bas");
  std::string dir = work.string();
  if (run("cd " + dir + " && PATH=" ORVIK_BIN_DIR ":$PATH TEMP=" + dir + " TMP=" + dir + " " ORVIK_BIN_DIR
          "/orvik -bas case.bas -asm case.asm -exe case.exe > orvik.txt 2>&1") != 0)
    return "";
  for (const auto& entry : fs::directory_iterator(work)) {  // the compiler may write the name in capitals
    std::string file = entry.path().filename().string();
    if (file.size() == 8 && strcasecmp(file.c_str(), "case.exe") == 0) return entry.path().string();
  }
  return "";
}

TEST_P(GfxCase, DrawsWhatItShould) {
  const Case& c = GetParam();
  fs::path work = workDir(c.name);
  fs::remove_all(work);
  fs::create_directories(work);
  std::string exe = buildProgram(c.program, work);
  ASSERT_FALSE(exe.empty()) << "cannot build " << c.program << readText(work / "orvik.txt");
  if (std::string(c.name) == "shell_gfx") fs::copy_file(exe, work / "SHELLGFX.EXE");  // the program it starts
  fs::path png = work / "screen.png", out = work / "stdout", err = work / "stderr";
  int code = run(dosvmCommand() + " --no-window --timeout 20 --png " + png.string() + " " + c.options + " " + exe +
                 " > " + out.string() + " 2> " + err.string() + " < /dev/null");
  SKIP_WHERE_THE_ENGINE_CANNOT_RUN(err);
  EXPECT_EQ(code, c.exitCode) << readText(err);
  EXPECT_EQ(readText(out), c.stdoutText);

  Image actual;
  ASSERT_TRUE(readPng(png, actual)) << "no PNG written";
  ASSERT_EQ(actual.width, c.width);
  ASSERT_EQ(actual.height, c.height);
  for (const Probe& p : c.probes)
    EXPECT_EQ(actual.at(p.x, p.y), p.rgb) << "pixel " << p.x << "," << p.y << std::hex << " (colour 0x" << p.rgb << ")";

  fs::path expected = fs::path(GFX_EXPECTED_DIR) / (std::string(c.name) + ".png");
  if (std::getenv("GFX_UPDATE")) {
    fs::copy_file(png, expected, fs::copy_options::overwrite_existing);
    return;
  }
  Image want;
  ASSERT_TRUE(readPng(expected, want)) << "no expected picture " << expected;
  ASSERT_EQ(want.width, actual.width);
  ASSERT_EQ(want.height, actual.height);
  int differ = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < want.height; y++)
    for (int x = 0; x < want.width; x++)
      if (want.at(x, y) != actual.at(x, y) && differ++ == 0) firstX = x, firstY = y;
  EXPECT_EQ(differ, 0) << "pixels differ from " << expected << ", first at " << firstX << "," << firstY << "; see "
                       << png;
}

INSTANTIATE_TEST_SUITE_P(Pictures, GfxCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The live window under a virtual X display: what the window shows at exit
// is the final picture scaled by a whole factor (3 for 320x200).
TEST(GfxWindow, ShowsTheScreenScaled) {
  if (run("command -v xvfb-run > /dev/null") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  fs::path work = workDir("window");
  fs::remove_all(work);
  fs::create_directories(work);
  std::string exe = buildProgram("mode13", work);
  ASSERT_FALSE(exe.empty());
  fs::path shot = work / "shot.png", png = work / "screen.png", err = work / "stderr";
  // The display libraries that SDL loads (X11, D-Bus) keep some memory to
  // the end of the process: a sanitizer build must not count it as dosvm's leak.
  int code = run("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1024x768x24' " + dosvmCommand() +
                 " --timeout 20 --window-shot " + shot.string() +
                 " --png " + png.string() + " " + exe + " > /dev/null 2> " + err.string() + " < /dev/null");
  SKIP_WHERE_THE_ENGINE_CANNOT_RUN(err);
  ASSERT_EQ(code, 0) << readText(err);
  Image window, screen;
  ASSERT_TRUE(readPng(shot, window)) << readText(err);
  ASSERT_TRUE(readPng(png, screen));
  ASSERT_EQ(window.width, 960);
  ASSERT_EQ(window.height, 600);
  int differ = 0;
  for (int y = 0; y < window.height; y++)
    for (int x = 0; x < window.width; x++) differ += window.at(x, y) != screen.at(x / 3, y / 3);
  EXPECT_EQ(differ, 0) << "window pixels that are not the screen's, scaled";
}

// Cases judged by their output alone.
struct OutputCase {
  const char* name;
  const char* program;
  const char* options;
  const char* stdoutText;
  int exitCode = 0;
};

const std::vector<OutputCase> kOutputCases = {
    {"timer", "timer", "",
     "user tick handler ran 5 times\n"
     "BIOS tick count advanced with them\n"
     "after 3 HLT: timer handler 3, user tick handler 3\n"
     "vectors restored: handlers quiet\n"},
    {"mouse", "mouse", "--mouse '10,20,0;30,40,1;700,300,2'",
     "reset FFFF buttons 2\n"
     "buttons 0 x 10 y 20\n"
     "buttons 1 x 30 y 40\n"
     "buttons 2 x 639 y 199\n"
     "buttons 2 x 639 y 199\n"
     "buttons 2 x 100 y 50\n"
     "mode 13h: buttons 2 x 100 y 50\n"
     "buttons 2 x 319 y 199\n"
     "after reset: buttons 2 x 319 y 199\n"},
    {"mouse_bad_script", "mouse", "--mouse '10,20;30'", "", 64},
    {"mouse_bad_count", "mouse", "--mouse '10,20*0;30,40'", "", 64},
    // A picture that cannot be written fails the run that would have succeeded.
    {"png_unwritable", "gfx_text", "--png /nonexistent/dir/screen.png", "AB\nC\nZZZD", 73},
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class GfxOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(GfxOutput, PrintsWhatItShould) {
  const OutputCase& c = GetParam();
  fs::path work = workDir(c.name);
  fs::remove_all(work);
  fs::create_directories(work);
  std::string exe = buildProgram(c.program, work);
  ASSERT_FALSE(exe.empty()) << "cannot build " << c.program;
  fs::path out = work / "stdout", err = work / "stderr";
  int code = run(dosvmCommand() + " --no-window --timeout 20 " + c.options + " " + exe + " > " + out.string() +
                 " 2> " + err.string() + " < /dev/null");
  SKIP_WHERE_THE_ENGINE_CANNOT_RUN(err);
  EXPECT_EQ(code, c.exitCode) << readText(err);
  EXPECT_EQ(readText(out), c.stdoutText);
}

INSTANTIATE_TEST_SUITE_P(Devices, GfxOutput, ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace
