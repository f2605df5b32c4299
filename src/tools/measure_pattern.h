// The pattern files of the performance measuring: test positions, each a group of tag lines ending with
// its board diagram, with the moves that count as solving it.
//
//   # comment                 ignored everywhere
//   <TYPE>NORMAL | <TYPE>TSUME the kind of the following patterns (normal search or mate search)
//   <NO>name                  the pattern's number or name
//   <BEST>歩76-77, 飛28-26    the expected moves, as the short move text, separated by commas
//   <BOARD> ... </BOARD>      the diagram; the closing tag ends the pattern
#pragma once
#include <cstddef>
#include <string>

#include "board/board.h"

enum { MEASURE_KIND_NORMAL = 0, MEASURE_KIND_TSUME = 1 };

struct CMeasurePattern {
    std::string m_strNo;       // trailing blanks removed
    std::string m_strBest;     // the list as written
    std::string m_strDiagram;  // the diagram's lines, line ends included
    int m_nKind = MEASURE_KIND_NORMAL;
    CBoard m_Board{};          // the diagram read
};

// Reads the patterns of one file's text (UTF-8, either line end) one after the other.
class CMeasurePatternReader {
public:
    enum { READ_PATTERN, READ_END, READ_BAD_DIAGRAM };

    explicit CMeasurePatternReader(std::string text);

    // The next pattern: READ_PATTERN with the pattern filled; READ_END at the end of the text (an open
    // board block included); READ_BAD_DIAGRAM when the diagram does not read (the pattern holds its
    // texts, the reason in *pError). The kind carries over from pattern to pattern.
    int Next(CMeasurePattern& pattern, std::string* pError = nullptr);
    // The closing tags left from here on: the most patterns the rest of the text can hold.
    int CountRemaining() const;

private:
    bool NextLine(std::string& line);

    std::string m_strText;
    std::size_t m_nPos = 0;
    int m_nKind = MEASURE_KIND_NORMAL;
};

// The move text solves the pattern when an entry of the list, blanks at both ends removed, equals it.
bool IsExpectedMove(const std::string& strBest, const std::string& strMove);
