// The KI2 record format: moves without source squares, told apart by relative words ("右", "引"...).
// Header, handicaps, diagrams, comments and summaries are those of KIF (kif.h). KI2 carries no times.
#pragma once
#include <string>
#include <string_view>

#include "records/record_data.h"

// The KI2 text of the record (lines end with CR LF), with the move comments when bComment is 1. Six
// moves a line; a move with a comment ends its line. Never fails.
void WriteKI2(std::string& out, const CRecordData& record, int bComment);
// Reads a KI2 text into record (emptied first): 1 when read to its end or up to a bad move after at
// least one move (the moves before it kept, record.m_strWarning naming the line), also for a text of
// header lines without moves; 0 with the reason in record.m_strError otherwise. A line may hold several
// moves, each beginning with its mark.
int ReadKI2(std::string_view text, CRecordData& record);
// Nonzero when the text holds a line beginning with a side mark and ReadKI2 accepts it; changes nothing.
int DetectKI2(std::string_view text);
// Reads one move text beginning with its mark ("▲", "△" or "▽") on board, the position before it; pLast
// the last entry of the record or null. 0 a move, 2 a special word (sst its entry), 1 an error. The mark
// is that of the side to move, except that a foul word may stand under either mark ("△反則負け" with the
// first player to move is the first player's win by foul).
int ParseKi2Move(std::string_view text, CSST& sst, const CBoard& board, const CSST* pLast);
