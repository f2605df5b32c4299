// Helpers for the tests of the formation and strategy files: board diagrams drawn in the files' grid
// format, a log that keeps its colours, and playing CSA move texts on a position.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "board/board.h"
#include "board/sst.h"
#include "log_capture.h"
#include "shared/info_window.h"

#include <gtest/gtest.h>

// An eleven-line diagram (border, nine rows, border), each line 29 columns; cells by file and rank
// (88 is 8八) hold their three columns, every other cell " ・".
inline std::string DataDiagram(const std::map<int, std::string>& cells)
{
    const std::string border = "+---------------------------+\n";
    std::string text = border;
    for (int rank = 1; rank <= 9; rank++) {
        text += "|";
        for (int file = 9; file >= 1; file--) {
            const auto it = cells.find(file * 10 + rank);
            text += it == cells.end() ? " ・" : it->second;
        }
        text += "|\n";
    }
    return text + border;
}

// The program's log for the life of a test, kept in memory with its colours.
class CColourLog {
public:
    CColourLog() : m_window(9, false, ""), m_pPrevious(g_pInfoWindow) { g_pInfoWindow = &m_window; }
    ~CColourLog() { g_pInfoWindow = m_pPrevious; }
    CColourLog(const CColourLog&) = delete;
    CColourLog& operator=(const CColourLog&) = delete;

    std::string Text() const { return m_window.GetText(); }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
    int Count(const std::string& text) const { return CountOccurrences(Text(), text); }
    // The colour of the run that holds the text; -1 when no run holds it.
    long long ColourOf(const std::string& text) const
    {
        for (const OutputRun& run : m_window.GetRuns())
            if (run.text.find(text) != std::string::npos)
                return run.colour;
        return -1;
    }

private:
    CInfoWindow m_window;
    CInfoWindow* m_pPrevious;
};

// Two real opening lines from the even game, in CSA move texts. Both players build a Yagura: the
// silver to 7七 behind the 7六 and 6六 pawns, the king into 8八 (mirrored for the second player).
inline const std::vector<std::string> g_YaguraLine = {
    "+7776FU", "-3334FU", "+7968GI", "-3142GI", "+6766FU", "-4344FU", "+5756FU", "-5354FU", "+3948GI", "-7162GI",
    "+4958KI", "-6152KI", "+6978KI", "-4132KI", "+5969OU", "-5141OU", "+5867KI", "-5243KI", "+6877GI", "-4233GI",
    "+8879KA", "-2231KA", "+7968KA", "-3142KA", "+6979OU", "-4131OU", "+7988OU", "-3122OU",
};
// The first player swings the rook to the fourth file and builds a Mino castle; the second player, a
// static rook, builds a boat castle.
inline const std::vector<std::string> g_ShikenbishaLine = {
    "+7776FU", "-3334FU", "+6766FU", "-8384FU", "+2868HI", "-8485FU", "+8877KA", "-7162GI", "+5948OU",
    "-5142OU", "+4838OU", "-6152KI", "+3828OU", "-4232OU", "+3938GI", "-5354FU", "+6958KI", "-1314FU",
};

// One outcome of loading a whole data file: its bytes (or no file at all), the records it keeps, a log
// line with its colour (-1: the line must not appear) and a part of the reason the table gives for not
// reading the file whole (null: the file was read whole, no reason).
struct CTableOutcome {
    const char* label;
    std::string bytes;
    bool bMissing;
    int nLoaded;
    const char* logLine;
    long long colour;
    const char* szLoadError = nullptr;
};

// Loads each case through load(path), which answers the number of records kept and the table's load
// error, and checks both, the line's colour and the opening line "<openLabel>読み込み [path]".
template <typename Load>
void CheckTableOutcomes(const std::vector<CTableOutcome>& cases, const std::string& openLabel, Load load)
{
    for (const CTableOutcome& c : cases) {
        CColourLog log;
        CTempDir dir;
        const std::string path = c.bMissing ? dir.Path("none.dat") : dir.Write("data.dat", c.bytes);
        const auto [nLoaded, loadError] = load(path);
        EXPECT_EQ(c.nLoaded, nLoaded) << c.label;
        if (c.szLoadError == nullptr)
            EXPECT_EQ("", loadError) << c.label;
        else
            EXPECT_NE(std::string::npos, loadError.find(c.szLoadError)) << c.label << ": " << loadError;
        EXPECT_EQ(c.colour, log.ColourOf(c.logLine)) << c.label;
        EXPECT_TRUE(log.Contains(openLabel + "読み込み [" + path + "]\r\n")) << c.label;
    }
}

// Plays CSA move texts ("+7776FU") from the position; for each move, before it is made, calls
// onMove(board, move). Fails the test at a text the position refuses.
template <typename F>
void PlayCsaMoves(CBoard& board, const std::vector<std::string>& moves, F onMove)
{
    for (const std::string& text : moves) {
        CSST sst;
        ASSERT_EQ(1, sst.SetFromCSA(text, board, nullptr)) << text;
        onMove(board, sst);
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(sst, undo);
        ASSERT_EQ(0, undo.m_bRejected) << text;
    }
}
