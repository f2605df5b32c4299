// What the record readers and writers of every format share: walking a text line by line with the line
// number for the reasons they give, appending entries and comment lines to a record being read, and the
// comment and one-line values of the written texts.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "records/record_data.h"

// Lines of a record text: CR LF, LF and CR all end a line; an empty line is a line of length 0.
class CRecordLineReader {
public:
    explicit CRecordLineReader(std::string_view text) : m_Text(text) {}
    bool Next(std::string_view& line);
    // "N行目: " and the reason, N the line read last; the reason alone before the first line.
    std::string Error(const std::string& reason) const { return ErrorAt(m_nLine, reason); }
    // The same for the line numbered nLine (a line read earlier).
    static std::string ErrorAt(int nLine, const std::string& reason);
    // The number of the line read last, 0 before the first.
    int Number() const { return m_nLine; }

private:
    std::string_view m_Text;
    std::size_t m_nPos = 0;
    int m_nLine = 0;
};

// Why a line of a record text cannot be read at all: wider than nMaxWidth, or holding a NUL byte (which
// would cut every text it went into); empty when it can be read.
std::string LineFault(std::string_view line, int nMaxWidth);
// The text with each NUL byte shown as "\0" and cut to about nWidth columns, for messages that quote
// what was read.
std::string QuotedText(std::string_view text, int nWidth = 64);
// True when the text holds nothing but blanks and line ends.
bool IsBlankText(std::string_view text);
// The message of a text that holds no record at all.
constexpr const char* EMPTY_RECORD_TEXT = "棋譜が空 (中身のないファイル)";

// 1 when a line of the text begins with start, 0 when none does, -1 (logged) when a line is wider than
// nMaxWidth or holds a NUL byte before one is found.
int FindLineStart(std::string_view text, std::string_view start, int nMaxWidth);

// A line of a decoded record text that did not decode in the encoding chosen for the text: the decoder
// (record_text.h) writes the mark of that encoding before it, and each byte that did not decode as
// UNDECODED_BYTE_MARK and its two hex digits. The marks are bytes that valid UTF-8 never holds, so no
// decoded line can begin with one, nor hold one.
constexpr char UNDECODED_CP932_MARK = '\xFE';
constexpr char UNDECODED_UTF8_MARK = '\xFF';
constexpr char UNDECODED_BYTE_MARK = '\xFD';
// When the line is such a line: true, with the characters that decoded in readable and the reason in
// reason (the line quoted, each byte that did not decode shown as \xHH).
bool TakeUndecodedLine(std::string_view line, std::string& readable, std::string& reason);
// The text of a line that did not decode, each byte that did not decode shown as \xHH (the mark of the
// line taken off); other lines as they are.
std::string ShownLine(std::string_view line);
// The number of the first line of the text that did not decode (the reason in reason), 0 when none.
int FirstUndecodedLine(std::string_view text, std::string& reason);
// The readings of a line that did not decode, with what the bytes that did not decode may have left
// beside them set aside: first the characters that decoded (TakeUndecodedLine's readable), then the same
// without the character after each run of such bytes when it is a sign, blank or control (DEL from CP932
// "81 7F", "(" from UTF-8 "C3 28"), without the character before each run in a CP932 line (a lead byte of
// the damage read with the next byte as a kanji: "ED A0 80"), and without both. A line whose key stands
// in one of them was that line before the damage. Empty for a line that decoded.
std::vector<std::string> UndecodedReadings(std::string_view line);
// What follows one, then two leading characters that begin no line of a record text (controls, signs
// other than the comment marks, characters past ASCII other than blanks), as long as the line begins so:
// where bytes that decoded as characters of their own stand before a line's key.
std::vector<std::string_view> RestsAfterStrayStart(std::string_view line);
// The reason of a line that sets up the start with such characters before its key.
std::string StrayStartReason(std::string_view line);

// The lines a reader read as far as they decoded, for the record's warning: the first few named with
// their reasons, the rest counted.
class CReadAroundLines {
public:
    void Add(const std::string& message);
    bool Empty() const { return m_strText.empty(); }
    std::string Text() const;

private:
    std::string m_strText;
    int m_nShown = 0;
    int m_nMore = 0;
};

// The winner a closing entry names (WINNER_SENTE or WINNER_GOTE by its status and side), else
// WINNER_UNKNOWN: resignation, mate, loss on time and loss by foul lose for their side, a win by foul
// or by entering king wins for it, the rest name no winner.
int ClosingWinner(const CSST& sst);
// A foul entry as the side to move holds it: a loss by foul of the side not to move is the side to
// move's win by foul, a win by foul of the side not to move the side to move's loss by foul. The
// readers give every foul entry this form, so each format says it the same way; other entries are
// returned as they are.
CSST FoulOfSideToMove(const CSST& sst, int nSideToMove);

// Appends an entry read on work with its mover's cumulative seconds, makes it on work and gives the new
// position an empty comment.
void AppendEntry(CRecordData& record, CBoard& work, const CSST& sst, int nSeconds);
// Appends one comment line to the comment of the position reached. nCommentOf is the position the
// previous comment line went to: a further line of the same position begins after CR LF.
void AppendCommentLine(CRecordData& record, int& nCommentOf, std::string_view text);

// A comment as lines of mark + text, cut at each LF; a comment ending in a line end gets an empty last
// line, so that the readers, which join the lines with CR LF, give back the same text.
void WriteCommentLines(std::string& out, const std::string& comment, std::string_view mark);
// A time of the record as the writers write it: within 0 .. RECORD_SECONDS_MAX.
int WrittenSeconds(int nSeconds);
// The seconds entry i's mover used for it: its total minus the same side's total at its previous entry
// (nPrevious[side], then updated), never below 0. Totals are taken as WrittenSeconds gives them.
int OwnSeconds(const CRecordData& record, int i, int nPrevious[2]);
// A value on one line: line ends inside it become blanks.
std::string OneLine(std::string value);
