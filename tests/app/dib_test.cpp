// CDib: bottom-up rows with padded strides, images read into 24 bits, colour-keyed and shadow copies
// that stay inside both images, and drawing parts of an image onto a painter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "../platform/temp_dir.h"
#include "app/dib.h"
#include "shared/info_window.h"

namespace {

// Three bytes of a pixel in the order they are stored, blue first; the defaulted == lets EXPECT_EQ
// compare whole pixels.
struct Bgr {
    std::uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};

// Create only records width, height and bit count; the image has no size and no pixels until
// CreateSection returns 1. A failing ASSERT here ends only this helper, so the calling test goes
// on.
void MakeImage(CDib& dib, int nWidth, int nHeight, int nBitCount = 24)
{
    dib.Create(nWidth, nHeight, nBitCount);
    ASSERT_EQ(dib.CreateSection(), 1);
}

// Writes only the first three bytes, so on a 32-bit image the fourth byte keeps its value. Outside
// the image GetPixelAddress gives the start of the bits, so such a coordinate lands on the first
// stored pixel.
void SetPixel(CDib& dib, int x, int y, Bgr c)
{
    std::uint8_t* p = dib.GetPixelAddress(x, y);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

Bgr GetPixel(const CDib& dib, int x, int y)
{
    const std::uint8_t* p = dib.GetPixelAddress(x, y);
    return {p[0], p[1], p[2]};
}

// Every pixel gets its own colour from its position, so that a misplaced copy shows.
void FillPattern(CDib& dib, std::uint8_t nSeed)
{
    // Blue is x, green is y and red is the seed, each cut to a byte. For example, pixel (3, 2)
    // with seed 7 holds {3, 2, 7}, which is drawn on screen as qRgb(7, 2, 3).
    for (int y = 0; y < dib.GetHeight(); y++)
        for (int x = 0; x < dib.GetWidth(); x++)
            SetPixel(dib, x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), nSeed});
}

// The colour key: CopyTransparent leaves the destination alone where the source holds exactly
// these bytes, and CopyShadow darkens nothing under it.
constexpr Bgr MAGENTA{0xFF, 0x00, 0xFF};

// Captures the log for one test.
class LogCapture {
public:
    // Points the global log at this window for the object's lifetime, so that LoadFile's errors
    // can be read back. The destructor sets it to null again, so two captures must not overlap.
    LogCapture() { g_pInfoWindow = &m_infoWindow; }
    ~LogCapture() { g_pInfoWindow = nullptr; }
    const CInfoWindow& Log() const { return m_infoWindow; }

private:
    CInfoWindow m_infoWindow{1, false, std::string()};
};

}  // namespace

// Bytes per row are width times bits over eight, rounded up to a multiple of four. For example, 5
// × 24 gives 15 bytes, stored in 16, and 5 × 16 gives 10, stored in 12.
TEST(DibTest, StrideRoundsRowsUpToFourBytes)
{
    struct Case {
        int nWidth, nBitCount, nStride;
    };
    for (const Case& c : {Case{5, 24, 16}, Case{4, 24, 12}, Case{1, 24, 4}, Case{5, 32, 20}, Case{3, 8, 4},
                          Case{5, 16, 12}, Case{0, 24, 0}}) {
        CDib dib;
        dib.Create(c.nWidth, 2, c.nBitCount);
        EXPECT_EQ(dib.GetStride(), c.nStride) << c.nWidth << " x " << c.nBitCount;
    }
}

TEST(DibTest, HasNoSizeUntilItsPixelsExist)
{
    CDib dib;
    EXPECT_EQ(dib.GetWidth(), 0);
    dib.Create(5, 3, 24);
    EXPECT_EQ(dib.GetWidth(), 0);
    EXPECT_EQ(dib.GetHeight(), 0);
    EXPECT_EQ(dib.GetPixelAddress(0, 0), nullptr);
    ASSERT_EQ(dib.CreateSection(), 1);
    EXPECT_EQ(dib.GetWidth(), 5);
    EXPECT_EQ(dib.GetHeight(), 3);
}

