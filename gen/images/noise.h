// Deterministic pseudo-random numbers and smooth value noise for the generated pictures and sounds:
// the same seed gives the same bytes on every machine and compiler.
#pragma once

#include <cstdint>

class CNoise {
public:
    explicit CNoise(uint32_t nSeed) : m_nSeed(nSeed), m_nState(nSeed * 2654435761u + 0x9E3779B9u) {}

    // The next number of the sequence, in [0, 1).
    double Next();
    // A fixed value in [0, 1) for a lattice point.
    double Hash(int nX, int nY) const;
    // Smooth noise in [0, 1): lattice values interpolated with a smoothstep.
    double Smooth(double dX, double dY) const;

private:
    uint32_t m_nSeed;
    uint32_t m_nState;
};
