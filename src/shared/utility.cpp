// Program-wide utilities.
#include "shared/utility.h"

#include "platform/codepage.h"
#include "platform/system_info.h"
#include "platform/textwidth.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

// ---- Stopwatch

std::int64_t QueryPerformanceCounter()
{
    // Nanoseconds on the steady clock. Only differences mean anything, and
    // QueryPerformanceFrequency matches this unit.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t QueryPerformanceFrequency()
{
    // Fixed because the counter is in nanoseconds: 1,500,000 counts divided by this are 0.0015
    // seconds.
    return 1000000000;
}

Stopwatch::Stopwatch() : m_nStartCount(0), m_nFrequency(QueryPerformanceFrequency()), m_nLock(0)
{
    Restart();
}

void Stopwatch::Restart()
{
    // Restart and GetElapsed take the same lock byte, so a read never pairs with a half-written
    // start count.
    SpinLock(&m_nLock);
    m_nStartCount = QueryPerformanceCounter();
    SpinUnlock(&m_nLock);
}

double Stopwatch::GetElapsed()
{
    SpinLock(&m_nLock);
    const std::int64_t nNow = QueryPerformanceCounter();
    // Start 2,000,000,000 and now 3,500,000,000 give 1.5 seconds.
    const double elapsed = static_cast<double>(nNow - m_nStartCount) / static_cast<double>(m_nFrequency);
    SpinUnlock(&m_nLock);
    return elapsed;
}

// ---- Linear congruential generator

std::atomic<std::int32_t> g_nRandSeed{1};

std::int32_t SeedLcg()
{
    // Keeps only the low 32 bits of the counter, reinterpreted as signed. Relaxed order is enough
    // because the seed guards no other data.
    const auto nSeed = static_cast<std::int32_t>(static_cast<std::uint32_t>(QueryPerformanceCounter()));
    g_nRandSeed.store(nSeed, std::memory_order_relaxed);
    return nSeed;
}

int RandLcg()
{
    // One indivisible step, so threads drawing at once never lose or repeat a step.
    std::int32_t nOld = g_nRandSeed.load(std::memory_order_relaxed);
    std::uint32_t nNew;
    do {
        // On failure compare_exchange_weak reloads nOld, so the step is redone from the value
        // another thread stored. The loop also absorbs the spurious failures the weak form allows.
        nNew = static_cast<std::uint32_t>(nOld) * 1103515245u + 12345u;
    } while (!g_nRandSeed.compare_exchange_weak(nOld, static_cast<std::int32_t>(nNew), std::memory_order_relaxed));
    // Bits 16 to 30 of the new state: a state of 0x12345678 yields 0x1234, which is 4660.
    return static_cast<int>((nNew >> 16) & 0x7FFF);
}

// ---- Mersenne Twister MT19937, the reference generator

namespace {
constexpr int MT_N = 624;
constexpr int MT_M = 397;
}  // namespace

std::uint32_t g_MTState[MT_N];
// MT_N + 1 marks "never seeded", apart from MT_N, which means seeded but not yet twisted;
// GenrandInt32 tells the two apart.
int g_nMTIndex = MT_N + 1;  // never seeded

void InitGenrand(std::uint32_t nSeed)
{
    g_MTState[0] = nSeed;
    for (int i = 1; i < MT_N; ++i)
        g_MTState[i] = 1812433253u * (g_MTState[i - 1] ^ (g_MTState[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    // MT_N makes the next draw regenerate the block before any word is tempered.
    g_nMTIndex = MT_N;
}

std::uint32_t GenrandInt32()
{
    constexpr std::uint32_t MATRIX_A = 0x9908B0DFu;
    constexpr std::uint32_t UPPER_MASK = 0x80000000u;
    constexpr std::uint32_t LOWER_MASK = 0x7FFFFFFFu;
    // Once all 624 words are used, or none were ever made, the whole block is regenerated in one
    // pass.
    if (g_nMTIndex >= MT_N) {
        if (g_nMTIndex == MT_N + 1)
            InitGenrand(5489u);
        const auto twist = [&](int i, int iNext, int iFar) {
            const std::uint32_t y = (g_MTState[i] & UPPER_MASK) | (g_MTState[iNext] & LOWER_MASK);
            g_MTState[i] = g_MTState[iFar] ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
        };
        int k = 0;
        // Three stages because the far index wraps. For k below 227 it is k + 397. Up to word 622
        // it is k − 227, a word already regenerated in this pass. The last word pairs with word 0
        // and uses word 396.
        for (; k < MT_N - MT_M; ++k)
            twist(k, k + 1, k + MT_M);
        for (; k < MT_N - 1; ++k)
            twist(k, k + 1, k + (MT_M - MT_N));
        twist(MT_N - 1, 0, MT_M - 1);
        g_nMTIndex = 0;
    }
    // The post-increment hands out each of the 624 words once before the next regeneration.
    std::uint32_t y = g_MTState[g_nMTIndex++];
    // Tempering only changes the returned copy; the state word itself stays as it is.
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= (y >> 18);
    return y;
}

// ---- Program folder and dates

std::string GetExeDir()
{
    return GetExeDirPath();
}

std::string GetDataPath(const std::string& fileName)
{
    // Example: "book.bin" becomes the program folder followed by "Data/book.bin".
    return GetExeDir() + "Data/" + fileName;
}

std::string DataFileOpenFailure(int nErrno)
{
    switch (nErrno) {
    case ENOENT:
    case ENOTDIR:
        return "ファイルがありません";
    case EISDIR:
    case EINVAL:  // OpenRegularFile's code for a FIFO or a device in the file's place
        return "通常のファイルではありません";
    case EACCES:
    case EPERM:
        return "読み取りが許可されていません";
    default:
        // Any other code gives the system's own text for it, in parentheses.
        return "開けません (" + std::string(std::strerror(nErrno)) + ")";
    }
}

std::string DataFileSizeFailure(int fd, long long nBytes)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return "開けません (" + std::string(std::strerror(errno)) + ")";
    // An equal size gives the empty text, the accepted case. A 1,000-byte file where 1,024 are
    // expected names both sizes.
    if (st.st_size == nBytes)
        return "";
    return "ファイルサイズが想定外です (" + std::to_string(static_cast<long long>(st.st_size)) + "バイト、正しくは" +
           std::to_string(nBytes) + "バイト)";
}

namespace {

std::tm LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills this local struct instead of a shared static one, so threads calling at
    // once do not overwrite each other's result.
    localtime_r(&now, &local);
    return local;
}

}  // namespace

std::string FormatDateTimeText(const std::tm& t)
{
    static const char* const WEEKDAYS[7] = {"日", "月", "火", "水", "木", "金", "土"};
    // A tm_wday outside 0..6 prints "?" instead of reading outside the table.
    const char* weekday = (t.tm_wday >= 0 && t.tm_wday < 7) ? WEEKDAYS[t.tm_wday] : "?";
    char buffer[64];
    // tm_year counts from 1900 and tm_mon from 0, so tm_year 120 and tm_mon 4 print as 2020/05.
    std::snprintf(buffer, sizeof buffer, "%d/%02d/%02d(%s) %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  weekday, t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

std::string FormatTimeStamp(const std::tm& t)
{
    char buffer[64];
    // The zero padding keeps four-digit-year stamps at a fixed width, so they sort as text in time
    // order.
    std::snprintf(buffer, sizeof buffer, "%d%02d%02d_%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

std::string GetDateTimeText()
{
    return FormatDateTimeText(LocalTimeNow());
}

std::string GetTimeStamp()
{
    return FormatTimeStamp(LocalTimeNow());
}

// ---- Machine

int GetPhysicalMemoryMB()
{
    const std::uint64_t nMB = GetSystemFacts().nPhysicalMemoryMB;
    // Values beyond int are held at INT_MAX instead of wrapping.
    return nMB > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                             : static_cast<int>(nMB);
}

int GetCoreCount()
{
    return GetSystemFacts().nPhysicalCores;
}

// ---- Code pages

namespace {

// The program's conversion buffers: 1,024 UTF-16 units and 1,024 bytes, each with its terminator.
constexpr std::size_t MAX_UTF16_UNITS = 1023;
constexpr std::size_t MAX_OUTPUT_BYTES = 1022;

std::size_t Utf16Units(const std::string& utf8)
{
    std::size_t nUnits = 0;
    char32_t ch;
    std::size_t n;
    // Counts until DecodeUtf8At stops. A character at U+10000 or above takes a surrogate pair, so
    // "a" plus one such character is 3 units.
    for (std::size_t pos = 0; DecodeUtf8At(utf8, pos, ch, n); pos += n)
        nUnits += ch >= 0x10000 ? 2 : 1;
    return nUnits;
}

}  // namespace

int ConvertCodePage(const std::string& src, std::string& dst, int nToUtf8)
{
    std::string out;
    std::string utf8;
    // The length check always runs on the UTF-8 side: the output when converting to UTF-8, the
    // source otherwise.
    if (nToUtf8 != 0) {
        if (!Cp932ToUtf8(src, out))
            return 0;
        utf8 = out;
    } else {
        if (!Utf8ToCp932(src, out))
            return 0;
        utf8 = src;
    }
    // Both limits are tested after conversion, so an overlong text still answers 0 with dst
    // untouched.
    if (Utf16Units(utf8) > MAX_UTF16_UNITS || out.size() > MAX_OUTPUT_BYTES)
        return 0;
    dst = std::move(out);
    return 1;
}

int Utf8ToAnsi(const std::string& src, std::string& dst)
{
    return ConvertCodePage(src, dst, 0);
}

int AnsiToUtf8(const std::string& src, std::string& dst)
{
    return ConvertCodePage(src, dst, 1);
}

// ---- Text helpers

std::string GetLine(const std::string& text, int nStart)
{
    // A line break byte never occurs inside a UTF-8 (or CP932) character, so a byte search is exact.
    const std::size_t start = nStart < 0 ? 0 : static_cast<std::size_t>(nStart);
    // A negative start counts as 0; a start at or past the end gives an empty text.
    if (start >= text.size())
        return std::string();
    const std::size_t lf = text.find('\n', start);
    // The line keeps its '\n'. For "ab\ncd", start 0 gives "ab\n" and start 3 gives "cd".
    return lf == std::string::npos ? text.substr(start) : text.substr(start, lf - start + 1);
}

int ParseBracketNumber(const std::string& text)
{
    constexpr int NO_NUMBER = 0x10000;
    // Only the first '[' and the first ']' count, so "] [3]" has no number.
    const std::size_t open = text.find('[');
    const std::size_t close = text.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return NO_NUMBER;
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    std::size_t b = open + 1;
    std::size_t e = close;
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    const std::string inner = text.substr(b, e - b);
    // Brackets holding only blanks give 0, not the no-number value.
    if (inner.empty())
        return 0;
    errno = 0;
    char* pEnd = nullptr;
    // strtol takes a sign: "[ -5 ]" gives -5 and "[12a]" gives no number.
    const long value = std::strtol(inner.c_str(), &pEnd, 10);
    if (pEnd != inner.c_str() + inner.size())
        return NO_NUMBER;
    // A number that does not fit an int is no number either.
    if (errno == ERANGE || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return NO_NUMBER;
    return static_cast<int>(value);
}

std::string RemoveCommentLines(const std::string& text)
{
    std::string result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
        // A line whose first byte is '#' is dropped with its line break. A '#' after leading
        // blanks keeps the line.
        if (text[pos] != '#')
            result.append(text, pos, end - pos);
        pos = end;
    }
    return result;
}

bool ParseWholeNumber(const std::string& text, int nMin, int nMax, int& value)
{
    // from_chars takes no blanks and no plus sign, and reports a value beyond int as out of range.
    const char* const pEnd = text.data() + text.size();
    int n = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), pEnd, n);
    if (ec != std::errc() || ptr != pEnd || n < nMin || n > nMax)
        return false;
    // value is written only after every check has passed.
    value = n;
    return true;
}
