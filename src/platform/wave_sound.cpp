/*
 * Reads a WAV file, checks that it is 16-bit mono or stereo PCM, and plays it on a detached thread
 * through ALSA entry points found with dlopen and dlsym on first use. ParseWave walks the RIFF
 * chunks into an SWaveData. PlayWaveFileAsync reads the file, parses it, and fetches the Alsa()
 * table. It then uses the atomic s_bPlaying flag so that at most one player thread runs. That
 * thread writes every whole frame, drains, closes the device and clears the flag; device errors
 * past that point are not reported to anyone.
 */
#include "platform/wave_sound.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/file_io.h"

namespace {

// No bounds check: the callers keep pos + 4 within the text, and the loop's pos + 8 <= size covers
// the size field.
std::uint32_t ReadLe32(std::string_view bytes, std::size_t pos)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + 3])) << 24;
}

std::uint16_t ReadLe16(std::string_view bytes, std::size_t pos)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[pos]) |
                                      static_cast<unsigned char>(bytes[pos + 1]) << 8);
}

// Returns false so that callers can write "return Fail(...)".
bool Fail(std::string* pError, const char* pReason)
{
    if (pError)
        *pError = pReason;
    return false;
}

// The few entry points of the sound library the player uses, looked up once.
struct SAlsa {
    using OpenFn = int (*)(void**, const char*, int, int);
    using SetParamsFn = int (*)(void*, int, int, unsigned, unsigned, int, unsigned);
    using WriteFn = long (*)(void*, const void*, unsigned long);
    using RecoverFn = int (*)(void*, int, int);
    using DrainFn = int (*)(void*);
    using CloseFn = int (*)(void*);
    using ErrorHandlerFn = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));

    // The device handle is kept as an opaque void*. The types follow the library's C signatures.
    OpenFn open = nullptr;
    SetParamsFn setParams = nullptr;
    WriteFn write = nullptr;
    RecoverFn recover = nullptr;
    DrainFn drain = nullptr;
    CloseFn close = nullptr;
    // True only when all six are found. The error-handler hook is optional.
    bool bLoaded = false;
};

constexpr int PCM_STREAM_PLAYBACK = 0;
constexpr int PCM_FORMAT_S16_LE = 2;
constexpr int PCM_ACCESS_RW_INTERLEAVED = 3;
// 100,000 µs, a tenth of a second.
constexpr unsigned PCM_LATENCY_US = 100000;

// The library's own error lines (no card, no device) would go to standard error: they are not ours to show.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The lambda runs once; the library is never closed, so the pointers stay valid for detached
// threads.
const SAlsa& Alsa()
{
    static const SAlsa alsa = [] {
        SAlsa a;
        void* pLibrary = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (pLibrary == nullptr)
            return a;
        a.open = reinterpret_cast<SAlsa::OpenFn>(dlsym(pLibrary, "snd_pcm_open"));
        a.setParams = reinterpret_cast<SAlsa::SetParamsFn>(dlsym(pLibrary, "snd_pcm_set_params"));
        a.write = reinterpret_cast<SAlsa::WriteFn>(dlsym(pLibrary, "snd_pcm_writei"));
        a.recover = reinterpret_cast<SAlsa::RecoverFn>(dlsym(pLibrary, "snd_pcm_recover"));
        a.drain = reinterpret_cast<SAlsa::DrainFn>(dlsym(pLibrary, "snd_pcm_drain"));
        a.close = reinterpret_cast<SAlsa::CloseFn>(dlsym(pLibrary, "snd_pcm_close"));
        if (auto setHandler = reinterpret_cast<SAlsa::ErrorHandlerFn>(dlsym(pLibrary, "snd_lib_error_set_handler")))
            setHandler(QuietAlsaErrors);
        a.bLoaded = a.open && a.setParams && a.write && a.recover && a.drain && a.close;
        return a;
    }();
    return alsa;
}

