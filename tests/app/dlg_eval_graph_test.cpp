// The evaluation graph: its axis range and coordinates, the pixels it paints, what a new point repaints,
// and the placement it saves while shown.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

#include "../platform/temp_dir.h"
#include "app/dlg_eval_graph.h"
#include "shared/setting.h"

namespace {

// A graph of its own with the settings in a temporary INI file.
class DlgEvalGraphTest : public ::testing::Test {
protected:
    DlgEvalGraphTest()
    {
        m_dir.Write("Tavrine.ini", "[SETTING]\nEVAL_GRAPH_DISP=NO\n");
        m_pSetting = std::make_unique<CSetting>(m_dir.Path("Tavrine.ini"));
        g_pSetting = m_pSetting.get();
        m_pGraph = std::make_unique<CDlgEvalGraph>();
    }
    ~DlgEvalGraphTest() override
    {
        m_pGraph.reset();
        g_pSetting = nullptr;
    }

    // Shown at a known client size, every pending event handled.
    void ShowAt(int nWidth, int nHeight)
    {
        m_pGraph->ShowGraph();
        QCoreApplication::processEvents();
        const QSize frame = m_pGraph->frameGeometry().size() - m_pGraph->size();
        m_pGraph->ResizeGraph(nWidth + frame.width(), nHeight + frame.height());
        QCoreApplication::processEvents();
        ASSERT_EQ(m_pGraph->m_nWidth, nWidth);
        ASSERT_EQ(m_pGraph->m_nHeight, nHeight);
    }

    QImage Grab() const { return m_pGraph->grab().toImage(); }

    CTempDir m_dir;
    std::unique_ptr<CSetting> m_pSetting;
    std::unique_ptr<CDlgEvalGraph> m_pGraph;
};

// Collects the regions of the paint events a widget receives.
class CPaintRecorder : public QObject {
public:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent*>(pEvent)->region();
        return QObject::eventFilter(pObject, pEvent);
    }
    QRegion m_region;
};

// Where the text, black in the graph's font, has solid ink when its cell starts at (0, 0).
std::vector<QPoint> InkOf(const QString& text)
{
    QImage image(120, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(0, painter.fontMetrics().ascent(), text);
    painter.end();
    std::vector<QPoint> ink;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            if (qRed(image.pixel(x, y)) < 64)
                ink.emplace_back(x, y);
        }
    }
    return ink;
}

// How many of the ink points, moved to the origin, are not dark in the image.
int MissingInk(const QImage& image, const std::vector<QPoint>& ink, QPoint origin)
{
    int nMissing = 0;
    for (const QPoint& p : ink) {
        if (qRed(image.pixel(origin + p)) >= 160)
            nMissing++;
    }
    return nMissing;
}

const QColor kBackground(240, 240, 255);
const QColor kOddDot(40, 40, 160);
const QColor kEvenDot(160, 40, 40);

}  // namespace

TEST_F(DlgEvalGraphTest, RangeGrowsInFiftiesPastOneHundredFifty)
{
    struct Row {
        int m_nCount;
        int m_nRange;
    };
    const Row kRows[] = {{0, 150}, {149, 150}, {150, 150}, {151, 200}, {199, 200}, {200, 250}, {KIFU_MAX, 3050}};
    const std::vector<int> values(KIFU_MAX, 100);
    for (const Row& row : kRows) {
        m_pGraph->SetData(values.data(), row.m_nCount);
        EXPECT_EQ(m_pGraph->m_nCount, row.m_nCount);
        EXPECT_EQ(m_pGraph->m_nRange, row.m_nRange) << row.m_nCount;
        EXPECT_FALSE(m_pGraph->UpdateRange()) << row.m_nCount;
    }
    // A point's index sets the count: values stored beyond it drop out.
    m_pGraph->AddPoint(50, 40);
    EXPECT_EQ(m_pGraph->m_nCount, 41);
    EXPECT_EQ(m_pGraph->m_nRange, 150);
    // An index past the record's arrays is ignored.
    m_pGraph->AddPoint(50, KIFU_MAX);
    m_pGraph->AddPoint(50, -1);
    EXPECT_EQ(m_pGraph->m_nCount, 41);
}

