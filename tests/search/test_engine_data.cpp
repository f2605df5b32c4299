// The whole engine state: construction sized from HASH_SIZE and the installed memory, the loads of a Data
// folder of its own (present, missing and damaged files), the table clearing of a search start, the game
// history with its repetition counts, and the move to avoid.
#include "search/engine_data.h"

#include "../eval/log_capture.h"
#include "../platform/fifo_trap.h"
#include "../platform/temp_dir.h"
#include "node_search_fixture.h"
#include "test_game.h"
#include "platform/system_info.h"
#include "search/program_objects.h"
#include "shared/setting.h"
#include "shared/utility.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Cells of a table of the given megabytes: always odd.
std::uint32_t CellsFor(std::uint32_t nMB, std::uint32_t nCellSize)
{
    const std::uint32_t n = (nMB << 20) / nCellSize;
    return n + 1 + ((n + 1) % 2 == 0 ? 1 : 0);
}

// Settings read from an INI of the test's own, installed as g_pSetting for the life of the object.
class CSettingScope {
public:
    explicit CSettingScope(const std::string& ini) : m_setting(m_dir.Write("Tavrine.ini", ini))
    {
        g_pSetting = &m_setting;
    }
    ~CSettingScope() { g_pSetting = nullptr; }
    CSettingScope(const CSettingScope&) = delete;
    CSettingScope& operator=(const CSettingScope&) = delete;

private:
    CTempDir m_dir;
    CSetting m_setting;
};

// Expects the parts in the text in this order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts)
{
    std::size_t pos = 0;
    for (const std::string& part : parts) {
        const std::size_t found = text.find(part, pos);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << pos << ": " << part << "\n" << text;
        pos = found + part.size();
    }
}

bool AllZero(const std::int16_t* pBegin, const std::int16_t* pEnd)
{
    return std::all_of(pBegin, pEnd, [](std::int16_t w) { return w == 0; });
}

}  // namespace

// ---- Construction