// Frames are the bytes divided by channels * 2. For stereo, 10 bytes give 2 frames and the last 2
// bytes are not played. A partial write advances p. A negative result is passed to recover and
// retried, and the loop stops when recovery fails or write returns 0. The device is closed after
// every successful open, even when setParams fails.
void PlayNow(const SAlsa& alsa, const SWaveData& wave)
{
    void* pPcm = nullptr;
    if (alsa.open(&pPcm, "default", PCM_STREAM_PLAYBACK, 0) < 0)
        return;
    if (alsa.setParams(pPcm, PCM_FORMAT_S16_LE, PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(wave.nChannels),
                       static_cast<unsigned>(wave.nSampleRate), 1, PCM_LATENCY_US) >= 0) {
        const std::size_t nFrameBytes = static_cast<std::size_t>(wave.nChannels) * 2;
        const char* p = wave.samples.data();
        unsigned long nFrames = wave.samples.size() / nFrameBytes;
        while (nFrames > 0) {
            long n = alsa.write(pPcm, p, nFrames);
            if (n < 0 && alsa.recover(pPcm, static_cast<int>(n), 1) >= 0)
                continue;
            if (n <= 0)
                break;
            p += static_cast<std::size_t>(n) * nFrameBytes;
            nFrames -= static_cast<unsigned long>(n);
        }
        alsa.drain(pPcm);
    }
    alsa.close(pPcm);
}

// True from the exchange in PlayWaveFileAsync until the player thread has closed the device.
std::atomic<bool> s_bPlaying{false};

}  // namespace

// wave is assigned only on success, and only from the first data chunk after a format chunk.
// Unknown chunks are skipped, and a later "fmt " overrides an earlier one. Example: a chunk at pos
// 12 with nSize 17 moves pos to 20 + 17 + 1 = 38.
bool ParseWave(std::string_view bytes, SWaveData& wave, std::string* pError)
{
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return Fail(pError, "not a RIFF WAVE file");
    bool bFormat = false;
    SWaveData parsed;
    std::size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(pos, 4);
        const std::uint32_t nSize = ReadLe32(bytes, pos + 4);
        const std::size_t nBody = pos + 8;
        // Written as a subtraction so that nBody + nSize cannot overflow.
        if (nSize > bytes.size() - nBody)
            return Fail(pError, "a chunk reaches past the end of the file");
        if (id == "fmt ") {
            if (nSize < 16)
                return Fail(pError, "the format chunk is too short");
            if (ReadLe16(bytes, nBody) != 1)
                return Fail(pError, "not uncompressed PCM");
            parsed.nChannels = ReadLe16(bytes, nBody + 2);
            parsed.nSampleRate = static_cast<int>(ReadLe32(bytes, nBody + 4));
            parsed.nBitsPerSample = ReadLe16(bytes, nBody + 14);
            if (parsed.nChannels < 1 || parsed.nChannels > 2 || parsed.nBitsPerSample != 16 ||
                parsed.nSampleRate < 8000 || parsed.nSampleRate > 192000)
                return Fail(pError, "only 16-bit mono or stereo PCM at 8-192 kHz is played");
            bFormat = true;
        } else if (id == "data") {
            if (!bFormat)
                return Fail(pError, "the data chunk comes before the format chunk");
            // An odd or partial-frame length is kept here; PlayNow plays only whole frames.
            parsed.samples.assign(bytes.substr(nBody, nSize));
            wave = std::move(parsed);
            return true;
        }
        pos = nBody + nSize + (nSize & 1);  // chunks are padded to an even size
    }
    return Fail(pError, bFormat ? "no data chunk" : "no format chunk");
}

// A read failure leaves *pError to ReadFileBytes. A sound dropped because another plays still
// returns true.
bool PlayWaveFileAsync(const std::string& path, std::string* pError)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes, pError))
        return false;
    SWaveData wave;
    std::string reason;
    if (!ParseWave(bytes, wave, &reason))
        return Fail(pError, (path + ": " + reason).c_str());
    const SAlsa& alsa = Alsa();
    if (!alsa.bLoaded)
        return Fail(pError, "no sound system (libasound.so.2) on this machine");
    // exchange sets the flag and returns its old value in one step, so two callers cannot both
    // start a thread.
    if (s_bPlaying.exchange(true))
        return true;
    // The thread owns its copy of the sound; nothing waits for it.
    std::thread([wave = std::move(wave), &alsa] {
        PlayNow(alsa, wave);
        // Cleared only after close, so the next sound cannot open the device while this one still
        // holds it.
        s_bPlaying = false;
    }).detach();
    return true;
}