TEST_F(DlgEvalGraphTest, CoordinatesSpanTheClientAreaWithMargins)
{
    m_pGraph->m_nWidth = 432;
    m_pGraph->m_nHeight = 224;
    m_pGraph->m_nRange = 150;
    struct Row {
        int m_nIndex, m_nX;
    };
    for (const Row& row : {Row{0, 16}, Row{75, 216}, Row{150, 416}, Row{1, 18}})
        EXPECT_EQ(m_pGraph->GetX(row.m_nIndex), row.m_nX) << row.m_nIndex;
    struct YRow {
        int m_nValue, m_nY;
    };
    for (const YRow& row : {YRow{5000, 12}, YRow{-5000, 212}, YRow{0, 112}, YRow{-49, 112}, YRow{-50, 113},
                            YRow{1000, 92}})
        EXPECT_EQ(m_pGraph->GetY(row.m_nValue), row.m_nY) << row.m_nValue;
}

TEST_F(DlgEvalGraphTest, ShownGraphPaintsTheDotsOverTheBackground)
{
    ShowAt(432, 224);
    // Index 0 is never drawn, index 3's 0 leaves a gap, 12,000 and -7,000 stay on the scale.
    const int values[] = {3500, 1500, -2500, 0, 12000, -7000};
    m_pGraph->SetData(values, 6);
    const QImage image = Grab();
    ASSERT_EQ(image.size(), QSize(432, 224));
    const auto at = [&](int x, int y) { return image.pixelColor(x, y); };
    const CDlgEvalGraph& g = *m_pGraph;

    EXPECT_EQ(at(426, 5), kBackground);
    EXPECT_EQ(at(g.GetX(1), g.GetY(1500)), kOddDot);
    EXPECT_EQ(at(g.GetX(2), g.GetY(-2500)), kEvenDot);
    EXPECT_EQ(at(g.GetX(4), g.GetY(5000)), kEvenDot);
    EXPECT_EQ(at(g.GetX(5), g.GetY(-5000)), kOddDot);
    EXPECT_EQ(at(g.GetX(3), g.GetY(0) - 2), kBackground);
    EXPECT_EQ(at(g.GetX(0) + 2, g.GetY(3500)), kBackground);
    EXPECT_EQ(at(g.GetX(0) - 2, g.GetY(3500)), kBackground);
    // The axes are black.
    EXPECT_EQ(at(16, g.GetY(-2500)), QColor(Qt::black));
    EXPECT_EQ(at(g.GetX(100) + 1, 112), QColor(Qt::black));
}

TEST_F(DlgEvalGraphTest, NewPointRepaintsItsDotUnlessTheRangeChanges)
{
    ShowAt(432, 224);
    const std::vector<int> values(149, 300);
    m_pGraph->SetData(values.data(), 149);
    QCoreApplication::processEvents();
    CPaintRecorder recorder;
    m_pGraph->installEventFilter(&recorder);

    m_pGraph->AddPoint(-900, 149);
    QCoreApplication::processEvents();
    const QRect dotArea = recorder.m_region.boundingRect();
    EXPECT_TRUE(dotArea.contains(QPoint(m_pGraph->GetX(149), m_pGraph->GetY(-900))));
    EXPECT_LE(dotArea.width(), 12);
    EXPECT_LE(dotArea.height(), 12);
    EXPECT_EQ(Grab().pixelColor(m_pGraph->GetX(149), m_pGraph->GetY(-900)), kOddDot);

    // The 151st value widens the axis to 200 moves: everything moves and is repainted.
    recorder.m_region = QRegion();
    m_pGraph->AddPoint(-900, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pGraph->m_nRange, 200);
    EXPECT_EQ(recorder.m_region.boundingRect(), m_pGraph->rect());
    m_pGraph->removeEventFilter(&recorder);
}

TEST_F(DlgEvalGraphTest, PlacementIsSavedOnlyWhileShown)
{
    const std::string before = m_dir.Read("Tavrine.ini");
    m_pGraph->MoveGraph(100, 120);
    m_pGraph->ResizeGraph(320, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_dir.Read("Tavrine.ini"), before);

    // The outer size given is the outer size saved.
    m_pGraph->ShowGraph();
    m_pGraph->ResizeGraph(330, 210);
    m_pGraph->MoveGraph(140, 160);
    QCoreApplication::processEvents();
    CSetting saved(m_dir.Path("Tavrine.ini"));
    EXPECT_EQ(saved.m_nEvalGraphPosX, 140);
    EXPECT_EQ(saved.m_nEvalGraphPosY, 160);
    EXPECT_EQ(saved.m_nEvalGraphPosW, 330);
    EXPECT_EQ(saved.m_nEvalGraphPosH, 210);
    EXPECT_EQ(m_pGraph->frameGeometry(), QRect(140, 160, 330, 210));
    EXPECT_EQ(saved.m_bEvalGraphDisp, 0);
}

