// Line reading for the engine's text data files (formations, strategies): the file is taken whole, as
// UTF-8 when its bytes are valid UTF-8, else as CP932, and handed out line by line without line ends.
// Also the board diagram those files draw: eleven lines of 29 columns joined into one text, where a
// column is one CP932 byte (a full-width character takes two).
#pragma once
#include <string>
#include <vector>

class CDataTextReader {
public:
    enum { OPEN_OK = 0, OPEN_FAILED = 1, OPEN_BAD_TEXT = 2 };
    enum { LINE_OK = 0, LINE_END = 1, LINE_TOO_LONG = 2 };
    static constexpr int LINE_WIDTH_MAX = 2047;  // columns of one line, line end excluded

    // Reads and decodes the whole file (a regular file only); OPEN_BAD_TEXT when it is neither UTF-8 nor
    // CP932. On failure GetOpenFailure says why, in words for the person using the program.
    int Open(const std::string& path);
    const std::string& GetOpenFailure() const { return m_strOpenFailure; }
    // Takes a text that is already UTF-8 (tests and tools that build files in memory).
    void OpenText(const std::string& utf8);
    // The next line without its CR LF / LF. LINE_TOO_LONG (and the line cut to the limit) when it is wider
    // than LINE_WIDTH_MAX columns; the reader then stands at the next line.
    int ReadLine(std::string& line);
    int GetLineNumber() const { return m_nLineNumber; }

    // Opens a data file for a table loader with its log lines: "<label>読み込み [path]", and on failure
    // "<label>[path]が開けません" or, for bytes that are no text, "<who>  <label>[path]の文字コードが不正です"
    // (both in red). True when the file is open.
    bool OpenLogged(const std::string& path, const std::string& label, const std::string& who);
    // The next line of a record that the data files do not skip. False at the end of the file or at a line
    // too long; both are logged in red under "<who>  " (the end only when the record has begun, naming the
    // missing closing tag and the record's name). bStarted is set once a line was handed out.
    bool ReadRecordLine(std::string& line, const std::string& who, const char* szEndTag, const std::string& name,
                        bool& bStarted);
    // Whether the last ReadRecordLine met the end of the file before a record began: the file was read
    // whole. False after a cut record, a line too long, or while a loader stopped at a bad record.
    bool EndedBetweenRecords() const { return m_bEndedBetweenRecords; }
    // After a table loader stopped with nKept records: empty when the file was read whole; else the stop is
    // logged in red under "<label>[path]" and the reason returned, in words for the person using the
    // program. The records before the stop are kept.
    std::string ReportStop(const std::string& label, const std::string& path, int nKept) const;

private:
    std::string m_strText;
    std::size_t m_nPos = 0;
    int m_nLineNumber = 0;
    std::string m_strOpenFailure;
    bool m_bEndedBetweenRecords = false;
};

// A line that the data files skip: empty, or beginning with "#", a blank or a tab.
bool IsSkippedDataLine(const std::string& line);
bool StartsWith(const std::string& line, const char* szTag);
// The text after a tag, trimmed of blanks, tabs and line ends at both ends.
std::string TagValue(const std::string& line, const char* szTag);
std::string TrimRightBlanks(const std::string& text);
// A decimal integer as atoi reads it (blanks, optional sign, leading digits; none gives 0), clamped to the
// int range instead of overflowing.
int ParseDataInt(const std::string& text);
// "28" (file digit, row digit) as a mailbox square; -1 unless both are digits 1..9.
int ParseDataSquare(const std::string& text);

// The joined diagram text, addressed by column.
class CDiagramText {
public:
    static constexpr int LINE_WIDTH = 29;                // "|", nine cells of three columns, "|"
    static constexpr int MIN_WIDTH = LINE_WIDTH * 11;    // top border, nine rows, bottom border

    explicit CDiagramText(const std::string& utf8);
    int Width() const { return static_cast<int>(m_nColumnByte.size()); }
    // The character that starts at the column; "" when the column lies inside a full-width character
    // or beyond the end.
    std::string CharAt(int nColumn) const;
    // The text from the character that covers the column to the end (for error lines).
    std::string RestFrom(int nColumn) const;
    // First column of row 0..8 and of its cell 0..8 (cell 0 is file 9).
    static int RowStart(int nRow) { return LINE_WIDTH * (nRow + 1); }
    static int CellStart(int nRow, int nCell) { return RowStart(nRow) + 1 + 3 * nCell; }

private:
    std::string m_strText;
    std::vector<std::size_t> m_nColumnByte;  // per column, byte offset of the character covering it
    std::vector<bool> m_bColumnStart;        // per column, a character starts there
};
