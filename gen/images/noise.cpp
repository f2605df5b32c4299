/*
 * Mix scrambles 32-bit values and underlies both uses. Next adds a fixed step to the state and
 * stores the mixed result. Hash mixes lattice coordinates with the mixed seed. Smooth blends the
 * four Hash values around a point.
 */
#include "noise.h"

#include <cmath>

namespace {

uint32_t Mix(uint32_t n)
{
    n ^= n >> 16;
    n *= 0x7FEB352Du;
    n ^= n >> 15;
    n *= 0x846CA68Bu;
    n ^= n >> 16;
    return n;
}

double ToUnit(uint32_t n)
{
    // Keeps the top 24 bits, so results are multiples of 2^-24 and stay below 1.
    return static_cast<double>(n >> 8) / static_cast<double>(1u << 24);
}

double SmoothStep(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace

double CNoise::Next()
{
    m_nState = Mix(m_nState + 0x9E3779B9u);
    return ToUnit(m_nState);
}

double CNoise::Hash(int nX, int nY) const
{
    const uint32_t n = static_cast<uint32_t>(nX) * 0x8DA6B343u ^ static_cast<uint32_t>(nY) * 0xD8163841u;
    return ToUnit(Mix(n ^ Mix(m_nSeed)));
}

double CNoise::Smooth(double dX, double dY) const
{
    const double fx = std::floor(dX);
    const double fy = std::floor(dY);
    const int nX = static_cast<int>(fx);
    const int nY = static_cast<int>(fy);
    const double tx = SmoothStep(dX - fx);
    const double ty = SmoothStep(dY - fy);
    const double dTop = Hash(nX, nY) + (Hash(nX + 1, nY) - Hash(nX, nY)) * tx;
    const double dBottom = Hash(nX, nY + 1) + (Hash(nX + 1, nY + 1) - Hash(nX, nY + 1)) * tx;
    return dTop + (dBottom - dTop) * ty;
}
