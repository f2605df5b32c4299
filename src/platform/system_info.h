// Facts about the machine and the process, injectable for tests.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct SystemFacts {
    int nLogicalProcessors = 1;     // processors this process may run on (sched_getaffinity at start)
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

// Pins the calling thread to the given core index, mapped onto the set of processors the process
// started with (index modulo their count), whatever the thread inherited from a pinned creator.
// A failure is harmless and answers false.
bool PinCurrentThreadToCore(int nCore);
// Lets the calling thread run on every processor of the process again: a thread started by a pinned
// thread (the user-interface thread with START_CORE) inherits that one processor.
bool UnpinCurrentThread();
// Lowers the calling thread below normal priority (worker threads).
void LowerCurrentThreadPriority();
