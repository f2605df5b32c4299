// The run-time pictures, sounds and desktop entry that the build draws into Data/ beside the programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>

#include "shared/utility.h"

namespace {

constexpr int CELL_W = 60;
constexpr int CELL_H = 64;
const QRgb KEY_MAGENTA = qRgb(255, 0, 255);

QImage LoadData(const std::string& strName)
{
    QImage image;
    image.load(QString::fromStdString(GetDataPath(strName)));
    return image;
}

std::string ReadBytes(const std::string& strName)
{
    std::ifstream in(GetDataPath(strName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsRedInk(QRgb c)
{
    return qRed(c) >= 140 && qGreen(c) < 90 && qBlue(c) < 90;
}

// One cell of a sheet, in sheet coordinates.
struct SCell {
    int nLeft;
    int nTop;
};
SCell CellOf(int n)
{
    return {CELL_W * (n % 8), CELL_H * (n / 8)};
}

bool IsPromotedCell(int n)
{
    const int nUpright = n % 16;
    return nUpright >= 9 && nUpright != 11;
}

}  // namespace

// The two sheets, by the font of their lettering.
struct SSheet {
    const char* pszFile;
    const char* pszFont;
};
void PrintTo(const SSheet& sheet, std::ostream* pOut)
{
    *pOut << sheet.pszFont;
}

class PieceSheetTest : public ::testing::TestWithParam<SSheet> {
protected:
    void SetUp() override
    {
        m_sheet = LoadData(GetParam().pszFile).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(m_sheet.isNull()) << GetParam().pszFont;
    }
    QRgb At(int x, int y) const { return m_sheet.pixel(x, y) | 0xFF000000u; }
    QImage m_sheet;
};

TEST_P(PieceSheetTest, EightByFourCellsOfSixtyBySixtyFour)
{
    EXPECT_EQ(m_sheet.width(), 480);
    EXPECT_EQ(m_sheet.height(), 256);
}

// Every pixel is exactly the transparent colour or clearly not it: a blend of magenta into a piece's
// edge would show as a pink fringe on the board.
TEST_P(PieceSheetTest, EdgesAreHard)
{
    int nNearMagenta = 0;
    for (int y = 0; y < m_sheet.height(); y++) {
        for (int x = 0; x < m_sheet.width(); x++) {
            const QRgb c = At(x, y);
            const int nDistance = (255 - qRed(c)) + qGreen(c) + (255 - qBlue(c));
            if (c != KEY_MAGENTA && nDistance < 200)
                nNearMagenta++;
        }
    }
    EXPECT_EQ(nNearMagenta, 0);
}

// Each cell holds one piece that keeps clear of the grid: the cell's outer columns are transparent,
// and an upright piece leaves the two lowest rows free because the board draws it two pixels down.
TEST_P(PieceSheetTest, EveryCellHoldsAPieceInsideItsSquare)
{
    for (int n = 0; n < 32; n++) {
        const SCell cell = CellOf(n);
        int nPiece = 0;
        for (int y = 0; y < CELL_H; y++) {
            for (int x = 0; x < CELL_W; x++) {
                if (At(cell.nLeft + x, cell.nTop + y) != KEY_MAGENTA)
                    nPiece++;
            }
        }
        EXPECT_GT(nPiece, CELL_W * CELL_H / 2) << "cell " << n;
        for (int y = 0; y < CELL_H; y++) {
            EXPECT_EQ(At(cell.nLeft, cell.nTop + y), KEY_MAGENTA) << "cell " << n << " row " << y;
            EXPECT_EQ(At(cell.nLeft + CELL_W - 1, cell.nTop + y), KEY_MAGENTA) << "cell " << n << " row " << y;
        }
        const bool bUpright = n < 16;
        for (int x = 0; x < CELL_W; x++) {
            const int yFree1 = bUpright ? CELL_H - 1 : 0;
            const int yFree2 = bUpright ? CELL_H - 2 : 1;
            EXPECT_EQ(At(cell.nLeft + x, cell.nTop + yFree1), KEY_MAGENTA) << "cell " << n << " column " << x;
            EXPECT_EQ(At(cell.nLeft + x, cell.nTop + yFree2), KEY_MAGENTA) << "cell " << n << " column " << x;
        }
    }
}

// Promoted pieces are lettered in red, all others (the kings and the gold in the promoted row among
// them) in black.
TEST_P(PieceSheetTest, OnlyPromotedPiecesHaveRedLettering)
{
    for (int n = 0; n < 32; n++) {
        const SCell cell = CellOf(n);
        int nRed = 0;
        for (int y = 0; y < CELL_H; y++) {
            for (int x = 0; x < CELL_W; x++)
                nRed += IsRedInk(At(cell.nLeft + x, cell.nTop + y)) ? 1 : 0;
        }
        if (IsPromotedCell(n)) {
            EXPECT_GT(nRed, 30) << "cell " << n;
        } else {
            EXPECT_EQ(nRed, 0) << "cell " << n;
        }
    }
}

// The lower two rows are the upper two turned half round, cell by cell.
TEST_P(PieceSheetTest, LowerRowsAreTheUpperRowsUpsideDown)
{
    int nDifferent = 0;
    for (int n = 0; n < 16; n++) {
        const SCell upright = CellOf(n);
        const SCell turned = CellOf(n + 16);
        for (int y = 0; y < CELL_H; y++) {
            for (int x = 0; x < CELL_W; x++) {
                if (At(upright.nLeft + x, upright.nTop + y) !=
                    At(turned.nLeft + CELL_W - 1 - x, turned.nTop + CELL_H - 1 - y))
                    nDifferent++;
            }
        }
    }
    EXPECT_EQ(nDifferent, 0);
}

INSTANTIATE_TEST_SUITE_P(BothSheets, PieceSheetTest,
                         ::testing::Values(SSheet{"Koma_一文字.png", "Gothic"}, SSheet{"駒_１文字.png", "Mincho"}),
                         [](const ::testing::TestParamInfo<SSheet>& info) { return std::string(info.param.pszFont); });

TEST(BoardImageTest, WoodWithTheGridAndStarPoints)
{
    const QImage board = LoadData("board.jpg").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(board.isNull());
    ASSERT_GE(board.width(), 541);
    ASSERT_GE(board.height(), 577);

    double dSum[3] = {0, 0, 0};
    for (int y = 0; y < board.height(); y++) {
        for (int x = 0; x < board.width(); x++) {
            const QRgb c = board.pixel(x, y);
            dSum[0] += qRed(c);
            dSum[1] += qGreen(c);
            dSum[2] += qBlue(c);
        }
    }
    const double dPixels = static_cast<double>(board.width()) * board.height();
    EXPECT_NEAR(dSum[0] / dPixels, 235, 8);
    EXPECT_NEAR(dSum[1] / dPixels, 196, 8);
    EXPECT_NEAR(dSum[2] / dPixels, 138, 8);

    auto isDark = [&](int x, int y) { return qGray(board.pixel(x, y)) < 90; };
    // Grid lines across the lower rows, with plain wood between them.
    for (int i = 0; i <= 9; i++) {
        EXPECT_TRUE(isDark(60 * i, 64 * 8 + 32)) << "line x = " << 60 * i;
        EXPECT_TRUE(isDark(60 * 4 + 30, 64 * i)) << "line y = " << 64 * i;
    }
    for (int i = 0; i < 9; i++)
        EXPECT_FALSE(isDark(60 * i + 30, 64 * 8 + 32)) << "square " << i;
    for (int x : {180, 360}) {
        for (int y : {192, 384}) {
            EXPECT_TRUE(isDark(x - 2, y)) << x << "," << y;
            EXPECT_TRUE(isDark(x + 2, y)) << x << "," << y;
        }
    }
}

// The top-left corner is also the background of the pieces-in-hand areas: plain wood, no lines.
TEST(BoardImageTest, HandAreaCornerIsPlainWood)
{
    const QImage board = LoadData("board.jpg");
    ASSERT_FALSE(board.isNull());
    int nDark = 0;
    for (int y = 0; y < 449; y++) {
        for (int x = 0; x < 76; x++)
            nDark += qGray(board.pixel(x, y)) < 150 ? 1 : 0;
    }
    EXPECT_EQ(nDark, 0);
}

namespace {

uint32_t Le(const std::string& bytes, std::size_t nOffset, int nSize)
{
    uint32_t n = 0;
    for (int i = nSize - 1; i >= 0; i--)
        n = (n << 8) | static_cast<unsigned char>(bytes[nOffset + i]);
    return n;
}

std::vector<int> Samples(const std::string& bytes)
{
    std::vector<int> samples;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<int16_t>(Le(bytes, i, 2)));
    return samples;
}

}  // namespace

// The three piece sounds: one click, 16-bit mono PCM at 22,050 samples a second, at three loudness levels.
TEST(PieceSoundTest, SameClickAtThreePeaks)
{
    struct Case {
        const char* pszFile;
        int nPeak;
    };
    const Case cases[] = {
        {"Sound/komaoto_160.wav", 8224},
        {"Sound/komaoto_161.wav", 16416},
        {"Sound/komaoto_159.wav", 32767},
    };
    const std::vector<int> loudest = Samples(ReadBytes("Sound/komaoto_159.wav"));
    for (const Case& c : cases) {
        const std::string bytes = ReadBytes(c.pszFile);
        ASSERT_EQ(bytes.size(), 398u) << c.pszFile;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(Le(bytes, 4, 4), 390u);
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(Le(bytes, 16, 4), 16u);      // format chunk size
        EXPECT_EQ(Le(bytes, 20, 2), 1u);       // PCM
        EXPECT_EQ(Le(bytes, 22, 2), 1u);       // mono
        EXPECT_EQ(Le(bytes, 24, 4), 22050u);   // samples a second
        EXPECT_EQ(Le(bytes, 28, 4), 44100u);   // bytes a second
        EXPECT_EQ(Le(bytes, 32, 2), 2u);       // block align
        EXPECT_EQ(Le(bytes, 34, 2), 16u);      // bits
        EXPECT_EQ(bytes.substr(36, 4), "data");
        EXPECT_EQ(Le(bytes, 40, 4), 354u);

        const std::vector<int> samples = Samples(bytes);
        ASSERT_EQ(samples.size(), loudest.size());
        int nPeak = 0;
        for (std::size_t i = 0; i < samples.size(); i++) {
            nPeak = std::max(nPeak, std::abs(samples[i]));
            const double dScaled = samples[i] * 32767.0 / c.nPeak;
            EXPECT_NEAR(dScaled, loudest[i], 32767.0 / c.nPeak) << c.pszFile << " sample " << i;
        }
        EXPECT_EQ(nPeak, c.nPeak) << c.pszFile;
    }
}

namespace {

// Visible pixels of a row in the left and the right half.
std::pair<int, int> VisibleHalves(const QImage& icon, int y)
{
    std::pair<int, int> halves(0, 0);
    for (int x = 0; x < icon.width(); x++) {
        if (qAlpha(icon.pixel(x, y)) >= 128)
            (x < icon.width() / 2 ? halves.first : halves.second)++;
    }
    return halves;
}

}  // namespace

// Toolbar buttons: 16 x 15 on a transparent background; the arrows point the way they go.
TEST(ToolbarIconTest, GlyphsOnTransparentBackground)
{
    struct Case {
        const char* pszName;
        int nPoints;  // -1 left, +1 right, 0 neither
    };
    const Case cases[] = {
        {"resume", +1}, {"stop", 0},     {"first", -1},     {"back10", -1},
        {"back1", -1},  {"forward1", +1}, {"forward10", +1}, {"last", +1},
    };
    for (const Case& c : cases) {
        const QImage icon = LoadData(std::string("Icons/") + c.pszName + ".png").convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(icon.isNull()) << c.pszName;
        EXPECT_EQ(icon.size(), QSize(16, 15)) << c.pszName;
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << c.pszName;
        EXPECT_EQ(qAlpha(icon.pixel(15, 14)), 0) << c.pszName;
        // A triangle is wider at its middle row than nearer its base's corners, on the side it points to.
        const auto middle = VisibleHalves(icon, 7);
        const auto upper = VisibleHalves(icon, 4);
        EXPECT_GT(middle.first + middle.second, 0) << c.pszName;
        const int nLeftGain = middle.first - upper.first;
        const int nRightGain = middle.second - upper.second;
        if (c.nPoints < 0) {
            EXPECT_GT(nLeftGain, nRightGain) << c.pszName;
        } else if (c.nPoints > 0) {
            EXPECT_GT(nRightGain, nLeftGain) << c.pszName;
        }
    }
    const QImage resume = LoadData("Icons/resume.png");
    const QImage stop = LoadData("Icons/stop.png");
    const QRgb green = resume.pixel(7, 7);
    const QRgb red = stop.pixel(7, 7);
    EXPECT_TRUE(qGreen(green) > 2 * qRed(green) && qGreen(green) > 2 * qBlue(green));
    EXPECT_TRUE(qRed(red) > 2 * qGreen(red) && qRed(red) > 2 * qBlue(red));
}

TEST(DesktopEntryTest, StartsTheBuiltProgramWithItsIcon)
{
    const QImage icon = LoadData("tavrine.png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(128, 128)), 255);

    const std::string text = ReadBytes("tavrine.desktop");
    for (const char* pszLine :
         {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Tavrine\n", "\nComment=", "\nComment[ja]=",
          "\nCategories=Game;BoardGame;\n", "\nTerminal=false\n"})
        EXPECT_NE(text.find(pszLine), std::string::npos) << pszLine;
    const std::string exec = "\nExec=" + GetExeDir() + "tavrine %f\n";
    EXPECT_NE(text.find(exec), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=" + GetDataPath("tavrine.png") + "\n"), std::string::npos) << text;
}
