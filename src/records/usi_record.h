// The USI record: the one line "position startpos|sfen ... moves ..." that USI engines exchange. The
// program writes it for the clipboard and reads it back when pasted or given as a text.
#pragma once
#include <string>
#include <string_view>

#include "records/record_data.h"

// A move token of this many bytes or more is refused.
constexpr int USI_TOKEN_MAX = 8;

// The USI text of the record, without a line end or a trailing blank: "position " + the start
// position's SFEN form, then, when any entry has a USI word, " moves" and " " + the word of each: its
// move, "pass" for a pass, and for a closing entry the word that gives its winner back ("resign" when
// its side lost, "win" when it won, "draw" for a draw, impasse or repetition; a suspended game has no
// word). The start position is record.m_strStartDiagram when given, else the handicap
// record.m_nStartIdx. Never fails.
void WriteUSI(std::string& out, const CRecordData& record);
// Reads a USI text into record (emptied first): the start position and its index, and the moves after
// the first "moves" word. A special word (resign, win, draw) ends the record and gives its winner;
// "pass" is a pass. 1 when read; 0 with the
// reason in record.m_strError (a line with bytes that did not decode, a position the board refuses, a
// token too long, an illegal move, more entries than a record holds).
int ReadUSI(std::string_view text, CRecordData& record);
// ReadUSI on a scratch record; its result.
int DetectSFEN(std::string_view text);
