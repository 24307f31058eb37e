// window_read PICTURE.png strip|screen|scaled REFERENCE.png: reads back what
// a dosvm window showed (a --window-shot, or a picture of the window):
//   strip   the lines of the status strip below a held window's screen
//   screen  the rows of an 80x25 text screen drawn at its own size at the
//           top left (trailing blanks and empty rows left out)
//   scaled  exit 0 when the part above the strip (all of it without one) is
//           REFERENCE scaled by a whole factor, else 1 with what differs
// Characters are matched against the machine's own font cell by cell ('?'
// for a cell no glyph matches). Exit 2 when a picture cannot be read.
// window_read grab WINDOW_ID PICTURE.png: writes what the X window shows
// now (from the display in DISPLAY; the server is not grabbed meanwhile).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "status_strip.h"
#include "test_image.h"
#include "text_render.h"

using namespace dosvm;

namespace {

// The character of the 8x16 cell at (x, y): its background is the colour
// most of its pixels have, every other pixel is ink.
char cellAt(const Image& img, int x, int y) {
  std::map<uint32_t, int> count;
  for (int r = 0; r < 16; r++)
    for (int c = 0; c < 8; c++) count[img.at(x + c, y + r)]++;
  uint32_t background = count.begin()->first;
  for (auto& [colour, n] : count)
    if (n > count[background]) background = colour;
  Glyph16 ink{};
  for (int r = 0; r < 16; r++)
    for (int c = 0; c < 8; c++)
      if (img.at(x + c, y + r) != background) ink[r] |= uint8_t(0x80 >> c);
  for (int ch = 32; ch < 127; ch++)
    if (glyph8x16(uint8_t(ch)) == ink) return char(ch);
  return '?';
}

std::string rowAt(const Image& img, int x, int y, int columns) {
  std::string row;
  for (int c = 0; c < columns && x + c * 8 + 8 <= img.width; c++) row += cellAt(img, x + c * 8, y);
  return row.erase(row.find_last_not_of(' ') + 1);
}

// The first row of the strip: the rows at the bottom whose left margin has
// the strip's colour. The height when there is no strip.
int stripTop(const Image& img) {
  uint32_t colour = textColour(kStripBackground);
  int y = img.height;
  while (y > 0 && img.at(0, y - 1) == colour) y--;
  return img.height - y >= 2 * kStripMarginY + 16 ? y : img.height;
}

int printStrip(const Image& img) {
  int top = stripTop(img);
  int lines = (img.height - top - 2 * kStripMarginY) / 16;
  for (int i = 0; i < lines; i++)
    std::printf("%s\n", rowAt(img, kStripMarginX, top + kStripMarginY + 16 * i, (img.width - kStripMarginX) / 8).c_str());
  return 0;
}

int printScreen(const Image& img) {
  std::vector<std::string> rows;
  for (int r = 0; r < 25 && (r + 1) * 16 <= stripTop(img); r++) rows.push_back(rowAt(img, 0, r * 16, 80));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  for (const std::string& row : rows) std::printf("%s\n", row.c_str());
  return 0;
}

int compareScaled(const Image& img, const Image& ref) {
  int height = stripTop(img);
  int scale = ref.width ? img.width / ref.width : 0;
  if (scale < 1 || img.width != ref.width * scale || height != ref.height * scale) {
    std::printf("the screen is %dx%d, not %dx%d scaled by a whole factor\n", img.width, height, ref.width, ref.height);
    return 1;
  }
  long differ = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < img.width; x++) differ += img.at(x, y) != ref.at(x / scale, y / scale);
  if (differ) std::printf("%ld pixels differ from the reference scaled by %d\n", differ, scale);
  return differ ? 1 : 0;
}

// The colour value of a pixel's channel, from the visual's mask.
uint8_t channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!(mask & 1)) mask >>= 1, shift++;
  return uint8_t(((pixel >> shift) & mask) * 255 / mask);
}

int grab(const char* id, const char* path) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "window_read: cannot open the display\n");
    return 2;
  }
  Window win = Window(std::strtoul(id, nullptr, 0));
  XWindowAttributes a;
  XImage* img = XGetWindowAttributes(d, win, &a)
                    ? XGetImage(d, win, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)
                    : nullptr;
  if (!img) {
    std::fprintf(stderr, "window_read: cannot read the window %s\n", id);
    XCloseDisplay(d);
    return 2;
  }
  std::vector<uint8_t> rgb(size_t(a.width) * a.height * 3);
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++) {
      unsigned long p = XGetPixel(img, x, y);
      uint8_t* q = &rgb[(size_t(y) * a.width + x) * 3];
      q[0] = channel(p, img->red_mask), q[1] = channel(p, img->green_mask), q[2] = channel(p, img->blue_mask);
    }
  XDestroyImage(img);
  XCloseDisplay(d);
  png_image out;
  std::memset(&out, 0, sizeof out);
  out.version = PNG_IMAGE_VERSION;
  out.width = png_uint_32(a.width), out.height = png_uint_32(a.height);
  out.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&out, path, 0, rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "window_read: cannot write %s: %s\n", path, out.message);
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "grab") return grab(argv[2], argv[3]);
  std::string what = argc >= 3 ? argv[2] : "";
  if (!(argc == 3 && (what == "strip" || what == "screen")) && !(argc == 4 && what == "scaled")) {
    std::fprintf(stderr,
                 "usage: window_read PICTURE.png strip|screen|scaled REFERENCE.png\n"
                 "       window_read grab WINDOW_ID PICTURE.png\n");
    return 2;
  }
  Image img, ref;
  if (!readPng(argv[1], img) || (argc == 4 && !readPng(argv[3], ref))) {
    std::fprintf(stderr, "window_read: cannot read the pictures\n");
    return 2;
  }
  if (what == "strip") return printStrip(img);
  if (what == "screen") return printScreen(img);
  return compareScaled(img, ref);
}
