// Text at the program's edges: UTF-8 inside, CP932 in files exchanged with other programs.
#pragma once
#include <string>
#include <string_view>

// The file reads and writes lived here first; their callers still reach them through this header.
#include "platform/file_io.h"

bool IsValidUtf8(std::string_view text);
// Conversions through iconv "CP932"; false when a character has no counterpart or the bytes are malformed.
bool Cp932ToUtf8(std::string_view cp932, std::string& utf8);
bool Utf8ToCp932(std::string_view utf8, std::string& cp932);
// A file's bytes as UTF-8: taken as they are when valid UTF-8 (a UTF-8 BOM is dropped), else read as CP932.
// False when they are neither.
bool DecodeExternalText(std::string_view bytes, std::string& utf8);
// Outside text (peer lines, names) made safe for one log line: control bytes, backslashes and invalid
// UTF-8 are written as \xHH, valid UTF-8 stays as it is.
std::string EscapeForLog(std::string_view text);