TEST(EngineData, ConstructionSizesTheTablesFromHashSizeAndMemory)
{
    InitHashKeyTable();
    struct Case {
        const char* pIni;
        int nHashSize;
        std::uint64_t nMemoryMB;
        std::uint32_t nTotal, nNormal, nOute, nUke, nSST;
    };
    const Case cases[] = {
        {"[SETTING]\nHASH_SIZE=40\n", 40, 16384, 40, 10, 3, 10, 6},
        // 300 - 50 leaves less than 256 MB to the system: 44 MB.
        {"[SETTING]\nHASH_SIZE=50\n", 50, 300, 44, 11, 3, 11, 6},
        {"[SETTING]\nHASH_SIZE=10\n", 10, 16384, 32, 8, 2, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pIni);
        CSettingScope setting(c.pIni);
        SystemFacts facts;
        facts.nPhysicalMemoryMB = c.nMemoryMB;
        SetSystemFactsOverride(facts);
        CLogCapture log;
        auto engine = std::make_unique<CEngineData>();
        SetSystemFactsOverride(std::nullopt);

        EXPECT_EQ(engine->m_CacheNormal[0].m_nCellNum, CellsFor(c.nNormal, 24));
        EXPECT_EQ(engine->m_CacheNormal[1].m_nCellNum, CellsFor(c.nNormal, 24));
        EXPECT_EQ(engine->m_CacheTsumeOute.m_nCellNum, CellsFor(c.nOute, 32));
        EXPECT_EQ(engine->m_CacheTsumeUke.m_nCellNum, CellsFor(c.nUke, 32));
        EXPECT_EQ(engine->m_CacheSennichite.m_nCellNum, CellsFor(1, 24));
        EXPECT_EQ(engine->m_CacheSST.m_nCellNum, (c.nSST << 20) / 4);
        const std::uint8_t modes[] = {engine->m_CacheNormal[0].m_nMode, engine->m_CacheNormal[1].m_nMode,
                                      engine->m_CacheTsumeOute.m_nMode, engine->m_CacheTsumeUke.m_nMode,
                                      engine->m_CacheSennichite.m_nMode};
        EXPECT_EQ(std::vector<std::uint8_t>(std::begin(modes), std::end(modes)),
                  (std::vector<std::uint8_t>{1, 1, 2, 3, 6}));
        EXPECT_EQ(engine->m_EvalTPT.m_nCellNum, CEvalTPT::CELL_NUM);
        EXPECT_EQ(engine->m_EvalTPT.Probe(engine->m_Board), CEvalTPT::NOT_FOUND);
        EXPECT_EQ(engine->CanSearch(), 1);

        // Each label is followed on its line by the table's own lines.
        const auto planned = [](const char* pLabel, std::uint32_t nMB, std::uint32_t nCells) {
            char line[160];
            std::snprintf(line, sizeof(line), "%s   確保予定 : ハッシュサイズ:%3dMB セル数:%u\r\n", pLabel,
                          static_cast<int>(nMB), nCells);
            return std::string(line);
        };
        char memoryLine[200];
        std::snprintf(memoryLine, sizeof(memoryLine),
                      "搭載メモリ:%dMB　指定置換表サイズ：%dMB　セルサイズ：24Bytes　詰めセルサイズ：32Bytes\r\n"
                      "確保する置換表サイズ：%dMB\r\n",
                      static_cast<int>(c.nMemoryMB), c.nHashSize, static_cast<int>(c.nTotal));
        ExpectInOrder(log.Text(), {
                                      "戦型ファイル読み込み [" + GetExeDir() + "Data/Form.dat]\r\n",
                                      "戦型判定ファイル読み込み [" + GetExeDir() + "Data/Strategy.dat]\r\n",
                                      memoryLine,
                                      planned("  通常(先手)", c.nNormal, CellsFor(c.nNormal, 24)),
                                      planned("  通常(後手)", c.nNormal, CellsFor(c.nNormal, 24)),
                                      planned("  詰め(攻め)", c.nOute, CellsFor(c.nOute, 32)),
                                      planned("  詰め(受け)", c.nUke, CellsFor(c.nUke, 32)),
                                      planned("  千日手    ", 1, CellsFor(1, 24)),
                                      "  指し手リスト      局面表用指し手リスト サイズ:",
                                      "評価値置換表　セルサイズ：16Bytes 置換表サイズ:28MB\r\n",
                                      "   ハッシュサイズ: 28MB セル数:1835009\r\n",
                                      "局面評価パラメータ(P0)読み込み\r\n",
                                      "局面評価パラメータ(PC)読み込み\r\n",
                                      "PhaseParam読み込み\r\n",
                                  });
        EXPECT_FALSE(log.Contains("メモリー確保失敗"));
    }
}

