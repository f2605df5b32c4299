/*
 * Tests the process facts and thread pinning on Linux against sched_getaffinity. The facts
 * override is process-wide state, so tests that read real facts clear it first. Pinning cases run
 * on their own short-lived threads, so the main test thread keeps its full affinity and later
 * cases still see the whole allowed set. The last test mirrors a pinned creator thread whose
 * children inherit its single processor and must still reach any allowed core.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>
#include <vector>

TEST(SystemInfo, RealFactsAreConsistent)
{
    // Another test may have left an override in place, and it would hide the real values.
    SetSystemFactsOverride(std::nullopt);
    const SystemFacts facts = GetSystemFacts();
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    // The count must equal the processors this process may run on, not every processor installed.
    EXPECT_EQ(facts.nLogicalProcessors, CPU_COUNT(&set));
    EXPECT_GE(facts.nPhysicalCores, 0);
    // Zero physical cores is accepted, but the count may never exceed the logical processors.
    EXPECT_LE(facts.nPhysicalCores, facts.nLogicalProcessors);
    EXPECT_GT(facts.nPhysicalMemoryMB, 0u);
}

TEST(SystemInfo, OverrideReplacesTheFactsUntilCleared)
{
    SetSystemFactsOverride(SystemFacts{12, 6, 16384});
    EXPECT_EQ(GetSystemFacts().nLogicalProcessors, 12);
    EXPECT_EQ(GetSystemFacts().nPhysicalCores, 6);
    EXPECT_EQ(GetSystemFacts().nPhysicalMemoryMB, 16384u);
    // Clearing with nullopt brings back the measured values, as the affinity check below shows.
    SetSystemFactsOverride(std::nullopt);
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(GetSystemFacts().nLogicalProcessors, CPU_COUNT(&set));
}

TEST(SystemInfo, ProgramPathEndsInTheFolder)
{
    const std::string exe = GetExePath();
    const std::string dir = GetExeDirPath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(exe.substr(0, dir.size()), dir);
    // The directory ends in '/', so the program path is that directory followed directly by the
    // test binary's name.
    EXPECT_EQ(exe.substr(dir.size()), "test_platform");
}

TEST(SystemInfo, PinningStaysInsideTheAllowedSet)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const int nAllowed = CPU_COUNT(&allowed);
    // Any index, also past the count or negative, lands on one allowed processor.
    for (int nCore : {0, 1, nAllowed, nAllowed + 1, 63, -1}) {
        // Pinning changes only the calling thread, so each case uses a fresh thread and the
        // allowed set never narrows between cases.
        std::thread([&] {
            ASSERT_TRUE(PinCurrentThreadToCore(nCore)) << nCore;
            cpu_set_t now;
            ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
            EXPECT_EQ(CPU_COUNT(&now), 1);
            cpu_set_t both;
            CPU_AND(&both, &now, &allowed);
            // An intersection of exactly one processor proves that the pinned processor lies
            // inside the original allowed set.
            EXPECT_EQ(CPU_COUNT(&both), 1) << nCore;
            LowerCurrentThreadPriority();  // harmless, also when refused
        }).join();
    }
}

TEST(SystemInfo, PinnedCreatorNeitherShrinksTheFactsNorTheChoiceOfCores)
{
    // As at start-up with START_CORE: the user-interface thread pins itself, then starts the search threads,
    // which inherit its one processor.
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    // The allowed processor ids are kept in ascending order, so a core index can be matched to the
    // nth allowed id.
    for (int i = 0; i < CPU_SETSIZE; ++i) {
        if (CPU_ISSET(i, &allowed))
            cpus.push_back(i);
    }
    const int nAllowed = static_cast<int>(cpus.size());
    SetSystemFactsOverride(std::nullopt);
    std::thread([&] {
        ASSERT_TRUE(PinCurrentThreadToCore(0));
        // Although this thread now runs on one processor, the facts still report the whole
        // process's count.
        EXPECT_EQ(GetSystemFacts().nLogicalProcessors, nAllowed);  // still the process's count
        std::thread([&] {
            cpu_set_t now;
            ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
            EXPECT_EQ(CPU_COUNT(&now), 1);  // inherited from the pinned creator
            ASSERT_TRUE(PinCurrentThreadToCore(1));
            ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
            EXPECT_EQ(CPU_COUNT(&now), 1);
            // Core 1 is taken modulo the allowed count: with allowed ids {2, 5, 7} it maps to 5,
            // and with a single allowed id it maps back to cpus[0].
            EXPECT_TRUE(CPU_ISSET(cpus[static_cast<std::size_t>(1 % nAllowed)], &now));  // the asked core, not the creator's
            // The thread was born with one processor, yet unpinning must restore the process's
            // full allowed set.
            ASSERT_TRUE(UnpinCurrentThread());
            ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
            EXPECT_EQ(CPU_COUNT(&now), nAllowed);
        }).join();
    }).join();
}
