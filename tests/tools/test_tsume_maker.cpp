// The mate problems from won games: which games and which of their positions are searched (the last
// sixteen entries of the record, the first player to move, each position once), the search asked for,
// the files by mate length with their SFEN lines, the log lines, and the ends of a run: an empty folder,
// a full result store, a stop.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "../eval/log_capture.h"
#include "../platform/temp_dir.h"
#include "record_fixture.h"
#include "search/search_request.h"
#include "tools/tsume_maker.h"

namespace {

// Answers each position with the mate length the script gives for its SFEN (none: no mate), and counts a
// clock forward by the seconds of a search.
class CScriptedMateSearch : public IToolSearch {
public:
    CSearchResult Run(const CSearchRequest& request) override
    {
        m_Requests.push_back(request);
        CSearchResult result;
        const auto it = m_Mates.find(request.m_Board.GetSFENString(0));
        const int nLength = it != m_Mates.end() ? it->second : m_nEveryLength;
        result.m_nTsumi = nLength > 0 ? 1 : 0;
        result.m_nTsumiLen = nLength;
        m_dClock += m_dSecondsPerSearch;
        if (m_fnDuringRun && m_fnDuringRun(m_Requests.size())) {
            result.m_bStopped = 1;
            result.m_nTsumi = -1;
        }
        return result;
    }
    void Stop() override {}

    std::map<std::string, int> m_Mates;
    int m_nEveryLength = 0;  // the answer for a position the script does not name
    double m_dClock = 0;
    double m_dSecondsPerSearch = 0;
    std::function<bool(std::size_t)> m_fnDuringRun;  // true: the search was stopped
    std::vector<CSearchRequest> m_Requests;
};

std::string Sfen(const CBoard& board) { return board.GetSFENString(0); }

class TsumeMakerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHashKeyTable(); }
    void SetUp() override
    {
        std::filesystem::create_directories(m_Dir.Path("KIF"));
        std::filesystem::create_directories(m_Dir.Path("Data"));
    }

    void WriteKif(const std::string& name, const CRecordData& record, bool bCp932 = true)
    {
        const std::string text = KifText(record);
        m_Dir.Write("KIF/" + name, bCp932 ? Cp932(text) : text);
    }
    CTsumeMakerResult Make(const CToolRun& run = {})
    {
        CTsumeMakerHooks hooks;
        hooks.m_fnSeconds = [this] { return m_Search.m_dClock; };
        hooks.m_fnMessage = [this](const std::string& text) { m_Messages.push_back(text); };
        hooks.m_fnStatus = [this](const std::string& text) { m_Status.push_back(text); };
        return MakeTsumeProblems(m_Dir.Path("KIF"), m_Dir.Path("Data"), m_Search, hooks, run);
    }
    std::string Problems(int nLength) const { return m_Dir.Read("Data/tsume_" + std::to_string(nLength) + ".txt"); }
    std::vector<std::string> Searched() const
    {
        std::vector<std::string> sfens;
        for (const CSearchRequest& request : m_Search.m_Requests)
            sfens.push_back(Sfen(request.m_Board));
        return sfens;
    }

    CTempDir m_Dir;
    CLogCapture m_Log;
    CScriptedMateSearch m_Search;
    std::vector<std::string> m_Messages;
    std::vector<std::string> m_Status;
};

// 21 moves and the second player's resignation: the first player won.
CRecordFixture WonGame(std::vector<std::string> before = {})
{
    const std::size_t nQuiet = 21 - before.size();
    return MakeRecord(QuietMoves(nQuiet, std::move(before)));
}

