// Record files at the edge: their bytes become UTF-8 text, and written texts become CP932 bytes
// (UTF-8 for the .kifu and .ki2u names, which are UTF-8 by definition).
#pragma once
#include <string>
#include <string_view>

// The file's text: UTF-8 when the bytes are valid UTF-8 (a BOM dropped), else CP932. When neither holds
// every line, the encoding is chosen from the text as a whole and each line that does not decode in it
// is kept as an undecoded line (record_lines.h), which the readers treat as a bad line with its number.
// Always true; error is kept for the callers' form.
bool DecodeRecordBytes(std::string_view bytes, std::string& text, std::string& error);
// The bytes decoded line by line as UTF-8 (bUtf8, a BOM dropped) or CP932; lines that do not decode
// become undecoded lines.
void DecodeRecordLines(std::string_view bytes, bool bUtf8, std::string& text);
// The bytes to write for a UTF-8 text under the given path. A character CP932 cannot hold is never
// dropped: false, with the reason naming the character and its line.
bool EncodeRecordText(const std::string& path, const std::string& text, std::string& bytes, std::string& error);
// True for names whose files are UTF-8 (.kifu, .ki2u, any case).
bool IsUtf8RecordName(const std::string& path);
// The extension after the last dot, upper-cased (the last three characters when the name has no dot).
std::string UpperExtension(const std::string& path);
