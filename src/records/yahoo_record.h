// The Yahoo-style record, a plain paste format that the program only reads: "先手：" and "後手：" name
// lines, "#" lines ignored, and one marked move per line ("▲７六歩(77)", "△同　銀(31)", "▲４五角打")
// from the even-game start.
#pragma once
#include <string_view>

#include "records/record_data.h"

// A read line may be at most this many bytes.
constexpr int YAHOO_LINE_MAX = 9999;

// Reads one move line on board (the position before it): from the line's first "▲" or "△", which must
// be the mark of the side to move, a KIF move text (destination, piece, source square or 打). pLast: the
// record's last entry or null (for 同). 0 when the line is a legal move, 1 otherwise.
int ParseYahooMove(std::string_view line, CSST& sst, const CBoard& board, const CSST* pLast);
// Reads a Yahoo-style text into record (emptied first). 1 when read; 0 with the reason in
// record.m_strError: an over-long line, a line that is neither a name, a "#" line nor a legal move,
// more moves than a record holds, or no move at all (an empty text, or one of comments only).
int ReadYahoo(std::string_view text, CRecordData& record);
// ReadYahoo on a scratch record; its result.
int DetectYahoo(std::string_view text);