TEST_F(TsumeMakerTest, WonGamesGiveTheirLastPositionsAndMatesGoToTheFileOfTheirLength)
{
    for (const bool bCp932 : {true, false}) {
        SCOPED_TRACE(bCp932 ? "CP932" : "UTF-8");
        m_Search = CScriptedMateSearch{};
        m_Messages.clear();
        const CRecordFixture won = WonGame();
        WriteKif("won.kif", won.m_Record, bCp932);
        WriteKif("won_again.KIF", won.m_Record, bCp932);                      // the same positions: searched once
        WriteKif("lost.kif", MakeRecord(QuietMoves(22)).m_Record, bCp932);  // the first player resigns
        WriteKif("handicap.kif", MakeRecord({"3c3d", "7g7f", "8c8d"}, TEAI_KYO).m_Record, bCp932);
        // A diagram without all the pieces, won by the first player with a mate: not taken either.
        WriteKif("partial.kif", MakeRecord({"G*5b"}, TEAI_HIRATE, "4k4/9/4P4/9/9/9/9/9/4K4 b G 1").m_Record, bCp932);
        m_Dir.Write("KIF/notes.txt", "not a record");
        // Entries 0..21, the resignation last: the positions before entries 6, 8, ..., 20.
        std::vector<std::string> expected;
        for (int i = 6; i <= 20; i += 2)
            expected.push_back(Sfen(won.m_Positions[i]));
        m_Search.m_Mates = {{expected[7], 1}, {expected[6], 3}, {expected[5], 17}, {expected[4], 15}};

        const CTsumeMakerResult result = Make();
        EXPECT_EQ(Searched(), expected);
        EXPECT_EQ(result.m_nFiles, 5u);
        EXPECT_EQ(result.m_nStored, 16u);
        EXPECT_EQ(result.m_nSearched, 8u);
        EXPECT_TRUE(result.m_bWritten);
        EXPECT_FALSE(result.m_bStopped);
        EXPECT_EQ(Problems(1), expected[7] + "\r\n");
        EXPECT_EQ(Problems(3), expected[6] + "\r\n");
        EXPECT_EQ(Problems(15), expected[4] + "\r\n");
        for (int n : {5, 7, 9, 11, 13})
            EXPECT_EQ(Problems(n), "") << n;
        EXPECT_EQ(expected[7].substr(0, 5), "sfen ");
        EXPECT_EQ(expected[7].substr(expected[7].size() - 2), " 1");

        const CSearchRequest& request = m_Search.m_Requests.front();
        EXPECT_EQ(request.m_nKind, SEARCH_TSUME);
        EXPECT_EQ(request.m_nLevel, LEVEL_SECONDS);
        EXPECT_EQ(request.m_dSeconds, 2.0);
        EXPECT_EQ(request.m_strForm[0], "全戦型");
        EXPECT_EQ(request.m_strForm[1], "全戦型");
        EXPECT_EQ(request.m_bUseBook, 0);
        EXPECT_EQ(request.m_bNyuugyoku, 0);
        EXPECT_FALSE(request.m_StartBoard.has_value());

        const std::string log = m_Log.Text();
        for (const char* szLine : {"詰将棋作成開始\r\n", "KIFファイルの読み込みを開始\r\n", "対象ファイル数：5\r\n",
                                   "登録局面数：16   領域使用率：16%\r\n", "雑巾絞り 局面評価 開始\r\n",
                                   "15手詰み idx:7 登録数:1\r\n", "3手詰み idx:1 登録数:1\r\n",
                                   "1手詰み idx:0 登録数:1\r\n", "詰将棋作成処理完了****** \r\n",
                                   "15手詰め ファイル出力\r\n"})
            EXPECT_NE(log.find(szLine), std::string::npos) << szLine;
        EXPECT_EQ(log.find("17手詰み"), std::string::npos);
        EXPECT_EQ(m_Messages, std::vector<std::string>{"詰将棋問題の作成が完了しました"});
        std::filesystem::remove_all(m_Dir.Path("KIF"));
        std::filesystem::create_directories(m_Dir.Path("KIF"));
    }
}

// A game from a diagram with a move number of its own: the last sixteen entries of the record count, not
// the plies from the move number.
TEST_F(TsumeMakerTest, TheLastSixteenEntriesAreCountedInTheRecord)
{
    const CBoard start = MakeRecord(QuietMoves(2), TEAI_HIRATE, "", 0, false).m_Positions.back();
    const std::vector<std::string> moves(kQuietMoves.begin() + 2, kQuietMoves.begin() + 21);
    const CRecordFixture game = MakeRecord(moves, TEAI_HIRATE, Sfen(start), 40);
    WriteKif("diagram.kif", game.m_Record);
    const CTsumeMakerResult result = Make();
    // 19 moves and the resignation: the positions before entries 4, 6, ..., 18.
    std::vector<std::string> expected;
    for (int i = 4; i <= 18; i += 2)
        expected.push_back(Sfen(game.m_Positions[i]));
    EXPECT_EQ(result.m_nStored, 8u);
    EXPECT_EQ(Searched(), expected);
}

// Without a single position nothing is searched, and each length gets its empty file.
TEST_F(TsumeMakerTest, AFolderWithoutPositionsWritesEightEmptyFiles)
{
    for (const bool bWithFile : {false, true}) {
        if (bWithFile)
            WriteKif("lost.kif", MakeRecord(QuietMoves(22)).m_Record);
        m_Dir.Write("Data/tsume_3.txt", "old\r\n");
        const CTsumeMakerResult result = Make();
        EXPECT_TRUE(m_Search.m_Requests.empty());
        EXPECT_TRUE(result.m_bWritten);
        for (int n = 1; n <= 15; n += 2) {
            EXPECT_TRUE(std::filesystem::exists(m_Dir.Path("Data/tsume_" + std::to_string(n) + ".txt"))) << n;
            EXPECT_EQ(Problems(n), "") << n;
        }
        EXPECT_TRUE(m_Log.Contains(bWithFile ? "登録局面数：0   領域使用率：0%\r\n" : "対象ファイル数：0\r\n"));
        EXPECT_TRUE(m_Log.Contains("登録局面数：0   領域使用率：0%\r\n"));
        EXPECT_EQ(m_Messages.back(), "詰将棋問題の作成が完了しました");
    }
}