// Rows are kept bottom-up: the last row of the picture comes first.
TEST(DibTest, PixelAddressCountsRowsFromTheBottom)
{
    // A 5 × 3 image of 24 bits has a 16-byte stride, and picture row 2, the bottom, is stored
    // first. So (x, y) sits at (2 − y) × 16 + 3x: (1, 1) gives 19 and (0, 0) gives 32. Every
    // coordinate outside the image gives 0.
    CDib dib;
    MakeImage(dib, 5, 3);
    const std::uint8_t* pBits = dib.GetPixelAddress(0, 2);
    struct Case {
        int x, y;
        std::ptrdiff_t nOffset;
    };
    for (const Case& c : {Case{0, 2, 0}, Case{4, 2, 12}, Case{0, 0, 32}, Case{1, 1, 19}, Case{-1, 0, 0},
                          Case{5, 0, 0}, Case{0, 3, 0}, Case{0, -1, 0}})
        EXPECT_EQ(dib.GetPixelAddress(c.x, c.y) - pBits, c.nOffset) << c.x << "," << c.y;
}

// The top-left 10 x 10 of a 100-high image are the stored rows 90 to 99.
TEST(DibTest, DrawPartReadsTheTopRowsFromTheEndOfTheBits)
{
    CDib dib;
    MakeImage(dib, 20, 100);
    // The bottom picture row is the first stored row. Stored row nRow is picture row 99 − nRow and
    // gets red nRow, so screen row j must show red 99 − j.
    std::uint8_t* pBits = dib.GetPixelAddress(0, 99);
    for (int nRow = 0; nRow < 100; nRow++)
        for (int x = 0; x < 20; x++) {
            std::uint8_t* p = pBits + nRow * dib.GetStride() + 3 * x;
            p[0] = 0;
            p[1] = 0;
            p[2] = static_cast<std::uint8_t>(nRow);
        }

    QImage screen(30, 30, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        // The painter ends with the block, before the image is read.
        EXPECT_EQ(dib.DrawPart(&painter, QPoint(5, 5), QPoint(0, 0), QSize(10, 10)), 1);
    }
    for (int j = 0; j < 10; j++)
        EXPECT_EQ(qRed(screen.pixel(5, 5 + j)), 99 - j) << "screen row " << j;
    EXPECT_EQ(screen.pixel(15, 5), qRgb(255, 255, 255)) << "nothing right of the part";
    EXPECT_EQ(screen.pixel(5, 15), qRgb(255, 255, 255)) << "nothing below the part";
}

TEST(DibTest, DrawPartLeavesOutWhatLiesOutsideTheImage)
{
    CDib dib;
    MakeImage(dib, 4, 4);
    FillPattern(dib, 7);
    QImage screen(10, 10, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        // Screen (2, 2) takes source (-1, 2), so screen column 2 and screen rows from 4 have no
        // source. Screen (3, 2) takes source (0, 2), which holds bytes {0, 2, 7} and shows as
        // qRgb(7, 2, 0).
        EXPECT_EQ(dib.DrawPart(&painter, QPoint(2, 2), QPoint(-1, 2), QSize(8, 8)), 1);
    }
    EXPECT_EQ(screen.pixel(2, 2), qRgb(255, 255, 255)) << "source column -1 does not exist";
    EXPECT_EQ(screen.pixel(3, 2), qRgb(7, 2, 0)) << "source (0, 2)";
    EXPECT_EQ(screen.pixel(6, 3), qRgb(7, 3, 3)) << "source (3, 3)";
    EXPECT_EQ(screen.pixel(3, 4), qRgb(255, 255, 255)) << "source row 4 does not exist";
}

