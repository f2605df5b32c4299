// The CSA record format: writer, reader and detector, and the decoding of CSA files, whose V3.0 form
// names its own encoding. Texts are UTF-8 here. Moves and position texts are read and written by the
// board's CSA notation.
#pragma once
#include <string>
#include <string_view>

#include "records/record_data.h"

// A read line may be at most this wide.
constexpr int CSA_LINE_MAX = 9999;

// The CSA text of the record (lines end with CR LF). Never fails.
void WriteCSA(std::string& out, const CRecordData& record);
// Reads the first record of a CSA text into record (emptied first); reading stops at a "/" line. 1 when
// read, also up to a bad move or an unknown special word after at least one move (the moves before it
// kept, record.m_strWarning naming the line); 0 with the reason in record.m_strError otherwise (record
// then holds a partial result to discard).
int ReadCSA(std::string_view text, CRecordData& record);
// Nonzero when the text looks like CSA and ReadCSA accepts it; changes nothing.
int DetectCSA(std::string_view text);
// A CSA file's text: as its "'CSA encoding=" first line says (UTF-8 or SHIFT_JIS, a line that does not
// decode in it kept as an undecoded line), else as any record file (record_text.h). False, with the
// reason, for an encoding it does not know.
bool DecodeCsaBytes(std::string_view bytes, std::string& text, std::string& error);
