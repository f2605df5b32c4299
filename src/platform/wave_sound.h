// Short wave sounds of the program's own data (the piece click), played without making the caller wait:
// the sound system is loaded at run time (ALSA's libasound.so.2), and a machine without it, or without a
// sound device, plays nothing. One sound plays at a time; a sound asked for while another still plays
// is dropped, as a click that comes too late to be heard apart.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The PCM data of a WAV file.
struct SWaveData {
    int nChannels = 0;
    int nSampleRate = 0;
    int nBitsPerSample = 0;
    std::string samples;  // interleaved little-endian samples
};

// Reads a RIFF WAVE text of uncompressed 16-bit PCM, mono or stereo. False with the reason in *pError
// for anything else (a short or damaged header, another format, a data chunk past the end).
bool ParseWave(std::string_view bytes, SWaveData& wave, std::string* pError = nullptr);

// Starts playing the file in the background and returns at once. False when the file cannot be read or
// parsed (with the reason), or when the sound system is missing; true when it was handed to the player
// (or dropped because another sound still plays).
bool PlayWaveFileAsync(const std::string& path, std::string* pError = nullptr);
