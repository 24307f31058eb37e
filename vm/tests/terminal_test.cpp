// The terminal's side of dosvm: the key decoder (terminal_keys.cpp) against
// a table of what terminals send and the keys a PC's BIOS gives for them,
// and code page 437 as a PC screen shows it (terminal_text.cpp).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "terminal_keys.h"
#include "terminal_text.h"

using namespace dosvm;

namespace {

// Feeds `typed` in pieces of `chunk` bytes (0: all at once), then lets the
// wait for a lone ESC pass; answers the keys.
std::vector<uint16_t> keysOf(const std::string& typed, size_t chunk = 0) {
  TerminalKeys decoder;
  std::deque<uint16_t> keys;
  // An empty string gives a step of 0, which is harmless as the loop then does not run.
  size_t step = chunk ? chunk : typed.size();
  for (size_t i = 0; i < typed.size(); i += step) {
    std::string piece = typed.substr(i, step);
    decoder.feed(reinterpret_cast<const uint8_t*>(piece.data()), piece.size(), keys);
  }
  // Stands for the end of the wait: a held ESC comes out as the Esc key (011Bh), while an
  // unfinished "ESC [1;5" is dropped.
  decoder.settle(keys);
  EXPECT_FALSE(decoder.holding());
  return {keys.begin(), keys.end()};
}

// A key is a BIOS key word, scan code in the high byte and character in the low one: 1E61h is scan
// code 1Eh with 'a' (61h). Keys without a character, such as the arrows, have a low byte of 0; the
// characters decoded from UTF-8 have a scan code of 0.
struct KeyCase {
  const char* what;
  std::string typed;
  std::vector<uint16_t> keys;
};

// Rows that end in ordinary keys show where decoding picks up again. After ESC [ and forty digits,
// the 'A' still belongs to the dropped sequence and only 'x' gives a key (2D78h). The longest
// accepted sequence is 32 bytes: ESC [, 28 zeros, then "1~", which is still Home. The broken UTF-8
// lead byte C3h is dropped, but the "(" after it is kept.
const KeyCase kKeyCases[] = {
    {"letters, digits, Enter (CR and LF), Tab", "aZ5\r\n\t", {0x1E61, 0x2C5A, 0x0635, 0x1C0D, 0x1C0D, 0x0F09}},
    {"Backspace as DEL and BS, Ctrl+C", "\x7f\b\x03", {0x0E08, 0x0E08, 0x2E03}},
    {"keys around an arrow, none lost or reordered", "ab\x1b[Acdefgh",
     {0x1E61, 0x3062, 0x4800, 0x2E63, 0x2064, 0x1265, 0x2166, 0x2267, 0x2368}},
    {"arrows, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"arrows, application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"Home and End, three ways each", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00}},
    {"Ins, Del, PgUp, PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
    {"F1-F4 as SS3 and as VT220", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[11~\x1b[14~", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3B00, 0x3E00}},
    {"F5-F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600}},
    {"F1-F5 of the Linux console", "\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
    {"Shift, Alt and Ctrl with F1 and F12", "\x1b[1;2P\x1b[1;3P\x1b[1;5P\x1b[24;2~\x1b[24;5~\x1b[24;3~",
     {0x5400, 0x6800, 0x5E00, 0x8800, 0x8A00, 0x8C00}},
    {"Ctrl and Alt with arrows, Home, PgUp, Del", "\x1b[1;5A\x1b[1;5D\x1b[1;3C\x1b[1;5H\x1b[5;5~\x1b[3;3~",
     {0x8D00, 0x7300, 0x9D00, 0x7700, 0x8400, 0xA300}},
    {"Shift with an arrow is the arrow; Shift+Tab", "\x1b[1;2B\x1b[Z", {0x5000, 0x0F00}},
    {"Alt+letter, either case, Alt+digit, Alt+Enter, Alt+Backspace", "\x1bx\x1bX\x1b" "1\x1b" "0\x1b\r\x1b\x7f",
     {0x2D00, 0x2D00, 0x7800, 0x8100, 0x1C00, 0x0E00}},
    {"Alt+key then more keys at once", "\x1bqw", {0x1000, 0x1177}},
    {"a lone Esc, and two in a row", "\x1b", {0x011B}},
    {"Esc Esc", "\x1b\x1b", {0x011B, 0x011B}},
    {"Esc then an arrow at once", "\x1b\x1b[A", {0x011B, 0x4800}},
    {"ESC [ alone is Alt+[, ESC O alone Alt+O", "\x1b[", {0x1A00}},
    {"ESC O alone", "\x1bO", {0x1800}},
    {"ESC O and a key it does not name: Alt+O, then the key", "\x1bOz", {0x1800, 0x2C7A}},
    {"keypad in application mode", "\x1bOM\x1bOp\x1bOy", {0x1C0D, 0x0B30, 0x0A39}},
    {"a report of the terminal is no key", "a\x1b[?1;2c\x1b[12;40Rb", {0x1E61, 0x3062}},
    {"a sequence cut short by the wait is dropped", "\x1b[1;5", {}},
    {"an over-long sequence is dropped to its final byte", "\x1b[" + std::string(40, '1') + "Ax", {0x2D78}},
    {"a sequence of the longest length, then a digit", "\x1b[" + std::string(28, '0') + "1~5", {0x4700, 0x0635}},
    {"UTF-8 characters as code page 437", "\xc3\xa9\xe2\x95\x94\xc3\x9f", {0x0082, 0x00C9, 0x00E1}},
    {"a character code page 437 lacks, and a broken one", "\xe2\x82\xacx\xc3(", {0x2D78, 0x0A28}},
};

TEST(TerminalKeys, DecodesWhatTerminalsSend) {
  for (const KeyCase& c : kKeyCases) {
    EXPECT_EQ(keysOf(c.typed), c.keys) << c.what;
    // Cuts every sequence at every byte, as a read from a terminal may. The keys must not change,
    // because settle() is called only after the last piece.
    EXPECT_EQ(keysOf(c.typed, 1), c.keys) << c.what << " (one byte at a time)";
  }
}

// An ESC held for more: nothing comes out until the wait has passed or the
// next byte decides.
TEST(TerminalKeys, HoldsAnEscapeUntilItIsDecided) {
  TerminalKeys decoder;
  std::deque<uint16_t> keys;
  const uint8_t esc[] = {0x1B}, bracket[] = {'['}, up[] = {'A'};
  decoder.feed(esc, 1, keys);
  EXPECT_TRUE(decoder.holding());
  EXPECT_TRUE(keys.empty());
  // ESC [ may still be Alt+[ or the start of a longer sequence, so no key may come out yet; the
  // 'A' makes it the up arrow, 4800h.
  decoder.feed(bracket, 1, keys);
  EXPECT_TRUE(keys.empty());
  decoder.feed(up, 1, keys);
  EXPECT_FALSE(decoder.holding());
  EXPECT_EQ(std::vector<uint16_t>(keys.begin(), keys.end()), std::vector<uint16_t>{0x4800});
}

// A code page 437 byte and the Unicode code point shown for it.
struct GlyphCase {
  uint8_t byte;
  uint32_t glyph;
};

TEST(TerminalText, Cp437GlyphsAndBack) {
  const GlyphCase cases[] = {{0x00, 0x0020}, {0x01, 0x263A}, {0x1B, 0x2190}, {0x1F, 0x25BC}, {'A', 'A'},
                             {0x7F, 0x2302}, {0x80, 0x00C7}, {0x82, 0x00E9}, {0xB3, 0x2502}, {0xC9, 0x2554},
                             {0xCD, 0x2550}, {0xDB, 0x2588}, {0xE0, 0x03B1}, {0xE1, 0x00DF}, {0xFE, 0x25A0},
                             {0xFF, 0x00A0}};
  for (const GlyphCase& c : cases) {
    EXPECT_EQ(cp437Glyph(c.byte), c.glyph) << int(c.byte);
    // Byte 0 is shown as a space, and U+0020 maps back to 20h, so it cannot make the round trip.
    if (c.byte) EXPECT_EQ(cp437Of(c.glyph), c.byte) << int(c.byte);
  }
  // Every byte but NUL has a glyph of its own.
  for (unsigned b = 1; b < 256; b++) EXPECT_EQ(cp437Of(cp437Glyph(uint8_t(b))), b) << b;
  EXPECT_FALSE(cp437Of(0x20AC));  // the euro sign
}

TEST(TerminalText, ScreenTextKeepsOnlyTheConsolesControls) {
  std::string out;
  const char text[] = "a\r\n\b\t\a\x1b[2J\x9b\xc9\x01";
  // The size leaves out the literal's closing NUL. CR, LF, BS, TAB and BEL pass unchanged, but ESC
  // (1Bh) becomes the left arrow U+2190, so the "[2J" after it is plain text and clears no screen.
  appendScreenText(out, text, sizeof text - 1);
  // CSI as the single byte 9Bh is code page 437's cent sign.
  EXPECT_EQ(out, "a\r\n\b\t\a\u2190[2J\u00a2\u2554\u263a");
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

TEST(TerminalText, EscapesGuestTextForMessages) {
  EXPECT_EQ(escapeGuestText("C:\\x.exe"), "C:\\x.exe");
  EXPECT_EQ(escapeGuestText("\x1b]52;c;aGk=\a"), "\\x1b]52;c;aGk=\\x07");
  // Unlike appendScreenText(), this escapes even the line feed, as \x0a, so guest text cannot
  // break a message into two lines.
  EXPECT_EQ(escapeGuestText("\x7f\x9b\xff\n"), "\\x7f\\x9b\\xff\\x0a");
}

}  // namespace