TEST(DibTest, CopyTransparentSkipsOnlyTheColourKey)
{
    struct Case {
        int nBitCount;
        std::vector<std::uint8_t> source;  // one pixel
        bool bCopied;
    };
    // Only the exact bytes FF 00 FF count as the key, and on 32 bits only with a zero fourth byte.
    // An 8-bit pixel is never taken for the key.
    const std::vector<Case> cases = {
        {24, {0xFF, 0x00, 0xFF}, false},
        {24, {0xFE, 0x00, 0xFF}, true},
        {24, {0xFF, 0x01, 0xFF}, true},
        {24, {0x01, 0x02, 0x03}, true},
        {32, {0xFF, 0x00, 0xFF, 0x00}, false},
        {32, {0xFF, 0x00, 0xFF, 0x01}, true},
        {8, {0xFF}, true},
    };
    for (const Case& c : cases) {
        CDib source, dest;
        MakeImage(source, 1, 1, c.nBitCount);
        MakeImage(dest, 1, 1, c.nBitCount);
        std::memcpy(source.GetPixelAddress(0, 0), c.source.data(), c.source.size());
        // The destination is filled with 0x55 first, so that a skipped pixel can be told apart
        // from a copied one.
        std::memset(dest.GetPixelAddress(0, 0), 0x55, c.source.size());
        EXPECT_EQ(source.CopyTransparent(dest, QPoint(0, 0), QPoint(0, 0), QSize(1, 1)), 1);
        const std::vector<std::uint8_t> after(dest.GetPixelAddress(0, 0),
                                              dest.GetPixelAddress(0, 0) + c.source.size());
        EXPECT_EQ(after, c.bCopied ? c.source : std::vector<std::uint8_t>(c.source.size(), 0x55))
            << c.nBitCount << " bit, first byte " << int(c.source[0]);
    }
}

TEST(DibTest, CopyShadowHalvesUnderOpaquePixelsOnly)
{
    CDib source, dest;
    MakeImage(source, 2, 1);
    MakeImage(dest, 2, 1);
    SetPixel(source, 0, 0, {1, 2, 3});
    SetPixel(source, 1, 0, MAGENTA);
    SetPixel(dest, 0, 0, {51, 100, 200});
    SetPixel(dest, 1, 0, {51, 100, 200});
    // Under the opaque pixel each destination byte is halved and rounded down: 51, 100, 200 become
    // 25, 50, 100. Under the key the destination keeps its bytes.
    EXPECT_EQ(source.CopyShadow(dest, QPoint(0, 0), QPoint(0, 0), QSize(2, 1)), 1);
    EXPECT_EQ(GetPixel(dest, 0, 0), (Bgr{25, 50, 100}));
    EXPECT_EQ(GetPixel(dest, 1, 0), (Bgr{51, 100, 200}));
}

TEST(DibTest, CopiesBetweenDifferentBitCountsDoNothing)
{
    CDib source, dest;
    MakeImage(source, 2, 2, 32);
    MakeImage(dest, 2, 2, 24);
    FillPattern(dest, 9);
    EXPECT_EQ(source.CopyTransparent(dest, QPoint(0, 0), QPoint(0, 0), QSize(2, 2)), 0);
    EXPECT_EQ(source.CopyShadow(dest, QPoint(0, 0), QPoint(0, 0), QSize(2, 2)), 0);
    // With differing bit counts, pixel (1, 1) still holds its pattern {1, 1, 9}.
    EXPECT_EQ(GetPixel(dest, 1, 1), (Bgr{1, 1, 9}));
}

// A rectangle reaching past any edge of either image copies only what lies inside both; nothing
// outside is read or written (the address sanitizer build watches the buffers).
TEST(DibTest, CopiesAreCutAtEveryEdgeOfBothImages)
{
    struct Case {
        QPoint dest, src;
        QSize size;
    };
    const std::vector<Case> cases = {
        {{-2, -1}, {0, 0}, {4, 4}},  {{3, 2}, {0, 0}, {4, 4}},   {{0, 0}, {-1, -2}, {4, 4}},
        {{0, 0}, {4, 3}, {3, 3}},    {{-1, 5}, {1, 0}, {9, 9}},  {{1, 1}, {-3, -3}, {12, 12}},
        {{0, 0}, {0, 0}, {0, 4}},    {{6, 0}, {0, 0}, {2, 2}},
    };
    for (const Case& c : cases) {
        for (const bool bShadow : {false, true}) {
            CDib source, dest;
            MakeImage(source, 5, 4);
            MakeImage(dest, 6, 6);
            FillPattern(source, 1);
            FillPattern(dest, 200);
            const int nResult = bShadow ? source.CopyShadow(dest, c.dest, c.src, c.size)
                                        : source.CopyTransparent(dest, c.dest, c.src, c.size);
            EXPECT_EQ(nResult, 1);
            for (int y = 0; y < 6; y++) {
                for (int x = 0; x < 6; x++) {
                    // The source pixel for destination (x, y). For the case {(-1, 5), (1, 0), 9 ×
                    // 9}, only row 5 lies in the rectangle, sy is 0 and sx is x + 2, so x 0 to 2
                    // are copied and the rest keep their pattern. The source's red byte is 1,
                    // never the key, so every covered pixel is copied.
                    const int sx = x - c.dest.x() + c.src.x(), sy = y - c.dest.y() + c.src.y();
                    const bool bInRect = x >= c.dest.x() && y >= c.dest.y() && x < c.dest.x() + c.size.width() &&
                                         y < c.dest.y() + c.size.height();
                    const bool bCovered = bInRect && sx >= 0 && sy >= 0 && sx < 5 && sy < 4;
                    const Bgr before{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 200};
                    Bgr expected = before;
                    if (bCovered && bShadow)
                        expected = {static_cast<std::uint8_t>(x / 2), static_cast<std::uint8_t>(y / 2), 100};
                    else if (bCovered)
                        expected = {static_cast<std::uint8_t>(sx), static_cast<std::uint8_t>(sy), 1};
                    EXPECT_EQ(GetPixel(dest, x, y), expected)
                        << (bShadow ? "shadow" : "copy") << " to (" << c.dest.x() << "," << c.dest.y() << ") from ("
                        << c.src.x() << "," << c.src.y() << ") at " << x << "," << y;
                }
            }
        }
    }
}

