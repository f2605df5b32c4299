// Program-wide utilities: the one-byte spin lock, the stopwatch, the two random generators,
// the program folder, date texts, memory and cores, code-page conversion and small text helpers.
#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>

// ---- Spin lock: one byte inside the record it guards, 0 free, 1 held. Inline: the hash probes take one
// per cell they look at, and an uncontended lock is a single exchange.
inline void SpinLock(std::uint8_t* pLock)
{
    std::atomic_ref<std::uint8_t> lock(*pLock);
    while (lock.exchange(1, std::memory_order_acquire) != 0) {
        // Wait on plain reads so the cache line is not written while another core holds it.
        do {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } while (lock.load(std::memory_order_relaxed) != 0);
    }
}
// Release: a release store of 0 into the byte.
inline void SpinUnlock(std::uint8_t* pLock)
{
    std::atomic_ref<std::uint8_t>(*pLock).store(0, std::memory_order_release);
}

// ---- Stopwatch on the monotonic clock; every clock read is made under its own lock byte.
struct Stopwatch {
    std::int64_t m_nStartCount;
    std::int64_t m_nFrequency;
    std::uint8_t m_nLock;

    Stopwatch();
    void Restart();
    double GetElapsed();
};
// The counter behind Stopwatch (steady clock in nanoseconds) and its frequency.
std::int64_t QueryPerformanceCounter();
std::int64_t QueryPerformanceFrequency();

// ---- Linear congruential generator (play variety).
extern std::atomic<std::int32_t> g_nRandSeed;
std::int32_t SeedLcg();
int RandLcg();  // 0..32767

// ---- Mersenne Twister MT19937 (position hash keys).
extern std::uint32_t g_MTState[624];
extern int g_nMTIndex;  // next word to temper; 625 until seeded, 624 right after seeding
void InitGenrand(std::uint32_t nSeed);
std::uint32_t GenrandInt32();

// ---- Program folder and dates.
std::string GetExeDir();          // folder of the program, ending in "/"
std::string GetDataPath(const std::string& fileName);  // GetExeDir() + "Data/" + fileName
// Why a data file could not be opened, in words for the person using the program, from the errno that a
// failed OpenRegularFile left: "ファイルがありません", "通常のファイルではありません", ...
std::string DataFileOpenFailure(int nErrno);
// Empty when the open file fd is exactly nBytes long; otherwise why it is refused, in words for the person
// using the program: "ファイルサイズが想定外です (N バイト、正しくは M バイト)". Only the size is looked at, so
// a file with a huge appendix is refused without reading it.
std::string DataFileSizeFailure(int fd, long long nBytes);
std::string GetDateTimeText();    // "2020/05/03(日) 14:05:09"
std::string GetTimeStamp();       // "20200503_140509"
// The two texts for a given local time.
std::string FormatDateTimeText(const std::tm& t);
std::string FormatTimeStamp(const std::tm& t);

// ---- Machine.
int GetPhysicalMemoryMB();
int GetCoreCount();  // physical cores, 0 when unknown

// ---- Code pages: the "ANSI" side is CP932. Limits as the program's buffers: at most 1,023 UTF-16 units
// and 1,022 bytes out (1,023 with the terminator). 0, with dst unchanged, when the text is too long, is not
// text of its code page or has a character the other side lacks.
int Utf8ToAnsi(const std::string& src, std::string& dst);
int AnsiToUtf8(const std::string& src, std::string& dst);
int ConvertCodePage(const std::string& src, std::string& dst, int nToUtf8);

// ---- Text helpers.
std::string GetLine(const std::string& text, int nStart);
int ParseBracketNumber(const std::string& text);  // 65536 when there is no number
// A whole decimal number from nMin to nMax and nothing else: no blanks, no sign but a leading minus, no
// trailing characters; false, value untouched, for anything else.
bool ParseWholeNumber(const std::string& text, int nMin, int nMax, int& value);
std::string RemoveCommentLines(const std::string& text);
