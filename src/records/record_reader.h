// What the KIF and KI2 readers share: the lines of the text with their numbers, the refusal naming the
// line, the header's keys, handicap and start diagram, and the moves and comments added to the record.
#pragma once
#include <string>
#include <string_view>

#include "records/record_data.h"
#include "records/record_lines.h"

class CRecordReader {
public:
    CRecordReader(std::string_view text, CRecordData& record) : m_Text(text), m_Lines(text), m_Rec(record) {}
    virtual ~CRecordReader() = default;

protected:
    // Reads every line with ReadLine until the end, a 変化 line or a bad move line. 1 when read; 0 with
    // the reason in the record, also when no move section began (szNoMoves; null: a text of header
    // lines alone is a record without moves).
    int ReadAll(const char* szNoMoves);
    virtual bool ReadLine(std::string_view line) = 0;
    // True when the line (one that did not decode) stands where a move is read: before the first move
    // such a line leaves nothing to read.
    virtual bool IsMovePlace(std::string_view line) const = 0;
    bool Fail(const std::string& reason);
    // A bad line in the move section: the record ends before it, with the moves read so far, and the
    // line's number and reason become the record's warning. Nothing after it is read. Before the first
    // move it refuses the text (false), as there is nothing to keep.
    bool StopBefore(const std::string& reason);
    // A header key (bDiagram: a line of the start diagram): texts of the record, 手合割, the diagram,
    // 変化 (ends the main line); unknown keys are logged and skipped.
    bool ReadKeyLine(std::string_view line, bool bDiagram);
    // The move section begins: the start position from the diagram when there is one.
    bool EndHeader();
    // True when the line, one the header does not read, sets up the start after a character or two that
    // begin no line (bytes of another text that decoded as characters of their own).
    bool IsStrayStartLine(std::string_view line) const;
    // A line before the moves that is none of the record's lines refuses the text, naming the line.
    bool FailHeaderLine(std::string_view line);
    // False, with the reason, when no further entry may follow (text: the line refused).
    bool CheckRoom(std::string_view text);
    // The entry made on the working position and appended, with its cumulative seconds.
    void AppendMove(const CSST& sst, int nSeconds);
    // A "*" line's text, to the comment of the position after the last entry.
    void AddComment(std::string_view text);
    // A summary line: the winner it names, and a foul entry at the end told by it (see ReadSummary).
    void ReadSummary(std::string_view line);

    std::string_view m_Text;
    CRecordLineReader m_Lines;
    CRecordData& m_Rec;
    CBoard m_Work{};
    bool m_bMoves = false;

private:
    bool ReadTeai(std::string_view line, std::string_view value);
    // marked: the line as the decoder gave it, with its encoding's mark.
    bool ReadUndecodedLine(std::string_view marked, const std::string& reason);
    bool IsBlankInDiagram(std::string_view line) const;

    CReadAroundLines m_ReadAround;  // the header and comment lines read as far as they decoded
    std::string m_strDiagram;
    bool m_bKeySeen = false;  // a header key or diagram line was read
    int m_nKeyTeai = 0;     // the index 手合割 named
    bool m_bEnded = false;  // a 変化 line or a bad move line was met
    int m_nCommentOf = -1;  // the position whose comment the last "*" line went to
    int m_nUnknownTeaiLine = 0;     // the 手合割 line whose name is not known, 0 when none
    std::string m_strUnknownTeai;  // its reason
};
