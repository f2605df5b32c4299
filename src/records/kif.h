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
// Reads a KIF text into record (emptied first). 1 when the text was read to its end or to a 変化 line,
// or up to a bad move line after at least one move (a 手合割 line after moves is one): the moves before
// it are kept and record.m_strWarning names the line. 0 with the reason in record.m_strError otherwise
// (record then holds a partial result to discard).
int ReadKIF(std::string_view text, CRecordData& record);
// Nonzero when the text looks like KIF and ReadKIF accepts it; changes nothing.
int DetectKIF(std::string_view text);
// Reads one move line on board (the position before it). nSeconds: in the previous cumulative seconds
// of the mover, out the cumulative seconds the line gives (0 when it gives none). A total below the
// previous one is computed again as the previous total plus the line's own time (logged). pLast: the
// last entry of the record or null. 0 when the line is a valid move or special entry, 1 otherwise, with
// the reason in *pReason when it is not simply an unreadable move (a time past RECORD_SECONDS_MAX).
int ParseKifMove(std::string_view line, CSST& sst, const CBoard& board, int& nSeconds, const CSST* pLast,
                 std::string* pReason = nullptr);
// 1 when the line is a line of a BOD diagram.
int IsBodLine(std::string_view line);
// Every ASCII ':' becomes "：".
void ToFullWidthColon(std::string& line);

// Pieces of move texts that the KIF and KI2 move readers share. Each reads its word at nPos and, when it
// is there, moves nPos past it.
// The status of an end-of-game or pass word (SST_PASS...), 0 when none stands there.
int TakeSpecialWord(std::string_view text, std::size_t& nPos);
// The entry of a special word: mover nOwner, no squares.
void MakeSpecialEntry(CSST& sst, int nOwner, int nStatus);
// A destination: "同" (blanks after it skipped) for the last entry's square, or a full-width digit and a
// kanji numeral. 0 when neither stands there or "同" has no last move.
int TakeDestination(std::string_view text, std::size_t& nPos, const CSST* pLast, int& nTo);
// A piece name, with an optional "成" before it; 0 when none.
int TakePieceName(std::string_view text, std::size_t& nPos, int& nKind, int& bNari);

// Summary lines, read by the KIF and KI2 readers.
// 1 for a summary line ("まで64手で後手の勝ち" and its kin).
int IsSummaryLine(std::string_view line);
// The winner a summary line names; the record's winner as it stands when the line names none.
int SummaryWinner(std::string_view line, const CRecordData& rec, int nSideToMove);

// Lines that the KIF and KI2 writers share. The header from its banner line ("# ----" or "* ----", by
// cBannerMark) to the two name lines, with the start diagram of the record when it has one.
void WriteRecordHeader(std::string& out, const CRecordData& rec, char cBannerMark);
// The summary line of a record whose last entry ends the game ("まで64手で後手の勝ち"), or empty.
std::string RecordSummaryLine(const CRecordData& rec);
