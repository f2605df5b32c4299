// The position text of the tavrine-cli commands, as in USI: "position startpos|sfen BOARD SIDE HANDS
// [NUMBER] [moves M1 M2 ...]". "position" and "sfen" may be left out (a bare SFEN, or "startpos"), and the
// text may come as one argument or spread over several. The moves are played from the given position,
// each checked against the legal moves; the list ends at the end of the text or at a word of digits only
// (no move looks like that), which a command may take as its own argument.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "board/board.h"

struct CCliPosition {
    CBoard m_Start{};           // the position as given
    CBoard m_Board{};           // after the moves, its progress computed
    std::vector<CSST> m_Moves;  // the moves played from m_Start
};

// The arguments split into words at blanks.
std::vector<std::string> SplitWords(const std::vector<std::string>& args);

// Reads a position from words[nNext...] and sets nNext past the words it used. False with the reason in
// error: the position text refused (with the board's own reason), a move that is not legal, or more moves
// than a game record holds.
bool ReadCliPosition(const std::vector<std::string>& words, std::size_t& nNext, CCliPosition& out,
                     std::string& error);

// The arguments are one position, nothing after it.
bool ParseCliPosition(const std::vector<std::string>& args, CCliPosition& out, std::string& error);

// A position and, optionally, one whole number from nMin to nMax after it (szWhat names it in a message):
// eval's level, book's index. value keeps its default when no number follows. What is wrong is printed
// on standard error as "COMMAND: ...".
bool ReadPositionAndNumber(const char* szCommand, const std::vector<std::string>& args, const char* szWhat, int nMin,
                           int nMax, CCliPosition& out, int& value);
