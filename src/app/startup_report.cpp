/*
 * Writes the start-up report into the log through OutputLog: the version lines, folder listings
 * sorted by name, and the core and thread counts. It also measures the processor clock and gathers
 * the data files' load errors as texts. FormatText builds every formatted line, and DumpDirectory
 * lists each folder that WriteStartupReport names.
 */
#include "app/startup_report.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define TAVRINE_HAS_TSC 1
#endif

#include "app/product.h"
#include "platform/system_info.h"
#include "platform/textwidth.h"
#include "search/engine_data.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/utility.h"

// Stays 0 until a caller stores MeasureCpuClock's result.
int g_nCpuClockMHz = 0;

namespace {

constexpr COLORREF COLOUR_NORMAL = 0x000000;
constexpr COLORREF COLOUR_ERROR = 0x000080;
constexpr int DIRECTORY_NAME_WIDTH = 24;

// Entries are gathered first so that they can be sorted before any line is logged.
struct DirectoryEntry {
    std::string name;
    bool bFolder;
    std::uint32_t nSizeLow;
};

}  // namespace

std::string FormatText(const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    va_list argsCopy;
    va_copy(argsCopy, args);
    // A first pass on a copy of the arguments measures the length, since one pass uses up a
    // va_list.
    const int nLength = std::vsnprintf(nullptr, 0, pFormat, argsCopy);
    va_end(argsCopy);
    // A failed format gives a negative length and so an empty string. Otherwise the second pass
    // writes into the string, with size + 1 leaving room for the terminator that std::string keeps
    // after its characters.
    std::string text(nLength > 0 ? static_cast<std::size_t>(nLength) : 0, '\0');
    if (nLength > 0)
        std::vsnprintf(text.data(), text.size() + 1, pFormat, args);
    va_end(args);
    return text;
}

int DumpDirectory(const std::string& strPath)
{
    OutputLog(FormatText("■ディレクトリのチェック [%s]\r\n", strPath.c_str()), COLOUR_NORMAL, 0);
    DIR* pDir = opendir(strPath.c_str());
    if (!pDir) {
        const std::string pattern = strPath + "*";
        OutputLog(FormatText("ディレクトリが開けません [%s]\r\n", pattern.c_str()), COLOUR_ERROR, 0);
        return 0;
    }
    std::vector<DirectoryEntry> entries;
    // '.' and '..' are listed like any other entry. An entry that neither stat nor lstat can read
    // is skipped.
    while (const dirent* pEntry = readdir(pDir)) {
        const std::string name = pEntry->d_name;
        struct stat info {};
        // A link is listed as what it points to; a broken one as the link itself.
        if (stat((strPath + name).c_str(), &info) != 0 && lstat((strPath + name).c_str(), &info) != 0)
            continue;
        const bool bFolder = S_ISDIR(info.st_mode);
        // Folders show size 0, and a file keeps only the low 32 bits of its size: 5368709120 bytes
        // prints as 1073741824.
        entries.push_back({name, bFolder, bFolder ? 0u : static_cast<std::uint32_t>(info.st_size)});
    }
    closedir(pDir);
    // Listed by name, so that the report reads the same on every run.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    for (const DirectoryEntry& entry : entries) {
        // Names may be Japanese: the column is padded by display width, not by bytes.
        OutputLog(FormatText("%s %s %u\r\n", entry.bFolder ? "*" : " ",
                             PadRight(entry.name, DIRECTORY_NAME_WIDTH).c_str(), entry.nSizeLow),
                  COLOUR_NORMAL, 0);
    }
    return 1;
}

int MeasureCpuClock()
{
#ifdef TAVRINE_HAS_TSC
    const std::int64_t nFrequency = QueryPerformanceFrequency();
    const std::int64_t nStart = QueryPerformanceCounter();
    const std::uint64_t nTscStart = __rdtsc();
    std::int64_t nNow = nStart;
    // Busy-waits until half the performance counter's frequency has passed, half a second, while
    // the time-stamp counter runs.
    do {
        nNow = QueryPerformanceCounter();
    } while (nNow - nStart < nFrequency / 2);
    const std::uint64_t nTscEnd = __rdtsc();
    const double dSeconds = static_cast<double>(nNow - nStart) / static_cast<double>(nFrequency);
    // Ticks per second over a million: 1,500,000,000 ticks in 0.5 s give 3000 MHz.
    return static_cast<int>(static_cast<double>(nTscEnd - nTscStart) / dSeconds / 1000.0 / 1000.0);
#else
    return 0;
#endif
}

void WriteStartupReport(const std::string& strDataDir)
{
    OutputLog(FormatText("Tavrine Ver.%s\r\n%s\r\n%s\r\n\r\n", TAVRINE_VERSION, TAVRINE_NOTICE, TAVRINE_HOME_PAGE),
              COLOUR_NORMAL, 0);
    OutputLog("--- 64bit版 ---\r\n", COLOUR_NORMAL, 0);
    OutputLog(FormatText("起動日時 : %s\r\n", GetDateTimeText().c_str()), COLOUR_NORMAL, 0);
    OutputLog(FormatText("実行ファイル名 [%s]\r\n", GetExePath().c_str()), COLOUR_NORMAL, 0);
    OutputLog("■ファイル構成の検査 -------------------- \r\n", COLOUR_NORMAL, 0);
    DumpDirectory(GetExeDir());
    DumpDirectory(strDataDir);
    // The core and thread line is written only when the settings exist.
    if (g_pSetting) {
        OutputLog(FormatText("CPUコア数:%d　指定探索スレッド数：%d  実行探索スレッド数：%d\r\n", g_pSetting->m_nProcessors,
                             g_pSetting->m_nThreadNum, g_pSetting->m_nSearchThreads),
                  COLOUR_NORMAL, 0);
    }
}

std::vector<std::string> CollectLoaderErrors()
{
    std::vector<std::string> errors;
    if (g_pEngineData == nullptr)
        return errors;
    const struct {
        const char* szWhat;
        const char* szName;
        const std::string& error;
    } loaders[] = {
        {"戦型ファイル", FORM_FILE_NAME, g_pEngineData->m_FormTable.GetLoadError()},
        {"戦型判定ファイル", STRATEGY_FILE_NAME, g_pEngineData->m_StrategyManager.GetLoadError()},
    };
    for (const auto& loader : loaders) {
        // Formation errors come before strategy errors, and a file with an empty error text adds
        // nothing.
        if (!loader.error.empty())
            errors.push_back(std::string(loader.szWhat) + "[" + GetDataPath(loader.szName) + "]: " + loader.error);
    }
    return errors;
}
