// The KIF record format: writer, reader, detector and the reading of one move line. Texts are UTF-8 here;
// the record files convert from and to CP932 (record_text.h). Widths that the format counts in Shift-JIS
// bytes are counted as display widths.
#pragma once
#include <string>
#include <string_view>

#include "records/record_data.h"

// A read line may be at most this wide; a start diagram at most KIF_DIAGRAM_MAX.
constexpr int KIF_LINE_MAX = 9999;
constexpr int KIF_DIAGRAM_MAX = 5000;

// The KIF text of the record (lines end with CR LF). Never fails.
void WriteKIF(std::string& out, const CRecordData& record);
// Reads a KIF text into record (emptied first). 1 when the text was read to its end or to a 変化 line;
// 0 with the reason in record.m_strError otherwise (record then holds a partial result to discard).
int ReadKIF(std::string_view text, CRecordData& record);
// Nonzero when the text looks like KIF and ReadKIF accepts it; changes nothing.
int DetectKIF(std::string_view text);
// Reads one move line on board (the position before it). nSeconds: in the previous cumulative seconds
// of the mover, out the cumulative seconds the line gives (0 when it gives none). pLast: the last entry
// of the record or null. 0 when the line is a valid move or special entry, 1 otherwise.
int ParseKifMove(std::string_view line, CSST& sst, const CBoard& board, int& nSeconds, const CSST* pLast);
// 1 when the line is a line of a BOD diagram.
int IsBodLine(std::string_view line);
// Every ASCII ':' becomes "：".
void ToFullWidthColon(std::string& line);