// The files of an earlier run, replaced only by a complete run.
void WriteEarlierFiles(const CTempDir& dir)
{
    for (int n = 1; n <= 15; n += 2)
        dir.Write("Data/tsume_" + std::to_string(n) + ".txt", "earlier " + std::to_string(n) + "\r\n");
}

void ExpectEarlierFiles(const CTempDir& dir)
{
    for (int n = 1; n <= 15; n += 2)
        EXPECT_EQ(dir.Read("Data/tsume_" + std::to_string(n) + ".txt"), "earlier " + std::to_string(n) + "\r\n") << n;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("Data")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// One file gives room for four mates of a length: the fourth ends the searching, and as the run did not
// see every position, the files of the earlier run stay as they were.
TEST_F(TsumeMakerTest, AFullResultStoreEndsTheSearchingAndKeepsTheEarlierFiles)
{
    const CRecordFixture won = WonGame();
    WriteKif("won.kif", won.m_Record);
    WriteEarlierFiles(m_Dir);
    m_Search.m_nEveryLength = 1;
    const CTsumeMakerResult result = Make();
    EXPECT_EQ(m_Search.m_Requests.size(), 4u);
    EXPECT_TRUE(m_Log.Contains("1手詰み idx:0 登録数:3\r\n"));
    EXPECT_TRUE(m_Log.Contains("サイズオーバー idx:0 MaxSize:4 \r\n"));
    EXPECT_FALSE(m_Log.Contains("1手詰み idx:0 登録数:4\r\n"));
    EXPECT_TRUE(result.m_bOverflow);
    EXPECT_FALSE(result.m_bWritten);
    ExpectEarlierFiles(m_Dir);
    EXPECT_EQ(m_Messages, std::vector<std::string>{"詰将棋問題の作成を中断しました（ファイルは書き換えていません）"});
}

// A stop during a search: that search counts for nothing, the run says it was stopped, and the files of
// the earlier run stay as they were.
TEST_F(TsumeMakerTest, AStopLeavesTheEarlierFiles)
{
    const CRecordFixture won = WonGame();
    WriteKif("won.kif", won.m_Record);
    WriteEarlierFiles(m_Dir);
    m_Search.m_nEveryLength = 3;
    std::atomic<bool> bStop{false};
    m_Search.m_fnDuringRun = [&bStop](std::size_t nSearch) {
        if (nSearch == 3)
            bStop = true;
        return bStop.load();
    };
    CToolRun run;
    run.pStop = &bStop;
    std::vector<int> done;
    run.fnProgress = [&done](int nDone, int nTotal, const std::string&) {
        EXPECT_EQ(nTotal, 8);
        done.push_back(nDone);
    };
    const CTsumeMakerResult result = Make(run);
    EXPECT_EQ(m_Search.m_Requests.size(), 3u);
    EXPECT_EQ(done, (std::vector<int>{1, 2}));
    EXPECT_TRUE(result.m_bStopped);
    EXPECT_FALSE(result.m_bWritten);
    ExpectEarlierFiles(m_Dir);
    EXPECT_TRUE(m_Log.Contains("詰将棋作成を中断しました\r\n"));
    EXPECT_EQ(m_Messages, std::vector<std::string>{"詰将棋問題の作成を中断しました（ファイルは書き換えていません）"});

    // Stopped before the first record was read: nothing searched, nothing written.
    m_Search.m_Requests.clear();
    m_Search.m_fnDuringRun = {};
    CToolRun stopped;
    stopped.pStop = &bStop;
    const CTsumeMakerResult early = Make(stopped);
    EXPECT_TRUE(early.m_bStopped);
    EXPECT_FALSE(early.m_bWritten);
    EXPECT_TRUE(m_Search.m_Requests.empty());
    ExpectEarlierFiles(m_Dir);
}

// The progress line every tenth distinct search, with the whole minutes so far and the estimate of the
// rest.
TEST_F(TsumeMakerTest, EveryTenthSearchLogsTheProgress)
{
    WriteKif("a.kif", WonGame().m_Record);
    WriteKif("b.kif", WonGame({"5g5f", "5c5d"}).m_Record);
    WriteKif("c.kif", WonGame({"6g6f", "4c4d"}).m_Record);
    m_Search.m_dSecondsPerSearch = 30;
    const CTsumeMakerResult result = Make();
    EXPECT_EQ(result.m_nSearched, 24u);
    EXPECT_EQ(m_Log.Count("【経過】"), 2);
    EXPECT_TRUE(m_Log.Contains("【経過】 9 / 24 4分(残:6分) \r\n"));
    EXPECT_TRUE(m_Log.Contains("【経過】 19 / 24 9分(残:2分) \r\n"));
    EXPECT_EQ(m_Status, (std::vector<std::string>{"【経過】 9 / 24 4分(残:6分) ", "【経過】 19 / 24 9分(残:2分) "}));
}

// An output file that cannot be written: the question, and No abandons the rest without the closing
// message. As the eight files go in together, the files written before it are not replaced either.
TEST_F(TsumeMakerTest, AnUnwritableFileAsksAndNoAbandons)
{
    struct Case {
        const char* szName;
        std::function<void(const CTempDir&)> fnBlock;  // makes tsume_<n>.txt unwritable
        const char* szQuestionFile;
    } const cases[] = {
        {"no folder", [](const CTempDir& dir) { std::filesystem::remove_all(dir.Path("Data")); }, "tsume_1.txt"},
        {"a folder in the place of the fifth file",
         [](const CTempDir& dir) {
             std::filesystem::create_directories(dir.Path("Data"));
             WriteEarlierFiles(dir);
             std::filesystem::remove(dir.Path("Data/tsume_9.txt"));
             std::filesystem::create_directory(dir.Path("Data/tsume_9.txt"));
         },
         "tsume_9.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        m_Messages.clear();
        c.fnBlock(m_Dir);
        std::vector<std::string> questions;
        CTsumeMakerHooks hooks;
        hooks.m_fnMessage = [this](const std::string& text) { m_Messages.push_back(text); };
        hooks.m_fnAskRetry = [&questions](const std::string& text) {
            questions.push_back(text);
            return false;
        };
        const CTsumeMakerResult result = MakeTsumeProblems(m_Dir.Path("KIF"), m_Dir.Path("Data"), m_Search, hooks);
        EXPECT_FALSE(result.m_bWritten);
        EXPECT_NE(result.m_strError, "");
        ASSERT_EQ(questions.size(), 1u);
        const std::string path = m_Dir.Path("Data") + "/" + c.szQuestionFile;
        EXPECT_EQ(questions[0], path + "が開けません。再試行しますか？\n" + result.m_strError);
        EXPECT_EQ(result.m_strError.rfind(path + ": ", 0), 0u) << result.m_strError;
        EXPECT_TRUE(m_Messages.empty());
        if (std::filesystem::exists(m_Dir.Path("Data/tsume_1.txt")))
            EXPECT_EQ(Problems(1), "earlier 1\r\n");
    }
}

// A file that cannot take its place when the eight go in (here a folder put there while the question
// about the last file was open): the files replaced before it get their earlier text back, so the run
// changes nothing, and the reason names the file.
TEST_F(TsumeMakerTest, AFileThatCannotTakeItsPlacePutsBackTheOnesBeforeIt)
{
    for (const int nBroken : {1, 7, 13}) {
        SCOPED_TRACE(nBroken);
        std::filesystem::remove_all(m_Dir.Path("Data"));
        std::filesystem::create_directories(m_Dir.Path("Data"));
        WriteEarlierFiles(m_Dir);
        const std::string last = m_Dir.Path("Data/tsume_15.txt");
        const std::string broken = m_Dir.Path("Data/tsume_" + std::to_string(nBroken) + ".txt");
        std::filesystem::remove(last);
        std::filesystem::create_directory(last);
        CTsumeMakerHooks hooks;
        hooks.m_fnMessage = [this](const std::string& text) { m_Messages.push_back(text); };
        hooks.m_fnAskRetry = [&](const std::string&) {
            // The seven before it are written beside their places; the last place is freed, one other blocked.
            std::filesystem::remove(last);
            std::filesystem::remove(broken);
            std::filesystem::create_directory(broken);
            return true;
        };
        m_Messages.clear();
        const CTsumeMakerResult result = MakeTsumeProblems(m_Dir.Path("KIF"), m_Dir.Path("Data"), m_Search, hooks);
        EXPECT_FALSE(result.m_bWritten);
        EXPECT_EQ(result.m_strError, broken + ": not a regular file");
        EXPECT_EQ(result.m_strNotRestored, "");
        EXPECT_TRUE(m_Messages.empty());
        EXPECT_TRUE(std::filesystem::is_directory(broken));
        EXPECT_FALSE(std::filesystem::exists(last));
        for (int n = 1; n < 15; n += 2) {
            if (n != nBroken)
                EXPECT_EQ(Problems(n), "earlier " + std::to_string(n) + "\r\n") << n;
        }
        int nEntries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_Dir.Path("Data")))
            nEntries++;
        EXPECT_EQ(nEntries, 7);  // no temporary or kept file left
    }
}

}  // namespace
