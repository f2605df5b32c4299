// Display widths of UTF-8 text: a character counts as many columns as its CP932 byte count
// (2 for full-width kanji, kana, symbols and forms, 1 for ASCII and half-width katakana);
// a character CP932 lacks counts 2 when it is East Asian wide, else 1.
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
// The bytes [pos, pos + n) widened to whole characters: a part of a text quoted by its byte offsets
// never begins or ends inside a character.
std::string_view WholeCharacters(std::string_view utf8, std::size_t pos, std::size_t n);
// Byte length of the UTF-8 character that starts at pos (1 for a stray or malformed byte, 0 at the end).
std::size_t Utf8CharLength(std::string_view utf8, std::size_t pos);
// The character that starts at pos and its byte length; a stray or malformed byte decodes as
// U+FFFD with length 1. False at the end of the text.
bool DecodeUtf8At(std::string_view utf8, std::size_t pos, char32_t& ch, std::size_t& nLength);
// Appends the UTF-8 form of a character (U+FFFD for a value that is not a character).
void AppendUtf8(std::string& out, char32_t ch);
