// The program's text as a PC screen shows it: code page 437 in UTF-8, the
// control characters as their glyphs but those the DOS console acts on, so
// that no byte of the program ever makes an escape sequence. And the
// program's text inside dosvm's own messages, escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dosvm {

// How the program's text reaches standard output and standard error
// (--output-text): Auto translates where the stream is a terminal.
enum class TextOutput { Auto, Raw, Utf8 };

// The Unicode character a PC shows for the code page 437 byte `ch` (the
// glyphs of 01h-1Fh and 7Fh included; 00h is a blank).
uint32_t cp437Glyph(uint8_t ch);
// The code page 437 byte of a Unicode character, if the code page has it.
std::optional<uint8_t> cp437Of(uint32_t codePoint);
// Appends the UTF-8 form of a character.
void appendUtf8(std::string& out, uint32_t codePoint);

// Appends the bytes as a terminal is to show them: CR, LF, BS, TAB and BEL
// stay (the console acts on them), every other byte becomes its glyph.
void appendScreenText(std::string& out, const char* bytes, size_t size);

// The program's text for a message of dosvm: control characters, DEL and
// the bytes from 80h on as \xNN, the rest as it is.
std::string escapeGuestText(const std::string& text);

}  // namespace dosvm
