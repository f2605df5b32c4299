// The USI record: the one line "position startpos|sfen ... moves ..." that USI engines exchange. The
// program writes it for the clipboard and reads it back when pasted or given as a text.
#pragma once
#include <string>
#include <string_view>

#include "records/record_data.h"

// A move token of this many bytes or more is refused.
constexpr int USI_TOKEN_MAX = 8;

// The USI text of the record, without a line end: "position " + the start position's SFEN form, then,
// when the record holds entries, " moves" and " " + the USI text of each ("pass" for a pass; any other
// special entry has none, so it adds a lone blank). The start position is record.m_strStartDiagram when given, else the handicap
// record.m_nStartIdx. Never fails.
void WriteUSI(std::string& out, const CRecordData& record);
// Reads a USI text into record (emptied first): the start position and its index, and the moves after
// the first "moves" word. A special word (resign, win, draw) ends the record; "pass" is a pass. 1 when read; 0 with the
// reason in record.m_strError (a position the board refuses, a token too long, an illegal move, more
// entries than a record holds).
int ReadUSI(std::string_view text, CRecordData& record);
// ReadUSI on a scratch record; its result.
int DetectSFEN(std::string_view text);