TEST(EngineData, ConstructionSetsTheDefaults)
{
    CLogCapture log;
    CSettingScope setting("[SETTING]\nHASH_SIZE=10\n");
    auto engine = std::make_unique<CEngineData>();
    EXPECT_EQ(engine->m_nRootSide, 0);
    EXPECT_EQ(engine->m_nLevel, 1);
    EXPECT_EQ(engine->m_dSeconds, 0.0);
    EXPECT_EQ(engine->m_bUseBook, 1);
    EXPECT_EQ(engine->m_bRandom, 1);
    EXPECT_EQ(engine->m_bRandomBook, 0);
    EXPECT_EQ(engine->m_bSennichiteSel, 0);
    EXPECT_EQ(engine->m_bTsumeSearch, 0);
    EXPECT_EQ(engine->m_bNyuugyoku, 1);
    EXPECT_EQ(engine->m_bBookEval, 0);
    EXPECT_EQ(engine->m_strForm[0], "全戦型");
    EXPECT_EQ(engine->m_strForm[1], "全戦型");
    EXPECT_EQ(engine->m_pForm[0], nullptr);
    EXPECT_EQ(engine->m_pForm[1], nullptr);
    EXPECT_EQ(engine->m_nHistoryCount, 0);
    EXPECT_EQ(engine->m_CheckBoard.m_nHash, 0u);
    EXPECT_EQ(engine->m_CheckBoard.MochigomaPack, 0u);
    EXPECT_EQ(engine->m_CheckBoard.m_nSide, 0);
    EXPECT_EQ(engine->m_CheckBoard.m_nIteration, 0);
    // Reply tables and statistics empty.
    EXPECT_EQ(engine->ReplyMoveTable[1].m_Cell[12345].ToWord(), 0u);
    EXPECT_EQ(engine->BestMoveHistory.m_nSideTotal[0], 0u);
    // The books stay empty until LoadBooks.
    for (const CBook& book : engine->m_Book)
        EXPECT_EQ(book.GetNodeNum(), 0);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVRINE_NO_ADDRESS_LIMIT 1
#endif

// Construction under a cap on the address space, in a child process (a failed small allocation elsewhere
// must not take the test program down): with a little room the tables shrink and the engine may search;
// with none, every table reports its failure and the engine refuses to search.
TEST(EngineDataDeathTest, FailedTablesShrinkOrRefuseTheSearch)
{
#ifdef TAVRINE_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "the sanitizers reserve the address space themselves";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto build = [](std::uint64_t nHeadroom) {
        CLogCapture log;
        CSettingScope setting("[SETTING]\nHASH_SIZE=40\n");
        SystemFacts facts;
        facts.nPhysicalMemoryMB = 16384;
        SetSystemFactsOverride(facts);
        void* pBlock = ::operator new(sizeof(CEngineData));
        std::ifstream in("/proc/self/statm");
        std::uint64_t nPages = 0;
        in >> nPages;
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = nPages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + nHeadroom;
        setrlimit(RLIMIT_AS, &limit);
        auto* pEngine = new (pBlock) CEngineData;
        const bool bShrunk = pEngine->m_CacheNormal[0].m_nCellNum < CellsFor(10, 24) ||
                             pEngine->m_CacheNormal[1].m_nCellNum < CellsFor(10, 24) ||
                             pEngine->m_CacheTsumeOute.m_nCellNum < CellsFor(3, 32) ||
                             pEngine->m_CacheTsumeUke.m_nCellNum < CellsFor(10, 32) ||
                             pEngine->m_CacheSennichite.m_nCellNum < CellsFor(1, 24) ||
                             pEngine->m_CacheSST.m_nCellNum < (6u << 20) / 4;
        std::fprintf(stderr, "search %d, shrunk %s, failures %d, eval cache %s\n", pEngine->CanSearch(),
                     bShrunk ? "yes" : "no", log.Count("メモリー確保失敗("),
                     log.Contains("評価値置換表 メモリー確保失敗") ? "failed" : "kept");
        std::exit(0);
    };
    // Room for less than the 40 MB of tables: a later table falls back to a smaller size, none fails.
    EXPECT_EXIT(build(36ull << 20), ::testing::ExitedWithCode(0), "search 1, shrunk yes, failures 0, eval cache failed");
    // Room for the logs only: no table gets even its least size.
    EXPECT_EXIT(build(512ull << 10), ::testing::ExitedWithCode(0), "search 0, shrunk yes, failures 6, eval cache failed");
#endif
}

// ---- The Data folder

