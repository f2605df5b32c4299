// The start-up report in the log, the processor-clock measurement and the start-up warnings (no Qt).
#pragma once
#include <string>
#include <vector>

// The processor clock measured at start-up, in MHz.
extern int g_nCpuClockMHz;

// Logs the listing of a folder (path ending in "/"): 1 when it could be listed, 0 otherwise.
int DumpDirectory(const std::string& strPath);

// The processor clock in MHz from the time-stamp counter over half a second of the
// performance counter; 0 where the processor has no time-stamp counter.
int MeasureCpuClock();

// The report's lines from the version to the core and thread counts, the data folder being
// strDataDir (the program folder's "Data/" in the program).
void WriteStartupReport(const std::string& strDataDir);

// The formation and strategy files' load errors, one text each ("戦型ファイル[path]: why"), for
// their message boxes. Empty when both were read whole or there is no engine state.
std::vector<std::string> CollectLoaderErrors();

// printf into a string.
std::string FormatText(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
