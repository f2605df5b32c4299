// The piece sound: a short wooden click, 177 samples of 16-bit mono at 22,050 samples a second,
// written as a 398-byte PCM WAV file. The three loudness levels are the same click scaled to a
// given peak.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int CLICK_SAMPLE_RATE = 22050;
constexpr int CLICK_SAMPLES = 177;

// The click with its largest |sample| exactly nPeak (1..32767).
std::vector<int16_t> MakeClickSamples(int nPeak);

// A complete WAV file (44-byte header, then the samples little-endian).
std::string MakeWavFile(const std::vector<int16_t>& samples);
