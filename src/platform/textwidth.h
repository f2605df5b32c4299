// Display widths of UTF-8 text: a full-width character counts 2 (its CP932 byte count), others 1.
#pragma once
#include <string>
#include <string_view>

int CharDisplayWidth(char32_t ch);
int DisplayWidth(std::string_view utf8);
// Pads with blanks up to the width (text longer than the width is left as it is).
std::string PadRight(std::string_view utf8, int nWidth);
std::string PadLeft(std::string_view utf8, int nWidth);
// The longest prefix whose width is at most nWidth; never cuts inside a character.
std::string CutToWidth(std::string_view utf8, int nWidth);
// Byte length of the UTF-8 character that starts at pos (1 for a stray byte).
std::size_t Utf8CharLength(std::string_view utf8, std::size_t pos);