namespace {

constexpr const char* kFolderCaseVar = "TAVRINE_ENGINE_FOLDER_CASE";

// In the copy of this program: builds the engine state as the start-up does and checks what it read from
// the folder beside it. "full": formations, strategies, P0 and book 00 (with one move) present, PC and the
// progress weights missing, book 01 damaged, the other books missing. "empty": only the settings. "none":
// no data folder at all.
void CheckFolderAsChild(const std::string& role)
{
    const bool bFull = role == "full";
    CLogCapture log;
    CProgramObjectsOptions options;
    options.bOutput = options.bTreeView = options.bSearch = false;
    const CProgramObjects objects(options);
    CEngineData* engine = objects.Engine();
    const std::string data = GetExeDir() + "Data/";
    const std::string text = log.Text();

    // The warnings name each file that was not read (the books are optional); a missing folder is one
    // warning in place of one per file.
    const std::vector<std::string>& warnings = engine->m_DataWarnings;
    if (role == "none") {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].find("データフォルダ[" + data + "]がありません。"), 0u) << warnings[0];
        return;
    }
    std::vector<std::string> missing = {"ShogiParam_PC.dat", "PhaseParam.dat"};
    if (!bFull)
        missing = {"ShogiParam_P0.dat", "ShogiParam_PC.dat", "PhaseParam.dat", "Form.dat", "Strategy.dat"};
    // The books that were not read follow, those refused for the same reason in one line.
    const std::vector<std::string> books =
        bFull ? std::vector<std::string>{"定跡ファイル[Data/Book01.dat]: 定跡ファイルの形式ではありません（先頭が\"" +
                                             std::string(32, 'x') + "\"）。香落ちの対局では定跡なしで指します。",
                                         "定跡ファイル[Data/Book02.dat〜Book11.dat]: ファイルがありません。"}
              : std::vector<std::string>{
                    "定跡ファイル[Data/Book00.dat〜Book11.dat]: ファイルがありません。どの対局でも定跡なしで指します。"};
    ASSERT_EQ(warnings.size(), missing.size() + books.size());
    for (std::size_t i = 0; i < missing.size(); i++)
        EXPECT_NE(warnings[i].find("[Data/" + missing[i] + "]: ファイルがありません。"), std::string::npos) << warnings[i];
    for (std::size_t i = 0; i < books.size(); i++)
        EXPECT_EQ(warnings[missing.size() + i].rfind(books[i], 0), 0u) << warnings[missing.size() + i];

    EXPECT_TRUE(log.Contains("確保する置換表サイズ：32MB\r\n")) << "HASH_SIZE of the folder's settings";
    EXPECT_EQ(engine->CanSearch(), 1);
    EXPECT_EQ(engine->m_FormTable.GetFormNum() > 0, bFull);
    EXPECT_EQ(engine->m_StrategyManager.GetStrategyNum() > 0, bFull);
    EXPECT_EQ(log.Contains("戦型ファイル[" + data + "Form.dat]が開けません\r\n"), !bFull);
    EXPECT_EQ(log.Contains("戦型判定ファイル[" + data + "Strategy.dat]が開けません\r\n"), !bFull);
    const CShogiParamManager& params = engine->m_ParamManager;
    EXPECT_EQ(AllZero(std::begin(params.P0), std::end(params.P0)), !bFull);
    EXPECT_EQ(log.Contains("パラメータが正常に読めませんでした[P0]"), !bFull);
    EXPECT_TRUE(AllZero(std::begin(params.PC), std::end(params.PC)));
    EXPECT_TRUE(log.Contains("パラメータが正常に読めませんでした[PC]"));
    EXPECT_TRUE(AllZero(std::begin(engine->PhaseParam), std::end(engine->PhaseParam)));
    EXPECT_TRUE(log.Contains(data + "PhaseParam.dat が開けませんでした\r\n"));

    // The twelve books, in order, each with its own index.
    std::vector<std::string> order = {"----\r\n"};
    for (int i = 0; i < CBook::BOOK_NUM; i++) {
        char name[32];
        std::snprintf(name, sizeof(name), "Book%02d.dat", i);
        order.push_back("定跡ファイルをロードします [" + data + name + "]\r\n");
        EXPECT_EQ(engine->m_Book[i].m_nTeaiIndex, i);
        EXPECT_EQ(engine->m_Book[i].IsLoadFailed(), !(bFull && i == 0)) << name;
    }
    ExpectInOrder(text, order);
    EXPECT_EQ(log.Count("      ... ファイルが開けません\r\n"), bFull ? 10 : 12);
    EXPECT_EQ(log.Contains("      ... 定跡ファイルフォーマットが異なります\r\n"), bFull);
    if (!bFull)
        return;

    // Clearing keeps the storage and leaves the root only; loading again reads the file again.
    CBook& book = engine->m_Book[0];
    EXPECT_EQ(book.GetNodeNum(), 2);
    const std::uint8_t* pArena = book.m_pArena;
    engine->ClearBooks();
    EXPECT_EQ(book.GetNodeNum(), 1);
    EXPECT_EQ(book.m_pArena, pArena);
    engine->LoadBooks();
    EXPECT_EQ(book.GetNodeNum(), 2);
}

void CopyDataFile(const std::string& name, const std::string& toDir)
{
    std::filesystem::copy_file(GetExeDir() + "Data/" + name, toDir + name);
}

// Book 00 with one move from the even game.
void WriteBookWithOneMove(const std::string& path)
{
    CBook book;
    book.Reset(0);
    ASSERT_EQ(book.Init(0, 1), 1);
    CBoard board{};
    board.InitHirate();
    CSST sst;
    ASSERT_EQ(sst.SetFromUSI("7g7f", board), 1);
    sst.m_nScore = 2;
    ASSERT_NE(book.m_pRoot->AddMove(book, board, sst, 1), nullptr);
    ASSERT_EQ(book.Save(path), 1);
}

}  // namespace

