/*
 * Tests for the main window. The first half checks pure layout helpers against tables of screen
 * areas and DPI values: the rounding of MulDiv, the main frame's rectangle, the output window
 * beside it, and framed rectangles kept inside the available area. The second half builds
 * CMainFrame and checks its toolbar, icon loading, board view layout and web-page menu commands.
 * These need the QApplication that the global test environment creates before the first test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

#include "app/about_dlg.h"
#include "app/main_frame.h"
#include "app/window_placement.h"
#include "app/product.h"

// Each case is n * numerator / denominator rounded to the nearest integer: 64*120/96 is exactly
// 80, 1*3/2 = 1.5 goes up to 2, -1*3/2 = -1.5 goes down to -2, and 5*1/3 ≈ 1.67 gives 2.
TEST(MulDivTest, RoundsHalfAwayFromZero)
{
    struct Case {
        int n, nNumerator, nDenominator, nExpected;
    };
    const Case cases[] = {
        {300, 96, 96, 300}, {300, 144, 96, 450}, {64, 120, 96, 80}, {1, 3, 2, 2}, {-1, 3, 2, -2}, {5, 1, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.n, c.nNumerator, c.nDenominator), c.nExpected) << c.n << "*" << c.nNumerator << "/" << c.nDenominator;
}

// The outer rectangle: the title bar and the bottom edge inside the available area, which may start
// below a panel.
TEST(CalcMainFrameRectTest, SizesFromDpiAndKeepsTheFrameOnTheScreen)
{
    struct Case {
        const char* pName;
        int nDpi;
        QRect area;
        int nPosX, nPosY;
        QRect expected;
    };
    // Pulled back: x 900 + 1032 passes 1600, so x becomes 1600 - 1032 = 568, and y 500 + 780
    // passes 1000, so y becomes 220. The small screen cuts the size to the area's 1000 x 700 and
    // puts it at the area's origin. A panel moves the origin and shortens the height to the area's
    // 736.
    const Case cases[] = {
        {"96 DPI", 96, QRect(0, 0, 1600, 1000), 10, 20, QRect(10, 20, 1032, 780)},
        {"144 DPI", 144, QRect(0, 0, 1600, 1000), 0, 0, QRect(0, 0, 1182, 812)},
        {"small screen takes the whole area", 96, QRect(0, 0, 1000, 700), 40, 40, QRect(0, 0, 1000, 700)},
        {"1366 x 768: as high as the screen, frame included", 96, QRect(0, 0, 1366, 768), 0, 0, QRect(0, 0, 1032, 768)},
        {"negative position", 96, QRect(0, 0, 1600, 1000), -50, -7, QRect(0, 0, 1032, 780)},
        {"pulled back onto the screen", 96, QRect(0, 0, 1600, 1000), 900, 500, QRect(568, 220, 1032, 780)},
        {"below a panel at the top", 96, QRect(0, 32, 1366, 736), 0, 0, QRect(0, 32, 1032, 736)},
        {"right of a panel at the left", 96, QRect(48, 0, 1552, 1000), 0, 100, QRect(48, 100, 1032, 780)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcMainFrameRect(c.nDpi, c.nDpi, c.area, c.nPosX, c.nPosY), c.expected) << c.pName;
}

TEST(CalcOutputWindowRectTest, RightOfTheMainWindowAtLeast200Wide)
{
    struct Case {
        const char* pName;
        QRect area;
        QRect mainRect;
        QRect expected;
    };
    // The output window is 8 pixels short of the width and height left over: 1600 - 1032 - 560 = 8
    // and 1000 - 8 = 992. With 1920 - 1800 = 120 left, which is under 200, it keeps the 200 width
    // and overlaps the main window, ending 8 before the right edge at 1712.
    const Case cases[] = {
        {"fills the rest of the width", QRect(0, 0, 1600, 1000), QRect(0, 0, 1032, 780), QRect(1032, 0, 560, 992)},
        {"main window moved: pushed back left, shorter by its top", QRect(0, 0, 1600, 1000), QRect(300, 100, 1032, 780),
         QRect(1032, 0, 560, 892)},
        {"beside a 1,200-wide window", QRect(0, 0, 1920, 1200), QRect(0, 0, 1200, 900), QRect(1200, 0, 712, 1192)},
        {"beside a 1,800-wide window: 200 at the right edge", QRect(0, 0, 1920, 1200), QRect(0, 0, 1800, 900),
         QRect(1712, 0, 200, 1192)},
        {"below a panel: the title bar under it", QRect(0, 32, 1366, 736), QRect(0, 32, 1032, 736),
         QRect(1032, 32, 326, 728)},
        {"main window reaching above the area: no taller than the area allows", QRect(0, 0, 1366, 768),
         QRect(0, -40, 1032, 768), QRect(1032, 0, 326, 760)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcOutputWindowRect(c.area, c.mainRect), c.expected) << c.pName;
    // Without 200 beside the main window, over the record list where one is given, whole.
    const QRect spare(600, 90, 420, 390);
    // With no room beside the main window, the spare rectangle comes back exactly as given.
    EXPECT_EQ(CalcOutputWindowRect(QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 600), spare), spare);
    EXPECT_EQ(CalcOutputWindowRect(QRect(0, 0, 1920, 1200), QRect(0, 0, 1800, 900), spare), spare);
    // 1366 - 1032 = 334 leaves room for 200, so the window goes beside the main window even though
    // a spare rectangle is offered.
    EXPECT_EQ(CalcOutputWindowRect(QRect(0, 0, 1366, 768), QRect(0, 0, 1032, 768), spare), QRect(1032, 0, 326, 760))
        << "room beside: the spare part stays uncovered";
}

// The inside of a framed window, and an outer rectangle kept in the available area: cut to its size,
// then moved so that the title bar, the bottom edge and both sides are inside.
TEST(WindowPlacementTest, InnerRectAndKeepInArea)
{
    // The frame margins are left 1, top 20, right 1 and bottom 5. The inner rectangle shrinks by 2
    // in width and 25 in height: 300 - 2 = 298 and 100 - 25 = 75.
    const QMargins frame(1, 20, 1, 5);
    EXPECT_EQ(InnerRect(QRect(1066, 668, 300, 100), frame), QRect(1067, 688, 298, 75));
    // 10 - 25 would be negative, so the height is held at 1. The width is 10 - 2 = 8.
    EXPECT_EQ(InnerRect(QRect(0, 0, 10, 10), frame), QRect(1, 20, 8, 1)) << "never less than a pixel";
    EXPECT_EQ(InnerRect(QRect(5, 6, 300, 100), QMargins()), QRect(5, 6, 300, 100)) << "no window manager";

    struct Case {
        const char* pName;
        QRect outer;
        QRect expected;
    };
    // The area starts at y 28, as below a top panel, and ends at 28 + 740 = 768.
    const QRect area(0, 28, 1366, 740);
    // Bottom edge: 700 + 100 = 800 passes 768, so y becomes 668. Right edge: 1200 + 300 passes
    // 1366, so x becomes 1066. A rectangle 1000 high is first cut to 740, then placed at the
    // area's top.
    const Case cases[] = {
        {"inside stays", QRect(100, 100, 300, 100), QRect(100, 100, 300, 100)},
        {"title bar above the area", QRect(100, 0, 300, 100), QRect(100, 28, 300, 100)},
        {"bottom edge below the area", QRect(100, 700, 300, 100), QRect(100, 668, 300, 100)},
        {"past the right edge", QRect(1200, 100, 300, 100), QRect(1066, 100, 300, 100)},
        {"left of the screen", QRect(-50, 100, 300, 100), QRect(0, 100, 300, 100)},
        {"taller than the area", QRect(0, 0, 300, 1000), QRect(0, 28, 300, 740)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepInArea(c.outer, area), c.expected) << c.pName;
}

// The toolbar: the buttons in their order with the separator after "停止", each with its command id,
// a picture and a tool tip, disabled until a handler is connected; docked at the top, free to move.
TEST(MainFrameTest, ToolbarButtonsInOrder)
{
    CMainFrame frame;
    const QToolBar* pToolBar = frame.GetToolBar();
    ASSERT_NE(pToolBar, nullptr);
    struct Button {
        int nId;
        const char* pText;
    };
    // An id of 0 marks the place where a separator is expected instead of a button.
    const Button expected[] = {
        {ID_RESUME, "再開"},      {ID_STOP, "停止"},         {0, nullptr},
        {ID_GO_FIRST, "初めに戻る"}, {ID_BACK_10, "十手戻る"},    {ID_BACK_1, "一手戻る"},
        {ID_FORWARD_1, "一手進む"}, {ID_FORWARD_10, "十手進む"}, {ID_GO_LAST, "最後に進む"},
    };
    const QList<QAction*> actions = pToolBar->actions();
    // The count includes the separator.
    ASSERT_EQ(actions.size(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < actions.size(); i++) {
        const Button& button = expected[i];
        if (button.nId == 0) {
            EXPECT_TRUE(actions[i]->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(actions[i]->text(), QString::fromUtf8(button.pText)) << i;
        EXPECT_EQ(actions[i]->toolTip(), QString::fromUtf8(button.pText)) << i;
        EXPECT_FALSE(actions[i]->icon().isNull()) << i;
        EXPECT_FALSE(actions[i]->isEnabled()) << i;
        // Each command id maps back to the same action object that sits in the toolbar.
        EXPECT_EQ(frame.GetToolbarAction(button.nId), actions[i]) << i;
    }
    // An id with no button in the table gives no action.
    EXPECT_EQ(frame.GetToolbarAction(32777), nullptr);
    // toolBarArea takes a non-const pointer, so the const pointer is cast.
    EXPECT_EQ(frame.toolBarArea(const_cast<QToolBar*>(pToolBar)), Qt::TopToolBarArea);
    EXPECT_TRUE(pToolBar->isMovable());
    EXPECT_TRUE(pToolBar->isFloatable());
    EXPECT_EQ(pToolBar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_EQ(pToolBar->iconSize(), QSize(16, 15));
}

// A picture file gives the icon; a missing or unreadable one gives the style's icon.
TEST(MainFrameTest, IconFromTheFileOrTheStyle)
{
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array and not a string
    // literal.
    char pattern[] = "/tmp/tavrine_icon_XXXXXX";
    const std::string dir = std::string(mkdtemp(pattern)) + "/";
    QImage picture(16, 15, QImage::Format_RGB32);
    picture.fill(QColor(12, 200, 34));
    ASSERT_TRUE(picture.save(QString::fromStdString(dir + "green.png")));
    // The broken file exists but does not hold an image, so loading fails differently from the
    // missing file.
    std::FILE* pBroken = std::fopen((dir + "broken.png").c_str(), "w");
    std::fputs("not a picture", pBroken);
    std::fclose(pBroken);

    const QIcon fromFile = LoadIconOr(dir + "green.png", QStyle::SP_MediaPlay);
    // The centre pixel of the loaded icon must keep the fill colour, which shows the file's
    // picture was used.
    EXPECT_EQ(fromFile.pixmap(16, 15).toImage().pixelColor(8, 7), QColor(12, 200, 34));
    const QImage standard = QApplication::style()->standardIcon(QStyle::SP_MediaPlay).pixmap(16, 15).toImage();
    for (const char* pName : {"missing.png", "broken.png"})
        EXPECT_EQ(LoadIconOr(dir + pName, QStyle::SP_MediaPlay).pixmap(16, 15).toImage(), standard) << pName;
    std::filesystem::remove_all(dir);
}

// The board view goes below the warning banner and takes the height left; a second view replaces it.
TEST(MainFrameTest, BoardViewBelowTheBanner)
{
    CMainFrame frame;
    // The banner gets its text before the view is placed, so the view must lay out below a banner
    // that is already showing.
    frame.ShowWarnings({QStringLiteral("データがありません")});
    frame.show();
    QWidget* pView = new QWidget;
    frame.SetBoardView(pView);
    // processEvents lets the pending layout run before the geometry is read.
    QCoreApplication::processEvents();
    const QLabel* pBanner = frame.GetWarningBanner();
    const QWidget* pCentral = frame.centralWidget();
    EXPECT_EQ(pView->parentWidget(), pCentral);
    // The view starts on the pixel row right after the banner's bottom and reaches the last row of
    // the central widget.
    EXPECT_EQ(pView->geometry().top(), pBanner->geometry().bottom() + 1);
    EXPECT_EQ(pView->geometry().bottom(), pCentral->height() - 1);
    EXPECT_EQ(pView->width(), pCentral->width());

    // A QPointer turns null when its widget is deleted, so this checks that replacing the view
    // deletes the first one.
    QPointer<QWidget> pFirst(pView);
    QWidget* pSecond = new QWidget;
    frame.SetBoardView(pSecond);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pFirst.isNull());
    EXPECT_EQ(frame.GetBoardView(), pSecond);
    EXPECT_EQ(pSecond->geometry().bottom(), pCentral->height() - 1);
}

namespace {

// Takes the addresses the program opens in place of the browser.
class CUrlCatcher : public QObject {
    Q_OBJECT
public:
    // While the catcher exists, QDesktopServices sends https addresses to Open instead of a
    // browser. The destructor removes the handler so that later code opens addresses normally.
    CUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open"); }
    ~CUrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    // Addresses are collected in the order they were opened.
    QList<QUrl> m_urls;

public slots:
    void Open(const QUrl& url) { m_urls << url; }
};

}  // namespace

// The "Tavrine" menu: the About command, then the two web-page commands, which open the product's
// fixed addresses; the About box's "Go" opens the address it shows.
TEST(MainFrameTest, WebPageCommandsOpenTheProductAddresses)
{
    // The catcher is built before the frame, so the handler is in place before any action can
    // fire.
    CUrlCatcher catcher;
    CMainFrame frame;
    const QList<QAction*> menus = frame.menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.last()->text(), QStringLiteral("Tavrine"));
    const QList<QAction*> items = menus.last()->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("バージョン情報(&A)..."));
    EXPECT_EQ(items[1], frame.GetWebPageAction(ID_HOME_PAGE));
    EXPECT_EQ(items[1]->text(), QStringLiteral("LUMIVALE ホームページへ"));
    EXPECT_EQ(items[2], frame.GetWebPageAction(ID_PRODUCT_PAGE));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Tavrine最新版のページへ"));

    // The two menu triggers and then the Go click fix the order of the expected list.
    items[1]->trigger();
    items[2]->trigger();
    CAboutDlg about;
    about.m_strAddress = QString::fromUtf8(TAVRINE_HOME_PAGE);
    about.GetGoButton()->click();
    const QList<QUrl> expected = {QUrl(QString::fromUtf8(TAVRINE_HOME_PAGE)), QUrl(QString::fromUtf8(TAVRINE_PRODUCT_PAGE)),
                                  QUrl(QString::fromUtf8(TAVRINE_HOME_PAGE))};
    EXPECT_EQ(catcher.m_urls, expected);
    // The two addresses must differ, or the order check could not tell the two commands apart.
    EXPECT_NE(QUrl(QString::fromUtf8(TAVRINE_HOME_PAGE)), QUrl(QString::fromUtf8(TAVRINE_PRODUCT_PAGE)));
}

#include "main_frame_test.moc"
