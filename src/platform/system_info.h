// Facts about the machine and the process, injectable for tests.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct SystemFacts {
    int nLogicalProcessors = 1;     // processors this process may run on (sched_getaffinity)
    int nPhysicalCores = 0;         // distinct cores in /sys topology; 0 when it cannot be learned
    std::uint64_t nPhysicalMemoryMB = 0;
};

// The real facts, or the injected ones while an override is set.
SystemFacts GetSystemFacts();
void SetSystemFactsOverride(std::optional<SystemFacts> facts);

// Full path of the running program (from /proc/self/exe).
std::string GetExePath();
// Folder of the running program, ending in "/".
std::string GetExeDirPath();

// Pins the calling thread to the given core index, mapped onto the set of allowed cores
// (index modulo the allowed count). A failure is harmless and answers false.
bool PinCurrentThreadToCore(int nCore);
// Lowers the calling thread below normal priority (worker threads).
void LowerCurrentThreadPriority();