TEST_F(DlgEvalGraphTest, CloseBoxHidesAndKeysLeaveTheWindowAlone)
{
    ShowAt(320, 200);
    for (int nKey : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
        QCoreApplication::sendEvent(m_pGraph.get(), &press);
        EXPECT_TRUE(m_pGraph->isVisible()) << nKey;
        EXPECT_EQ(m_pGraph->m_bShown, 1) << nKey;
    }
    const std::string before = m_dir.Read("Tavrine.ini");
    m_pGraph->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_pGraph->isVisible());
    EXPECT_EQ(m_pGraph->m_bShown, 0);
    EXPECT_EQ(m_dir.Read("Tavrine.ini"), before);
    EXPECT_EQ(g_pSetting->m_bEvalGraphDisp, 0);
}

TEST_F(DlgEvalGraphTest, HandicapRenamesTheHalves)
{
    ShowAt(432, 224);
    struct Row {
        int m_bHandicap;
        const char* m_szUpper;
        const char* m_szLower;
        const char* m_szOtherUpper;
    };
    const Row kRows[] = {{0, "先手有利", "後手有利", "下手有利"}, {1, "下手有利", "上手有利", "先手有利"}};
    const QPoint upper(20, m_pGraph->GetY(5000));
    const QPoint lower(20, m_pGraph->GetY(-5000) - 14);
    for (const Row& row : kRows) {
        m_pGraph->m_bHandicap = row.m_bHandicap;
        const QImage image = Grab();
        EXPECT_EQ(MissingInk(image, InkOf(QString::fromUtf8(row.m_szUpper)), upper), 0) << row.m_szUpper;
        EXPECT_EQ(MissingInk(image, InkOf(QString::fromUtf8(row.m_szLower)), lower), 0) << row.m_szLower;
        EXPECT_GT(MissingInk(image, InkOf(QString::fromUtf8(row.m_szOtherUpper)), upper), 5) << row.m_szOtherUpper;
    }
}

// At start-up the saved place comes back kept in the available area; at the first start, with nothing
// saved, the graph goes to the area's lower right corner, off the main window's title bar and menus.
TEST(EvalGraphStartPlaceTest, SavedPlaceOrTheLowerRightCorner)
{
    struct Case {
        const char* pName;
        QRect saved;
        bool bPlaceSaved;
        QRect area;
        QRect expected;
    };
    const Case cases[] = {
        {"first start on 1366 x 768", QRect(0, 0, 300, 100), false, QRect(0, 0, 1366, 768), QRect(1066, 668, 300, 100)},
        {"first start below a panel", QRect(0, 0, 300, 100), false, QRect(0, 30, 1024, 570), QRect(724, 500, 300, 100)},
        {"saved place and outer size", QRect(40, 30, 360, 150), true, QRect(0, 0, 1366, 768), QRect(40, 30, 360, 150)},
        {"saved above a panel: the title bar below it", QRect(40, 0, 360, 150), true, QRect(0, 30, 1366, 738),
         QRect(40, 30, 360, 150)},
        {"saved on a larger screen: pulled in", QRect(1700, 900, 360, 150), true, QRect(0, 0, 1366, 768),
         QRect(1006, 618, 360, 150)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcEvalGraphStartRect(c.saved, c.bPlaceSaved, c.area), c.expected) << c.pName;
    // The area's corner on the main window (a main window as large as the screen): in the spare part's
    // lower right corner, clear of the board, the comment box and the status bar; beside a main window
    // that leaves the corner free, the corner still.
    const QRect spare(600, 90, 420, 390);
    EXPECT_EQ(CalcEvalGraphStartRect(QRect(0, 0, 300, 100), false, QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 600), spare),
              QRect(720, 380, 300, 100));
    EXPECT_EQ(CalcEvalGraphStartRect(QRect(0, 0, 300, 100), false, QRect(0, 0, 1366, 768), QRect(0, 0, 1032, 768), spare),
              QRect(1066, 668, 300, 100));
    EXPECT_EQ(CalcEvalGraphStartRect(QRect(40, 30, 360, 150), true, QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 600), spare),
              QRect(40, 30, 360, 150))
        << "a saved place stays the person's";
}
