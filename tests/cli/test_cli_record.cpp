// tavrine-cli record as a user runs it: the exit status tells a whole read from a read up to a bad line
// (named on standard error) and from a refusal, the final position of a record with a pass, and a NUL
// byte refused with a whole message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../records/records_test_util.h"
#include "cli_run.h"
#include "platform/codepage.h"

namespace {

using namespace std::string_literals;

const std::string kKifHead = "手合割：平手\r\n先手：甲\r\n後手：乙\r\n手数----指手---------消費時間--\r\n";

TEST(CliRecord, ExitStatusTellsHowFarTheRecordWasRead)
{
    CTempDir dir;
    const struct {
        const char* m_szName;
        std::string m_strFile;
        std::string m_strBytes;
        std::vector<std::string> m_Args;
        int m_nExit;
        const char* m_szOut;  // standard output, exactly
        const char* m_szErr;  // part of standard error, or "" for none at all
    } kRows[] = {
        {"whole", "whole.kif", Cp932(kKifHead + "   1 ７六歩(77)\r\n   2 ３四歩(33)\r\n"), {"--to", "usi"}, 0,
         "position startpos moves 7g7f 3c3d\n", ""},
        {"up to a bad line", "partial.kif",
         Cp932(kKifHead + "   1 ７六歩(77)\r\n   2 ３四歩(33)\r\n   3 ７四歩(76)\r\n   4 ８四歩(83)\r\n"), {"--to", "usi"},
         3, "position startpos moves 7g7f 3c3d\n", "record: 読めない行があったので、その手前までを読み込みました。\n"
         "7行目: 指し手エラー [   3 ７四歩(76)]\n"},
        {"KI2 up to a bad line", "partial.ki2", Cp932("先手：甲\r\n▲７六歩 △３四歩 ▲５八金\r\n"), {"--to", "sfen"}, 3,
         "sfen lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3\n", "2行目: 指し手エラー [▲５八金"},
        {"pass in the middle: the final position", "pass.csa",
         "V2.2\r\nPI\r\n+\r\n+7776FU\r\n%PASS\r\n+2726FU\r\n%TORYO\r\n", {"--to", "sfen"}, 0,
         "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/2P4P1/PP1PPPP1P/1B5R1/LNSGKGSNL w - 4\n", ""},
        {"pass in the middle: the USI line", "pass.csa",
         "V2.2\r\nPI\r\n+\r\n+7776FU\r\n%PASS\r\n+2726FU\r\n%TORYO\r\n", {"--to", "usi"}, 0,
         "position startpos moves 7g7f pass 2g2f resign\n", ""},
        {"NUL byte", "nul.kif", kKifHead + "   1 ７六歩(77)\r\n*ab\0cd\r\n"s, {}, 1, "",
         "6行目: NUL文字(0x00)がある [*ab\\0cd]\n"},
        {"empty file", "empty.csa", "", {}, 1, "", "record: 読み込みに失敗しました。ファイル内容に問題があります。\n棋譜が空"},
        {"handicap line with bytes of no character", "damaged.ki2",
         Cp932("手合割：八") + "\x85\x40" + Cp932("枚落ち\r\n△５二玉 ▲７六歩\r\n"), {"--to", "ki2"}, 1, "",
         "1行目: 開始局面を決める行にShift_JIS(CP932)として読めない文字がある [手合割：八\\x85\\x40枚落ち]"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        std::vector<std::string> args = {"record", dir.Write(row.m_strFile, row.m_strBytes)};
        args.insert(args.end(), row.m_Args.begin(), row.m_Args.end());
        const CRun run = RunCli(args);
        EXPECT_EQ(run.nExit, row.m_nExit) << run.err;
        EXPECT_EQ(run.out, row.m_szOut);
        if (*row.m_szErr == '\0')
            EXPECT_EQ(run.err, "");
        else
            EXPECT_NE(run.err.find(row.m_szErr), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("0行目"), std::string::npos) << run.err;
    }
}

// The summary counts the moves apart from the entry that ends the game ("まで85手" is 85 moves and the
// resignation), names that entry with its side, and says the result in the words of the record's
// closing line: a win names the winner, a draw or a suspension names no side.
TEST(CliRecord, SummaryCountsTheMovesApartFromTheEnd)
{
    CTempDir dir;
    const struct {
        const char* szEnding;  // the CSA line after two moves, the first side to move
        const char* szEnd;
        const char* szResult;
    } kRows[] = {
        {"%TORYO", "▲投了", "後手の勝ち"},
        {"%TSUMI", "▲詰み", "後手の勝ち"},
        {"%TIME_UP", "▲切れ負け", "時間切れにより後手の勝ち"},
        {"%ILLEGAL_MOVE", "▲反則負け", "後手の反則勝ち"},
        {"%KACHI", "▲入玉勝ち", "入玉宣言勝ち"},
        {"%SENNICHITE", "▲千日手", "千日手"},
        {"%JISHOGI", "▲持将棋", "持将棋"},
        {"%HIKIWAKE", "▲引き分け", "引き分け"},
        {"%MAX_MOVES", "▲引き分け", "引き分け"},
        {"%CHUDAN", "▲中断", "中断"},
        {"", "なし", "終局していない"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.szEnding);
        const std::string path =
            dir.Write("ending.csa", std::string("V2.2\r\nPI\r\n+\r\n+7776FU\r\n-3334FU\r\n") + row.szEnding + "\r\n");
        const CRun run = RunCli({"record", path});
        EXPECT_EQ(run.nExit, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("\nmoves: 2\nend: ") + row.szEnd + "\nresult: " + row.szResult + "\n"),
                  std::string::npos)
            << run.out;
    }
    // A handicap record names the sides as its closing line does; its one move is the upper hand's.
    const std::string path = dir.Write("kyo.kif", Cp932("手合割：香落ち\r\n手数----指手---------消費時間--\r\n"
                                                      "   1 ３四歩(33)\r\n   2 投了\r\nまで1手で上手の勝ち\r\n"));
    const CRun run = RunCli({"record", path});
    EXPECT_EQ(run.nExit, 0) << run.err;
    EXPECT_NE(run.out.find("\nmoves: 1\nend: ▲投了\nresult: 上手の勝ち\n"), std::string::npos) << run.out;
}

// The help names what each exit status of the commands that read one record means; analyze gives 3 for
// a record read up to a bad line as record does.
TEST(CliRecord, HelpNamesTheExitStatuses)
{
    const CRun run = RunCli({"help"});
    const struct {
        const char* szCommand;
        std::vector<const char*> parts;
    } rows[] = {
        {"record", {"exit 0 read whole", "3 read up to a bad move line", "1 refused", "2 usage"}},
        {"analyze", {"Exit 0: analysed and written", "3: as 0, but FILE was read with a warning", "2: usage"}},
    };
    for (const auto& row : rows) {
        const std::size_t at = run.out.find(std::string("\n  ") + row.szCommand + " ");
        ASSERT_NE(at, std::string::npos) << run.out;
        const std::string line = run.out.substr(at, run.out.find('\n', at + 1) - at);
        for (const char* szPart : row.parts)
            EXPECT_NE(line.find(szPart), std::string::npos) << line;
    }
}

}  // namespace
