/*
 * Turns tavrine-cli arguments into a position. SplitWords breaks them into blank-separated words.
 * ReadStart gathers the starting text for CBoard::InitSFEN. ReadCliPosition replays the moves on a
 * copy, checking each one against the legal moves. ParseCliPosition and ReadPositionAndNumber both
 * split the words and read from word 0; they differ only in what may follow the position: nothing,
 * or one number.
 */
#include "cli/cli_position.h"

#include <cstdio>
#include <sstream>

#include "cli/cli_number.h"
#include "cli/usi_moves.h"
#include "search/engine_data.h"

namespace {

bool IsAllDigits(const std::string& word)
{
    // Marks the end of the move list: "3" ends it, while "7g7f" does not.
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

// The position part: "startpos", or an SFEN's board and the up to three fields after it (a "moves" word
// ends it early), handed to the board's reader, which says what is wrong with it.
bool ReadStart(const std::vector<std::string>& words, std::size_t& nNext, CBoard& start, std::string& error)
{
    if (nNext < words.size() && words[nNext] == "position")
        nNext++;
    std::string text;
    if (nNext < words.size() && words[nNext] == "startpos") {
        text = words[nNext++];
    } else {
        if (nNext < words.size() && words[nNext] == "sfen")
            nNext++;
        // At most four words are taken, and reading stops at "moves". For example, "sfen B b - 1
        // moves 7g7f" yields "B b - 1". Fewer words are taken when the text runs out, and InitSFEN
        // judges whether they suffice.
        for (int nField = 0; nField < 4 && nNext < words.size() && words[nNext] != "moves"; nField++)
            text += (nField > 0 ? " " : "") + words[nNext++];
    }
    std::string reason;
    if (start.InitSFEN(text, &reason))
        return true;
    error = "refused position '" + text + "': " + reason;
    return false;
}

}  // namespace

std::vector<std::string> SplitWords(const std::vector<std::string>& args)
{
    std::vector<std::string> words;
    for (const std::string& arg : args) {
        std::istringstream in(arg);
        for (std::string word; in >> word;)
            words.push_back(word);
    }
    return words;
}

bool ReadCliPosition(const std::vector<std::string>& words, std::size_t& nNext, CCliPosition& out,
                     std::string& error)
{
    // Reading goes into a local, so out is left unchanged on any failure.
    CCliPosition read;
    if (!ReadStart(words, nNext, read.m_Start, error))
        return false;
    read.m_Board = read.m_Start;
    if (nNext < words.size() && words[nNext] == "moves") {
        // A digits-only word stops the loop and stays at nNext for the caller to read.
        for (nNext++; nNext < words.size() && !IsAllDigits(words[nNext]); nNext++) {
            const std::string& word = words[nNext];
            // The limit is checked before the move is played, so at most HISTORY_MAX moves are
            // kept.
            if (read.m_Moves.size() >= static_cast<std::size_t>(CEngineData::HISTORY_MAX)) {
                error = "more than " + std::to_string(CEngineData::HISTORY_MAX) + " moves";
                return false;
            }
            CSST sst;
            if (!sst.SetFromUSI(word, read.m_Board) || !IsLegalMove(read.m_Board, sst)) {
                // Moves are counted from 1, so the third move is reported as move 3.
                error = "move " + std::to_string(read.m_Moves.size() + 1) + " '" + word + "' is not legal here";
                return false;
            }
            CBoardUndo undo;
            read.m_Board.SaveUndo(undo);
            read.m_Board.Move(sst, undo);
            read.m_Moves.push_back(sst);
        }
    }
    // Progress is computed once, after the last move.
    read.m_Board.CalcProgress();
    out = read;
    return true;
}

bool ParseCliPosition(const std::vector<std::string>& args, CCliPosition& out, std::string& error)
{
    const std::vector<std::string> words = SplitWords(args);
    std::size_t nNext = 0;
    if (!ReadCliPosition(words, nNext, out, error))
        return false;
    if (nNext < words.size()) {
        error = "unexpected '" + words[nNext] + "' after the position";
        return false;
    }
    return true;
}

bool ReadPositionAndNumber(const char* szCommand, const std::vector<std::string>& args, const char* szWhat, int nMin,
                           int nMax, CCliPosition& out, int& value)
{
    const std::vector<std::string> words = SplitWords(args);
    std::size_t nNext = 0;
    std::string error;
    if (!ReadCliPosition(words, nNext, out, error)) {
        std::fprintf(stderr, "%s: %s\n", szCommand, error.c_str());
        return false;
    }
    // With no number after the position, value keeps what the caller set.
    if (nNext == words.size())
        return true;
    // With two or more words left, the second is reported as unexpected. For example, "startpos 3
    // 4" names "4".
    if (nNext + 1 < words.size()) {
        std::fprintf(stderr, "%s: unexpected '%s' after %s\n", szCommand, words[nNext + 1].c_str(), szWhat);
        return false;
    }
    return ReadWholeNumberArg(szCommand, szWhat, words[nNext], nMin, nMax, value);
}