// The engine reads its files beside the program: a copy of this program runs in a folder of its own.
TEST(EngineDataFolder, LoadsWhatTheFolderHoldsAndToleratesTheRest)
{
    if (const char* pRole = std::getenv(kFolderCaseVar)) {
        CheckFolderAsChild(pRole);
        return;
    }
    InitHashKeyTable();
    CLogCapture quiet;
    for (const std::string role : {"full", "empty", "none"}) {
        SCOPED_TRACE(role);
        CTempDir dir;
        const std::string data = dir.Path("Data/");
        if (role != "none") {
            std::filesystem::create_directory(data);
            dir.Write("Data/Tavrine.ini", "[SETTING]\nHASH_SIZE=10\n");
        }
        if (role == "full") {
            for (const char* name : {"Form.dat", "Strategy.dat", "ShogiParam_P0.dat"})
                CopyDataFile(name, data);
            WriteBookWithOneMove(data + "Book00.dat");
            dir.Write("Data/Book01.dat", std::string(40, 'x'));
        }
        const std::string program = dir.Path("test_search");
        std::filesystem::copy_file(GetExePath(), program);
        const std::string command = std::string(kFolderCaseVar) + "=" + role + " " + program +
                                    " --gtest_filter=EngineDataFolder.* > " + dir.Path("out.txt") + " 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.Read("out.txt");
        EXPECT_NE(dir.Read("out.txt").find("[  PASSED  ] 1 test"), std::string::npos) << dir.Read("out.txt");
    }
}

// Every kind of data file the engine reads: a FIFO in its place is refused at once, with the reason told
// where the loader gives one, instead of waiting for a writer that never comes (a hung start-up).
TEST(EngineDataFiles, AFifoInPlaceOfAnyDataFileIsRefusedWithoutWaiting)
{
    CLogCapture quiet;
    auto params = std::make_unique<CShogiParamManager>(CShogiParamManager::NoLoad{});
    std::vector<std::int16_t> weights(PHASE_PARAM_NUM);
    struct Case {
        const char* szName;
        // Loads the file; false when it was refused, *pReason then saying why.
        std::function<bool(const std::string&, std::string*)> load;
    };
    const Case cases[] = {
        {"ShogiParam_P0.dat", [&](const std::string& path, std::string* pReason) { return params->LoadP0File(path, pReason); }},
        {"ShogiParam_PC.dat", [&](const std::string& path, std::string* pReason) { return params->LoadPCFile(path, pReason); }},
        {"PhaseParam.dat",
         [&](const std::string& path, std::string* pReason) {
             return PhaseParam::LoadFile(path, weights.data(), pReason) == 1;
         }},
        {"Form.dat",
         [](const std::string& path, std::string* pReason) {
             const CFormTable table(path);
             *pReason = table.GetLoadError();
             return pReason->empty();
         }},
        {"Strategy.dat",
         [](const std::string& path, std::string* pReason) {
             const CStrategyManager strategies(path);
             *pReason = strategies.GetLoadError();
             return pReason->empty();
         }},
        {"Book00.dat",
         [](const std::string& path, std::string* pReason) {
             CBook book;
             book.Reset(0);
             book.Load(path);
             *pReason = book.GetLoadError();
             return !book.IsLoadFailed();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CTempDir dir;
        const std::string path = dir.Path(c.szName);
        const CFifoTrap fifo(path);
        std::string reason;
        EXPECT_FALSE(c.load(path, &reason));
        EXPECT_FALSE(fifo.Waited()) << "the open waited on the FIFO";
        EXPECT_EQ(reason, "通常のファイルではありません");
    }
}

// ---- Search start

namespace {

class EngineDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitHashKeyTable();
        CLogCapture quiet;
        CSettingScope setting("[SETTING]\nHASH_SIZE=10\n");
        s_pEngine = std::make_unique<CEngineData>();
    }
    static void TearDownTestSuite() { s_pEngine.reset(); }
    void SetUp() override
    {
        m_pEngine = s_pEngine.get();
        for (CCache* pCache : {&m_pEngine->m_CacheNormal[0], &m_pEngine->m_CacheNormal[1], &m_pEngine->m_CacheTsumeOute,
                               &m_pEngine->m_CacheTsumeUke, &m_pEngine->m_CacheSennichite})
            pCache->Clear();
        m_pEngine->m_nHistoryCount = 0;
    }

    // The occurrence count the repetition table holds for a position; 0 when it holds none.
    int Occurrences(const CBoard& board)
    {
        CCacheCell cell{};
        m_pEngine->m_CacheSennichite.GetCopy(board, cell);
        return cell.IsUsed() && cell.IsSame(board.m_nHash, board.MochigomaPack, board.m_nSide) ? cell.m_nScore : 0;
    }

    static std::unique_ptr<CEngineData> s_pEngine;
    CEngineData* m_pEngine = nullptr;
};
std::unique_ptr<CEngineData> EngineDataTest::s_pEngine;

}  // namespace

