/*
 * Synthesizes a short wooden click and packs it as a WAV file. ClickShape builds an unscaled
 * waveform from filtered noise plus decaying sine partials. MakeClickSamples scales it so its
 * loudest sample hits the requested peak, and MakeWavFile wraps those samples in a 44-byte RIFF
 * header written through the little-endian helpers. The noise seed is fixed, so every call yields
 * the same click, and levels differ only in scale.
 */
#include "click_sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "noise.h"

namespace {

// The click's shape: a sharp burst of noise for the first moment of contact, then the ringing of the
// wood, a few partials that fade within a few milliseconds.
std::vector<double> ClickShape()
{
    struct SPartial {
        double dFrequency;
        double dAmplitude;
        double dDecay;  // seconds to fall to 1/e
        double dPhase;
    };
    const SPartial partials[] = {
        {1450, 0.55, 0.0022, 0.3}, {2720, 0.40, 0.0015, 1.1}, {4350, 0.28, 0.0009, 2.0}, {6100, 0.18, 0.0006, 0.7},
    };
    CNoise noise(159);
    std::vector<double> shape(CLICK_SAMPLES);
    double dLowPass = 0;
    for (int i = 0; i < CLICK_SAMPLES; i++) {
        const double t = static_cast<double>(i) / CLICK_SAMPLE_RATE;
        // One-pole low-pass: each step moves 60% of the way toward a fresh noise value in [-1, 1),
        // softening the burst, which then dies with a 0.7 ms time constant.
        dLowPass += 0.6 * ((noise.Next() * 2 - 1) - dLowPass);
        double d = dLowPass * std::exp(-t / 0.0007);
        for (const SPartial& p : partials)
            d += p.dAmplitude * std::exp(-t / p.dDecay) * std::sin(2 * std::numbers::pi * p.dFrequency * t + p.dPhase);
        // Ramps over the first 3 samples (1/3, 2/3, 1) and the last 24, so the click starts and
        // ends without a step; the final sample gets a tail of 0.
        const double dAttack = std::min(1.0, (i + 1) / 3.0);
        const double dTail = std::min(1.0, (CLICK_SAMPLES - 1 - i) / 24.0);
        shape[i] = d * dAttack * dTail;
    }
    return shape;
}

void PutLe16(std::string& out, uint32_t n)
{
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>((n >> 8) & 0xFF));
}

void PutLe32(std::string& out, uint32_t n)
{
    // Low half first keeps the whole 32-bit value little-endian.
    PutLe16(out, n & 0xFFFF);
    PutLe16(out, n >> 16);
}

}  // namespace

std::vector<int16_t> MakeClickSamples(int nPeak)
{
    nPeak = std::clamp(nPeak, 1, 32767);
    const std::vector<double> shape = ClickShape();
    std::size_t nLoudest = 0;
    for (std::size_t i = 1; i < shape.size(); i++) {
        if (std::fabs(shape[i]) > std::fabs(shape[nLoudest]))
            nLoudest = i;
    }
    // The gain puts the loudest sample at exactly nPeak; the clamp below only absorbs rounding, so
    // with nPeak 8224 every sample stays in [-8224, 8224].
    const double dGain = nPeak / std::fabs(shape[nLoudest]);
    std::vector<int16_t> samples(shape.size());
    for (std::size_t i = 0; i < shape.size(); i++)
        samples[i] = static_cast<int16_t>(std::clamp(std::lround(shape[i] * dGain), -long(nPeak), long(nPeak)));
    return samples;
}

std::string MakeWavFile(const std::vector<int16_t>& samples)
{
    const uint32_t nDataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + nDataBytes);
    out += "RIFF";
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // data, 36 + 354 = 390 for 177 samples.
    PutLe32(out, 36 + nDataBytes);
    out += "WAVEfmt ";
    PutLe32(out, 16);                     // format chunk size
    PutLe16(out, 1);                      // PCM
    PutLe16(out, 1);                      // mono
    PutLe32(out, CLICK_SAMPLE_RATE);
    PutLe32(out, CLICK_SAMPLE_RATE * 2);  // bytes a second
    PutLe16(out, 2);                      // bytes a sample frame
    PutLe16(out, 16);                     // bits a sample
    out += "data";
    PutLe32(out, nDataBytes);
    for (int16_t n : samples)
        PutLe16(out, static_cast<uint16_t>(n));
    return out;
}
