// A straight-grained wood surface (grain running top to bottom), as on a board or a piece cut along
// the trunk: fine dark grain lines that wander a little, broad lighter and darker bands and a faint
// fibre texture over a base colour.
#pragma once

#include <cstdint>

#include <QColor>
#include <QImage>

struct SWoodStyle {
    QColor colBase;            // the colour the surface averages to
    double dGrainDepth = 0.1;  // how much a grain line darkens the wood (0..1)
    double dLineSpacing = 7;   // mean distance between grain lines, in pixels
    double dScale = 1;         // size of the wandering and the bands, relative to a 60-pixel square
    bool bExactMean = false;   // shift the colours so that the mean is exactly the base colour
    uint32_t nSeed = 1;
};

QImage MakeWoodTexture(int nWidth, int nHeight, const SWoodStyle& style);