TEST_F(EngineDataTest, SearchStartKeepsOrClearsTheTablesByLevelKindAndAnalysis)
{
    struct Case {
        int nLevel, nKind, bAnalyze;
        bool bKeep;
    };
    const Case cases[] = {
        {14, 9, 0, true},  {14, 0, 0, true},  {40, 9, 0, true},
        {13, 9, 0, false}, {13, 0, 0, false}, {20, 1, 0, false}, {20, 2, 0, false},
        // A move to analyse keeps the entries at any level and kind.
        {5, 9, 1, true},   {20, 1, 1, true},
    };
    CBoard root{};
    root.InitHirate();
    CBoard reply = root;
    reply.ToggleSide();
    CSST buf[4];
    CSSTBase list(buf, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.nLevel) + ", kind " + std::to_string(c.nKind) + ", analyse " +
                     std::to_string(c.bAnalyze));
        CCacheCell normal{};
        normal.m_nHash = root.m_nHash;
        normal.MochigomaPack = root.MochigomaPack;
        normal.m_nDepth = 7;
        normal.m_nRepLevel = 3;
        normal.m_nScore = 55;
        normal.m_nFlags = CACHE_USED | CACHE_LOWER;
        normal.m_nMoveKind = 255;
        m_pEngine->m_CacheNormal[0].Set(root, normal);
        normal.m_nHash = reply.m_nHash;
        normal.m_nFlags |= CACHE_SIDE;
        m_pEngine->m_CacheNormal[1].Set(reply, normal);
        CCacheTsumeCell mate{};
        CCacheTsumeCell::Fill(mate, root.m_nHash, root.MochigomaPack, 30000, -32000, 32000, 0, 255, 3, 0, nullptr);
        m_pEngine->m_CacheTsumeOute.SetTsume(root, mate);
        m_pEngine->m_CacheTsumeUke.SetTsume(root, mate);
        m_pEngine->m_CacheSennichite.Set(root, normal);
        std::uint32_t nStart = 0;
        int nLength = 0;
        ASSERT_EQ(m_pEngine->m_CacheSST.AddList(list, nStart, nLength), 1);
        list.Add(CSST{});
        ASSERT_EQ(m_pEngine->m_CacheSST.AddList(list, nStart, nLength), 1);
        m_pEngine->m_EvalTPT.Store(root, 123);

        CLogCapture log;
        m_pEngine->ClearForSearch(c.nLevel, c.nKind, c.bAnalyze);

        const CBoard* boards[2] = {&root, &reply};
        for (int side = 0; side < 2; side++) {
            CCacheCell cell{};
            m_pEngine->m_CacheNormal[side].GetCopy(*boards[side], cell);
            EXPECT_EQ(cell.IsUsed(), c.bKeep) << "normal table " << side;
            if (c.bKeep) {
                EXPECT_EQ(cell.m_nDepth, 0);
                EXPECT_EQ(cell.m_nRepLevel, 0);
                EXPECT_EQ(cell.m_nScore, 55);
                EXPECT_EQ(m_pEngine->m_CacheNormal[side].m_nUsed, 1u);
            } else {
                EXPECT_EQ(m_pEngine->m_CacheNormal[side].m_nUsed, 0u);
            }
        }
        EXPECT_TRUE(log.Contains(c.bKeep ? "+++ 通常ハッシュのソフトクリア終了" : "+++ 通常ハッシュの完全クリア終了"));
        EXPECT_TRUE(log.Contains("+++ 詰めハッシュのクリア終了"));
        // The mate and repetition tables are emptied and the pool reset whatever the search.
        for (CCache* pMate : {&m_pEngine->m_CacheTsumeOute, &m_pEngine->m_CacheTsumeUke}) {
            CCacheTsumeCell found{};
            pMate->GetTsumeCopy(root, found);
            EXPECT_FALSE(found.IsUsed()) << "mode " << int{pMate->m_nMode};
        }
        EXPECT_EQ(m_pEngine->m_CacheTsumeOute.m_nUsed + m_pEngine->m_CacheTsumeUke.m_nUsed, 0u);
        EXPECT_EQ(Occurrences(root), 0);
        EXPECT_EQ(m_pEngine->m_CacheSST.m_nLast, 0u);
        // The evaluation cache is not the search start's to clear.
        EXPECT_EQ(m_pEngine->m_EvalTPT.Probe(root), 123);
        list.m_nSize = 0;
    }
}

