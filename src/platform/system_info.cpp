// Machine and process facts from Linux: allowed processors, core topology, memory, program path.
#include "platform/system_info.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

std::mutex g_factsMutex;
std::optional<SystemFacts> g_factsOverride;

// The processor numbers the calling thread may run on, in ascending order.
std::vector<int> ThreadCpus()
{
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return cpus;
    for (int i = 0; i < CPU_SETSIZE; ++i) {
        if (CPU_ISSET(i, &set))
            cpus.push_back(i);
    }
    return cpus;
}

bool ReadNumber(const std::string& path, long& value)
{
    std::ifstream in(path);
    return static_cast<bool>(in >> value);
}

// Distinct (package, core) pairs among the allowed processors; 0 when the topology is not readable.
int CountPhysicalCores(const std::vector<int>& cpus)
{
    std::set<std::pair<long, long>> cores;
    for (int cpu : cpus) {
        const std::string dir = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
        long package;
        long core;
        if (!ReadNumber(dir + "physical_package_id", package) || !ReadNumber(dir + "core_id", core))
            return 0;
        cores.emplace(package, core);
    }
    return static_cast<int>(cores.size());
}

std::uint64_t PhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        return (static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)) >> 20;
    std::ifstream in("/proc/meminfo");
    std::string name;
    std::uint64_t kb;
    while (in >> name >> kb) {
        if (name == "MemTotal:")
            return kb >> 10;
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

// The processors the process may run on, taken once before any thread pins itself. A thread's set
// is inherited by the threads it creates, so after the user-interface thread is pinned to START_CORE
// its own set (and that of every thread it starts) holds one processor: the counts and the pinning of
// the search threads must come from the set the process started with.
const std::vector<int>& ProcessCpus()
{
    static const std::vector<int> s_cpus = ThreadCpus();
    return s_cpus;
}

// Taken while the program loads, in its first thread, before main runs.
[[maybe_unused]] const bool s_bProcessCpusTaken = !ProcessCpus().empty();

// The machine does not change while the program runs: its facts are learned once.
const SystemFacts& MachineFacts()
{
    static const SystemFacts s_facts = [] {
        SystemFacts facts;
        const std::vector<int>& cpus = ProcessCpus();
        facts.nLogicalProcessors = cpus.empty() ? 1 : static_cast<int>(cpus.size());
        facts.nPhysicalCores = cpus.empty() ? 0 : CountPhysicalCores(cpus);
        facts.nPhysicalMemoryMB = PhysicalMemoryMB();
        return facts;
    }();
    return s_facts;
}

bool SetThreadCpus(const std::vector<int>& cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus)
        CPU_SET(cpu, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

}  // namespace

SystemFacts GetSystemFacts()
{
    {
        std::lock_guard<std::mutex> lock(g_factsMutex);
        if (g_factsOverride)
            return *g_factsOverride;
    }
    return MachineFacts();
}

void SetSystemFactsOverride(std::optional<SystemFacts> facts)
{
    std::lock_guard<std::mutex> lock(g_factsMutex);
    g_factsOverride = std::move(facts);
}

std::string GetExePath()
{
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size())
        return std::string();
    path.resize(static_cast<std::size_t>(n));
    return path;
}

std::string GetExeDirPath()
{
    const std::string path = GetExePath();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "./";  // the program path is unknown: the working directory stands in
    return path.substr(0, slash + 1);
}

bool PinCurrentThreadToCore(int nCore)
{
    const std::vector<int>& cpus = ProcessCpus();
    if (cpus.empty())
        return false;
    const int nCount = static_cast<int>(cpus.size());
    const int nIndex = ((nCore % nCount) + nCount) % nCount;
    return SetThreadCpus({cpus[static_cast<std::size_t>(nIndex)]});
}

bool UnpinCurrentThread()
{
    const std::vector<int>& cpus = ProcessCpus();
    return !cpus.empty() && SetThreadCpus(cpus);
}

void LowerCurrentThreadPriority()
{
    // On Linux the nice value belongs to the thread; a few steps below the process's main thread.
    const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
    errno = 0;
    const int nBase = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno != 0)
        return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), std::min(nBase + 5, 19));
}
