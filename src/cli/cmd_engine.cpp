// tavrine-cli engine: builds the engine state as the program's start-up does (settings, hash keys, the
// engine state, its twelve books) and prints the table sizes, what was loaded and the resident memory of
// the process, for measuring what the engine costs.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/engine_session.h"
#include "search/engine_data.h"
#include "shared/setting.h"

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long ReadStatusKB(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

void PrintMemory(const char* pWhen)
{
    const long rss = ReadStatusKB("VmRSS");
    std::printf("VmRSS %s: %ld kB (%.1f MB)\n", pWhen, rss, static_cast<double>(rss) / 1024.0);
}

void PrintCache(const char* pName, const CCache& cache, int nCellSize)
{
    if (!cache.HasCells()) {
        std::printf("  %-14s no cells\n", pName);
        return;
    }
    const double mb = static_cast<double>(cache.m_nCellNum) * nCellSize / 1048576.0;
    std::printf("  %-14s %10u cells of %2d bytes  %8.2f MB\n", pName, cache.m_nCellNum, nCellSize, mb);
}

void PrintTables(const CEngineData& engine)
{
    std::printf("tables:\n");
    PrintCache("normal(first)", engine.m_CacheNormal[0], static_cast<int>(sizeof(CCacheCell)));
    PrintCache("normal(second)", engine.m_CacheNormal[1], static_cast<int>(sizeof(CCacheCell)));
    PrintCache("mate attack", engine.m_CacheTsumeOute, static_cast<int>(sizeof(CCacheTsumeCell)));
    PrintCache("mate defence", engine.m_CacheTsumeUke, static_cast<int>(sizeof(CCacheTsumeCell)));
    PrintCache("repetition", engine.m_CacheSennichite, static_cast<int>(sizeof(CCacheCell)));
    const CCacheSST& pool = engine.m_CacheSST;
    std::printf("  %-14s %10u cells of %2d bytes  %8.2f MB\n", "move lists", pool.m_nCellNum,
                static_cast<int>(sizeof(CCacheSSTCell)), static_cast<double>(pool.m_nCellNum) * 4 / 1048576.0);
    const double evalMB = static_cast<double>(engine.m_EvalTPT.m_nCellNum) * sizeof(CEvalTPTCell) / 1048576.0;
    if (engine.m_EvalTPT.GetCells() != nullptr)
        std::printf("  %-14s %10u cells of %2d bytes  %8.2f MB\n", "evaluation", engine.m_EvalTPT.m_nCellNum,
                    static_cast<int>(sizeof(CEvalTPTCell)), evalMB);
    else
        std::printf("  %-14s no cells\n", "evaluation");
    std::printf("  the engine state block itself: %.2f MB\n", static_cast<double>(sizeof(CEngineData)) / 1048576.0);
    std::printf("  searches allowed: %s\n", engine.CanSearch() ? "yes" : "no (a table has no cells)");
}

void PrintLoads(const CEngineData& engine)
{
    bool bP0 = false, bPC = false, bPhase = false;
    for (std::int16_t w : engine.m_ParamManager.P0)
        bP0 = bP0 || w != 0;
    for (std::int16_t w : engine.m_ParamManager.PC)
        bPC = bPC || w != 0;
    for (std::int16_t w : engine.PhaseParam)
        bPhase = bPhase || w != 0;
    std::printf("loaded:\n  formations %d, strategies %d\n", engine.m_FormTable.GetFormNum(),
                engine.m_StrategyManager.GetStrategyNum());
    std::printf("  parameters P0 %s, PC %s, progress weights %s\n", bP0 ? "read" : "all zero",
                bPC ? "read" : "all zero", bPhase ? "read" : "all zero");
    for (int i = 0; i < CBook::BOOK_NUM; i++) {
        const CBook& book = engine.m_Book[i];
        std::printf("  Book%02d.dat: %s, %d nodes, arena %u kB\n", i, book.IsLoadFailed() ? "not loaded" : "loaded",
                    book.GetNodeNum(), book.m_nArenaSize / 1024);
    }
}

int RunEngine(const std::vector<std::string>& args)
{
    const bool bLog = args.size() == 1 && args[0] == "--log";
    if (!args.empty() && !bLog) {
        std::fprintf(stderr, "engine: usage: engine [--log]\n");
        return 2;
    }
    PrintMemory("at start");

    // As the program's start-up: settings, the log, the random generators and hash keys, then the
    // engine state and its books. The log is kept in memory and printed on request.
    CProgramObjectsOptions options = CCliEngineSession::Options(9);
    options.bBooks = options.bSearch = false;
    CProgramObjects objects(options);
    PrintMemory("after the engine state");
    g_pEngineData->LoadBooks();
    PrintMemory("after the books");
    // What the settings and the data lack, as every command that builds the engine tells it.
    CCliEngineSession::PrintDataWarnings(*g_pEngineData);

    if (bLog)
        std::fputs(CCliEngineSession::TakeLog().c_str(), stdout);
    std::printf("HASH_SIZE %d\n", g_pSetting->m_nHashSize);
    PrintTables(*g_pEngineData);
    PrintLoads(*g_pEngineData);
    std::printf("VmHWM (peak): %ld kB\n", ReadStatusKB("VmHWM"));
    return 0;
}

const CliCommandRegistrar s_registrar({"engine", "[--log]: build the engine state as the program does; sizes, loads and resident memory",
                                      RunEngine});

}  // namespace