TEST_F(EngineDataTest, HistoryCountsRepeatedPositionsAndMarksChecks)
{
    // The kings step out and back: the start position recurs after move 4; move 5 leaves it.
    CBoard start{};
    start.InitHirate();
    const CTestGame game(start, {"5i4h", "5a4b", "4h5i", "4b5a", "7g7f"});
    m_pEngine->SetInitialRecord(&game.m_Start, &game.m_List, 5);
    EXPECT_EQ(m_pEngine->m_nHistoryCount, 5);
    EXPECT_EQ(m_pEngine->m_nBookIndex, 0);
    EXPECT_EQ(Occurrences(start), 2);
    EXPECT_TRUE(start.EqualsKey(m_pEngine->m_History[0]));
    EXPECT_TRUE(start.EqualsKey(m_pEngine->m_History[4]));
    EXPECT_FALSE(game.m_End.EqualsKey(m_pEngine->m_History[4])) << "the root itself is not entered";
    EXPECT_EQ(Occurrences(game.m_End), 0);

    // A pawn dropped with check: the position after it has the side to move in check.
    const CTestGame check(BoardFromSfen("9/9/9/4k4/9/9/9/9/4K4 b P 1"), {"P*5e", "5d5e"});
    m_pEngine->SetInitialRecord(&check.m_Start, &check.m_List, 2);
    ASSERT_EQ(m_pEngine->m_nHistoryCount, 2);
    EXPECT_EQ(m_pEngine->m_History[0].m_bOute, 0);
    EXPECT_EQ(m_pEngine->m_History[1].m_bOute, 1);
    EXPECT_EQ(m_pEngine->m_nBookIndex, -1);
    CBoard afterDrop = check.m_Start;
    CBoardUndo undo;
    undo.ClearLog();
    afterDrop.SaveUndo(undo);
    afterDrop.Move(check.m_Moves[0], undo);
    CCacheCell cell{};
    m_pEngine->m_CacheSennichite.GetCopy(afterDrop, cell);
    ASSERT_TRUE(cell.IsUsed());
    EXPECT_EQ(cell.m_nFlags, CACHE_USED | CACHE_LOWER | CACHE_BIT5 | CACHE_SIDE);
    EXPECT_EQ(cell.m_nMoveKind, 255);
}

