// The data of one game record as the record readers fill it and the writers take it: moves with their
// times and comments, players, dates, event, opening and the start position. The document copies it in
// only when a reader has accepted the whole text, so a refused text leaves the game as it was.
#pragma once
#include <string>
#include <vector>

#include "board/board.h"

// Entries of the document's record arrays, and the most entries a record holds: the history keeps one
// key more than the moves (the start position), and the comment after the last move must exist too.
constexpr int KIFU_MAX = 3000;
constexpr int KIFU_MOVE_MAX = KIFU_MAX - 1;

// The most seconds a record time may hold, a move's own time or a side's total (9999:59:59). A time
// read past it makes its line a bad line; sums are made wide and checked against it, so that no time
// wraps around or is written negative.
constexpr int RECORD_SECONDS_MAX = 9999 * 3600 + 59 * 60 + 59;
constexpr const char* RECORD_SECONDS_MAX_TEXT = "9999:59:59";

// The winner code of a read record.
enum { WINNER_UNKNOWN = 0, WINNER_SENTE = 1, WINNER_GOTE = 2 };

struct CRecordData {
    CBoard m_StartBoard{};          // reader output: the position before the first move
    std::string m_strStartDiagram;  // writer input: BOD diagram of a given start position, or empty
    std::vector<CSST> m_Moves;      // moves and special entries, at most KIFU_MOVE_MAX
    std::vector<int> m_nTime;       // [i]: cumulative seconds of entry i's mover after it (as m_Moves)
    std::vector<std::string> m_strComment;  // [0] game comment, [n] comment after entry n; CR LF joins
    std::string m_strEvent;         // 棋戦
    std::string m_strOpening;       // 戦型
    std::string m_strName[2];       // 先手/下手, 後手/上手
    std::string m_strStartTime;
    std::string m_strEndTime;
    int m_nStartIdx = 0;            // TEAI_OTHER .. TEAI_KYUMAI
    int m_nWinner = WINNER_UNKNOWN; // reader output
    std::string m_strError;         // reader output: why the text was refused (one line)
    std::string m_strWarning;       // reader output: the bad line a text was read up to ("12行目: 指し手
                                    // エラー [...]"), else the lines before the moves read only as far as
                                    // they decoded (as m_strReadAround); empty when whole
    bool m_bCut = false;            // reader output: the warning's line ended the reading
    std::string m_strReadAround;    // reader output: the lines read only as far as they decoded (also
                                    // when the reading was cut), empty when none

    // The comment of position k, empty when the record has none.
    const std::string& Comment(int k) const;
    // Empties every field; the start position becomes the even game.
    void Reset();
};
