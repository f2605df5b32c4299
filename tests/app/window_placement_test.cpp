#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDialog>

#include "app/window_placement.h"
#include "pump_events.h"

// A dialog centred over its owner, cut to the area, kept inside it.
TEST(CalcDialogRectTest, CentredOverTheOwnerAndInsideTheArea)
{
    struct Case {
        const char* pName;
        QSize size;
        QRect owner;
        QRect area;
        QRect expected;
    };
    const Case cases[] = {
        {"over the owner", QSize(400, 300), QRect(0, 0, 1000, 700), QRect(0, 0, 1366, 768), QRect(300, 200, 400, 300)},
        {"no owner: over the area", QSize(400, 300), QRect(), QRect(0, 0, 1366, 768), QRect(483, 234, 400, 300)},
        {"taller than a 1024 x 600 area: as tall as the area", QSize(506, 681), QRect(0, 0, 1024, 600),
         QRect(0, 0, 1024, 600), QRect(259, 0, 506, 600)},
        {"owner near the right edge: pulled in", QSize(400, 300), QRect(1200, 100, 300, 300), QRect(0, 0, 1366, 768),
         QRect(966, 100, 400, 300)},
        {"below a panel", QSize(400, 700), QRect(0, 0, 1366, 768), QRect(0, 30, 1366, 738), QRect(483, 34, 400, 700)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcDialogRect(c.size, c.owner, c.area), c.expected) << c.pName;
}

namespace {

bool Watched(const QWidget& window)
{
    return window.findChild<QObject*>(QStringLiteral("frameWatcher"), Qt::FindDirectChildrenOnly) != nullptr;
}

}  // namespace

// The watcher sets a window back while it stands where framing leaves it (its inside at the outer
// corner), and leaves a window the person moved or sized where the person put it.
TEST(FrameWatcherTest, PullsBackWhatFramingLeftAndLeavesWhatThePersonDid)
{
    const QRect outer(100, 120, 360, 240);
    struct Case {
        const char* pName;
        std::function<void(QWidget&)> fnAfterShow;
        bool bPulledBack;
    };
    const Case cases[] = {
        {"the inside put where the outer corner belongs",
         [&](QWidget& w) {
             const QMargins frame = FrameMarginsOf(&w);
             w.move(outer.topLeft() + QPoint(frame.left(), frame.top()));
         },
         true},
        {"dragged by the person", [&](QWidget& w) { w.move(outer.topLeft() + QPoint(240, 180)); }, false},
        {"sized by the person", [&](QWidget& w) { w.resize(w.size() + QSize(150, 90)); }, false},
    };
    for (const Case& c : cases) {
        QDialog window;
        PlaceWindow(&window, outer);
        ASSERT_TRUE(Watched(window)) << c.pName;
        window.show();
        // Before the watcher's first look: the window manager's or the person's doing.
        c.fnAfterShow(window);
        const QRect left = window.frameGeometry();
        ASSERT_TRUE(PumpUntil([&] { return !Watched(window); })) << c.pName;
        if (c.bPulledBack)
            EXPECT_EQ(window.frameGeometry(), outer) << c.pName;
        else
            EXPECT_EQ(window.frameGeometry(), left) << c.pName;
    }
}

// A busy window system may report a place the program asked for before the latest one (its answer to
// the earlier request comes late): the watcher sets the window to the latest place again rather than take
// the old place for the person's hand.
TEST(FrameWatcherTest, ALateReportOfAnEarlierPlaceIsSetRight)
{
    const QRect first(0, 0, 900, 300);
    const QRect second(420, 0, 320, 500);
    QDialog window;
    PlaceWindow(&window, first);
    window.show();
    PlaceWindow(&window, second);
    ASSERT_TRUE(Watched(window));
    // The first place's inside, as the window system confirms the first request after the second.
    window.setGeometry(InnerRect(first, FrameMarginsOf(&window)));
    ASSERT_TRUE(PumpUntil([&] { return !Watched(window); }));
    EXPECT_EQ(window.frameGeometry(), second);
}