TEST_F(EngineDataTest, HistoryIsBoundedByTheRecordAndItsCapacity)
{
    CBoard start{};
    start.InitTeai(2);
    std::vector<std::string> usi;
    for (int i = 0; i < 2; i++)
        usi.insert(usi.end(), {"5a4b", "5i4h", "4b5a", "4h5i"});
    const CTestGame game(start, usi);

    // More moves asked than the record holds: logged, the record's 8 taken.
    {
        CLogCapture log;
        m_pEngine->SetInitialRecord(&game.m_Start, &game.m_List, 10);
        EXPECT_TRUE(log.Contains("CSearch::SetInitialRecord() : 棋譜のサイズが不正\r\n"));
    }
    EXPECT_EQ(m_pEngine->m_nHistoryCount, 8);
    EXPECT_EQ(m_pEngine->m_nBookIndex, 2);
    EXPECT_EQ(Occurrences(start), 2);

    // Without a start position or a record nothing is entered and the book index stays.
    m_pEngine->SetInitialRecord(nullptr, &game.m_List, 8);
    EXPECT_EQ(m_pEngine->m_nHistoryCount, 0);
    m_pEngine->SetInitialRecord(&game.m_Start, nullptr, 8);
    EXPECT_EQ(m_pEngine->m_nHistoryCount, 0);
    EXPECT_EQ(m_pEngine->m_nBookIndex, 2);

    // A move the position refuses ends the history there instead of entering positions never reached.
    std::vector<CSST> damaged = game.m_Moves;
    damaged[3].m_nSrcOwner = 255;
    CSSTBase damagedList(damaged.data(), static_cast<int>(damaged.size()));
    damagedList.m_nSize = static_cast<int>(damaged.size());
    {
        CLogCapture log;
        m_pEngine->SetInitialRecord(&game.m_Start, &damagedList, 8);
    }
    EXPECT_EQ(m_pEngine->m_nHistoryCount, 4);

    // A record longer than the history holds fills it and stops (on a repetition table emptied as every
    // search start empties it).
    m_pEngine->m_CacheSennichite.Clear();
    std::vector<CSST> longRecord;
    while (longRecord.size() < CEngineData::HISTORY_MAX + 8)
        longRecord.insert(longRecord.end(), game.m_Moves.begin(), game.m_Moves.end());
    CSSTBase longList(longRecord.data(), static_cast<int>(longRecord.size()));
    longList.m_nSize = static_cast<int>(longRecord.size());
    m_pEngine->SetInitialRecord(&game.m_Start, &longList, longList.m_nSize);
    EXPECT_EQ(m_pEngine->m_nHistoryCount, CEngineData::HISTORY_MAX);
    EXPECT_EQ(Occurrences(start), CEngineData::HISTORY_MAX / 4);
}

TEST_F(EngineDataTest, AvoidMoveIsThePlayFromWhereTheSideHeldMore)
{
    struct Case {
        const char* pName;
        const char* pStart;
        std::vector<std::string> usi;
        bool bFound;
    };
    const Case cases[] = {
        // The first player drops a pawn, the king takes it and both kings walk back: the first player is
        // to move on the same board with one pawn fewer.
        {"first player, one pawn fewer", "9/9/9/4k4/9/9/9/9/4K4 b P 1",
         {"P*5e", "5d5e", "5i4i", "5e4d", "4i5i", "4d5d"}, true},
        // The first player's king takes a dropped pawn: one pawn more than before.
        {"first player, one pawn more", "4k4/9/9/9/9/4K4/9/9/9 b p 1",
         {"5f4f", "P*4e", "4f4e", "5a4a", "4e5f", "4a5a"}, false},
        // The same with the second player to move and one pawn fewer in its hand.
        {"second player, one pawn fewer", "4k4/9/9/9/9/4K4/9/9/9 w p 1",
         {"P*5e", "5f5e", "5a4a", "5e4f", "4a5a", "4f5f"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const CTestGame game(BoardFromSfen(c.pStart), c.usi);
        ASSERT_EQ(game.m_End.m_nHash, game.m_Start.m_nHash) << "the same board again";
        ASSERT_NE(game.m_End.MochigomaPack, game.m_Start.MochigomaPack);
        m_pEngine->m_Board = game.m_End;
        m_pEngine->SetInitialRecord(&game.m_Start, &game.m_List, game.m_List.m_nSize);
        CSST avoid;
        avoid.m_nScore = 99;
        m_pEngine->FindAvoidMove(avoid, &game.m_List);
        EXPECT_EQ(avoid.m_nScore, 0);
        if (c.bFound) {
            EXPECT_EQ(avoid.m_nSrcOwner, game.m_Moves[0].m_nSrcOwner);
            EXPECT_EQ(avoid.m_nSrcKind, game.m_Moves[0].m_nSrcKind);
            EXPECT_EQ(avoid.m_nSrcPos, game.m_Moves[0].m_nSrcPos);
            EXPECT_EQ(avoid.m_nAfterPos, game.m_Moves[0].m_nAfterPos);
        } else {
            EXPECT_EQ(avoid.m_nSrcOwner, 255);
        }
    }
    // Without a history there is nothing to avoid.
    m_pEngine->m_nHistoryCount = 0;
    CSST avoid;
    m_pEngine->FindAvoidMove(avoid, nullptr);
    EXPECT_EQ(avoid.m_nSrcOwner, 255);
}