// A PNG with an alpha channel becomes 24 bits holding the colours stored under any alpha.
TEST(DibTest, LoadsAPngWithAlphaAsTwentyFourBitsOfItsStoredColours)
{
    CTempDir dir;
    QImage png(3, 2, QImage::Format_ARGB32);
    // Qt's ARGB32 is not premultiplied, so the colour under alpha 0 is stored as given, and the
    // loaded image must keep it.
    png.setPixel(0, 0, qRgba(10, 20, 30, 0));
    png.setPixel(1, 0, qRgba(40, 50, 60, 128));
    png.setPixel(2, 0, qRgba(255, 0, 255, 255));
    png.setPixel(0, 1, qRgba(1, 2, 3, 255));
    png.setPixel(1, 1, qRgba(4, 5, 6, 255));
    png.setPixel(2, 1, qRgba(7, 8, 9, 255));
    ASSERT_TRUE(png.save(QString::fromStdString(dir.Path("透過.png"))));

    CDib dib;
    ASSERT_EQ(dib.LoadFile(dir.Path("透過.png")), 1);
    EXPECT_EQ(dib.GetBitCount(), 24);
    EXPECT_EQ(dib.GetWidth(), 3);
    EXPECT_EQ(dib.GetHeight(), 2);
    // GetPixel counts y from the top of the picture, so qRgba(10, 20, 30, 0) comes back as blue
    // 30, green 20, red 10.
    EXPECT_EQ(GetPixel(dib, 0, 0), (Bgr{30, 20, 10}));
    EXPECT_EQ(GetPixel(dib, 1, 0), (Bgr{60, 50, 40}));
    EXPECT_EQ(GetPixel(dib, 2, 0), MAGENTA);
    EXPECT_EQ(GetPixel(dib, 2, 1), (Bgr{9, 8, 7}));
}

TEST(DibTest, AFileThatCannotBeReadIsLoggedAndKeepsTheImage)
{
    LogCapture log;
    CTempDir dir;
    CDib dib;
    MakeImage(dib, 2, 2);
    FillPattern(dib, 3);
    dir.Write("broken.png", "not an image");
    // A missing file and a file without image data both return 0. The 2 × 2 image and its pattern
    // are kept, and each failure logs the same line once, in colour 0x000080.
    for (const std::string& path : {dir.Path("missing.jpg"), dir.Path("broken.png")})
        EXPECT_EQ(dib.LoadFile(path), 0) << path;
    EXPECT_EQ(dib.GetWidth(), 2);
    EXPECT_EQ(GetPixel(dib, 1, 1), (Bgr{1, 1, 3}));
    const std::string line = "[ERR] GDI+ Bitmap::FromFile\r\n";
    EXPECT_EQ(log.Log().GetText(), line + line);
    for (const OutputRun& run : log.Log().GetRuns())
        EXPECT_EQ(run.colour, 0x000080u);
}
