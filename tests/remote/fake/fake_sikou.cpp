// A stand-in thinking library for the link's tests, built in variants:
//   FAKE_SIKOU_NO_XT0    without sikou_ini_xt0 (optional entry point)
//   FAKE_SIKOU_NO_SIKOU  without sikou (a required entry point)
//   FAKE_SIKOU_SLOW      sikou thinks until the stop flag is set
//   FAKE_SIKOU_DEAF      sikou ignores the stop flag until the test releases it
// It writes every call and the bytes it received into a journal, and answers what the test set.
// The test reaches the fake_* controls by opening the same module.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace {

std::string g_strJournal;
int* g_pStop = nullptr;
int g_nResult = 0, g_nMoto = 0, g_nSaki = 0, g_nNaru = 0;
int g_bReleased = 0;  // read with atomics: set by the test thread, read by the link's worker

// Polls until the condition holds, with a guard so a broken test cannot hang forever.
template <typename F>
void WaitUntil(F condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

extern "C" {

void sikou_ini(int* pStop)
{
    g_pStop = pStop;
    g_strJournal += "ini;";
}

#ifndef FAKE_SIKOU_NO_XT0
void sikou_ini_xt0(int* pStop, const char* szCsa)
{
    g_pStop = pStop;
    g_strJournal += std::string("xt0:") + szCsa + ";";
}
#endif

#ifndef FAKE_SIKOU_NO_SIKOU
int sikou(int tesu, unsigned char* pKifu, int* pTimer, int* pMoto, int* pSaki, int* pNaru)
{
    std::string line = "sikou:" + std::to_string(tesu) + ":";
    for (int i = 0; i < tesu * 2; i++)
        line += std::to_string(pKifu[i]) + (i + 1 < tesu * 2 ? "," : "");
    line += ":" + std::to_string(pTimer[0]) + "," + std::to_string(pTimer[1]) + ";";
#if defined(FAKE_SIKOU_SLOW)
    WaitUntil([] { return __atomic_load_n(g_pStop, __ATOMIC_ACQUIRE) != 0; });
    line += "stopped;";
#elif defined(FAKE_SIKOU_DEAF)
    WaitUntil([] { return __atomic_load_n(&g_bReleased, __ATOMIC_ACQUIRE) != 0; });
#endif
    // The journal is read by the test only after the link's answer arrived (or after a join).
    g_strJournal += line;
    *pMoto = g_nMoto;
    *pSaki = g_nSaki;
    *pNaru = g_nNaru;
    return g_nResult;
}
#endif

void sikou_end() { g_strJournal += "end;"; }

// ---- Controls for the test.
const char* fake_journal() { return g_strJournal.c_str(); }
void fake_reset()
{
    g_strJournal.clear();
    __atomic_store_n(&g_bReleased, 0, __ATOMIC_RELEASE);
}
void fake_set_answer(int nResult, int nMoto, int nSaki, int nNaru)
{
    g_nResult = nResult;
    g_nMoto = nMoto;
    g_nSaki = nSaki;
    g_nNaru = nNaru;
}
void fake_release() { __atomic_store_n(&g_bReleased, 1, __ATOMIC_RELEASE); }
}
