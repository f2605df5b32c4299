#include "wood_texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "noise.h"

namespace {

struct SGrainLine {
    double dPos;       // across the grain, in pixels
    double dStrength;  // 0..1
    double dSigma;     // half width of the line
};

// Grain lines across the whole width (and a little beyond, for the wandering), at uneven distances.
std::vector<SGrainLine> PlaceGrainLines(int nWidth, const SWoodStyle& style, CNoise& rng)
{
    std::vector<SGrainLine> lines;
    const double dMargin = 30 * style.dScale;
    for (double d = -dMargin; d < nWidth + dMargin;) {
        SGrainLine line;
        line.dPos = d;
        line.dStrength = 0.35 + 0.65 * rng.Next();
        line.dSigma = (0.45 + 0.6 * rng.Next()) * std::max(1.0, style.dScale * 0.6);
        lines.push_back(line);
        d += style.dLineSpacing * (0.45 + 1.1 * rng.Next());
    }
    return lines;
}

// Darkness of the grain at a position across the grain: the sum of the nearby lines' profiles.
double GrainAt(const std::vector<SGrainLine>& lines, double dU)
{
    auto it = std::lower_bound(lines.begin(), lines.end(), dU - 6.0,
                               [](const SGrainLine& line, double d) { return line.dPos < d; });
    double dSum = 0;
    for (; it != lines.end() && it->dPos < dU + 6.0; ++it) {
        const double d = (dU - it->dPos) / it->dSigma;
        dSum += it->dStrength * std::exp(-0.5 * d * d);
    }
    return std::min(dSum, 1.0);
}

}  // namespace

QImage MakeWoodTexture(int nWidth, int nHeight, const SWoodStyle& style)
{
    CNoise rng(style.nSeed);
    const std::vector<SGrainLine> lines = PlaceGrainLines(nWidth, style, rng);
    const CNoise warp(style.nSeed + 101), ripple(style.nSeed + 202), band(style.nSeed + 303),
        fibre(style.nSeed + 404);
    const double s = style.dScale;
    const double dBase[3] = {double(style.colBase.red()), double(style.colBase.green()),
                             double(style.colBase.blue())};

    std::vector<double> rgb(static_cast<std::size_t>(nWidth) * nHeight * 3);
    double dSum[3] = {0, 0, 0};
    for (int y = 0; y < nHeight; y++) {
        for (int x = 0; x < nWidth; x++) {
            // The grain wanders slowly along its length and ripples a little.
            const double dU = x + 9 * s * (warp.Smooth(x / (220 * s), y / (170 * s)) - 0.5) +
                              1.0 * s * (ripple.Smooth(x / (45 * s), y / (40 * s)) - 0.5);
            const double dGrain = GrainAt(lines, dU);
            const double dBand = band.Smooth(dU / (38 * s), y / (420 * s));
            const double dFibre = fibre.Smooth(x / 1.3, y / (22 * s)) - 0.5;
            const double dDark = style.dGrainDepth * (0.75 * dGrain + 0.45 * dBand) + 0.035 * dFibre;
            // Darker wood is also more saturated: blue falls fastest, red slowest.
            const double dFactor[3] = {1 - 0.65 * dDark, 1 - 1.0 * dDark, 1 - 1.5 * dDark};
            double* p = &rgb[(static_cast<std::size_t>(y) * nWidth + x) * 3];
            for (int c = 0; c < 3; c++) {
                p[c] = dBase[c] * dFactor[c];
                dSum[c] += p[c];
            }
        }
    }

    double dShift[3] = {0, 0, 0};
    for (int c = 0; c < 3; c++)
        dShift[c] = dBase[c] - dSum[c] / (static_cast<double>(nWidth) * nHeight);
    if (!style.bExactMean) {
        // Only half-way: the grain leaves the surface a little darker than its base colour.
        for (double& d : dShift)
            d *= 0.5;
    }

    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    for (int y = 0; y < nHeight; y++) {
        QRgb* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < nWidth; x++) {
            const double* p = &rgb[(static_cast<std::size_t>(y) * nWidth + x) * 3];
            int n[3];
            for (int c = 0; c < 3; c++)
                n[c] = std::clamp(static_cast<int>(std::lround(p[c] + dShift[c])), 0, 255);
            pLine[x] = qRgb(n[0], n[1], n[2]);
        }
    }
    return image;
}
