// The board view as it paints: background, board, pieces from their sheet cells, the last-move mark,
// hand counts, the turned board, the drawing without image files, the information panel and the status
// text; and its first showing with a record named on the command line.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/board_geometry.h"
#include "app/command_ids.h"
#include "app/kifu_list.h"
#include "app/qt_message_receiver.h"
#include "app/screen_dpi.h"
#include "app/tavrine_view.h"
#include "records/tavrine_doc.h"
#include "shared/info_window.h"
#include "view_test_fixture.h"

using namespace BoardGeometry;

namespace {

const QRgb BACKGROUND = qRgb(255, 240, 200);
const QRgb BOARD = qRgb(235, 196, 138);
const QRgb SHADOW = qRgb(140, 120, 80);
const QRgb MARK = qRgb(255, 80, 60);
const QRgb BLACK = qRgb(0, 0, 0);
const std::string HANDICAP_KIF = std::string(TAVRINE_FIXTURES) + "/kif_handicap_cp932.kif";

class TavrineViewTest : public CViewFixture {};

}  // namespace

// Without a board picture or any piece sheet the view still shows a board with its pieces, and the log
// says what was missing.
TEST_F(TavrineViewTest, DrawsABoardWithPiecesWhenNoImageFileLoads)
{
    auto pView = MakeView();
    const std::string dir = m_dir.Path("");
    const std::string text = m_log.GetText();
    std::size_t pos = 0;
    for (const std::string& line :
         {"駒画像データ読み込み [" + dir + "駒_１文字.png]\r\n", std::string("[ERR] GDI+ Bitmap::FromFile\r\n"),
          "駒画像データ読み込み [" + dir + "Koma_一文字.png]\r\n", std::string("駒画像データ読み込みに失敗しました\r\n"),
          "盤画像データ読み込み [" + dir + "board.jpg]\r\n", std::string("盤画像データ読み込みに失敗しました\r\n")}) {
        const std::size_t found = text.find(line, pos);
        ASSERT_NE(found, std::string::npos) << line << "\n" << text;
        pos = found + line.size();
    }
    EXPECT_TRUE(Logged("駒画像データ読み込みに失敗しました", 0x000080));
    EXPECT_TRUE(Logged("盤画像データ読み込みに失敗しました", 0x000080));

    const QImage image = Grab(*pView);
    EXPECT_EQ(image.pixel(88, 500), BACKGROUND);
    EXPECT_EQ(image.pixel(634, 300), SHADOW) << "right of the board";
    EXPECT_EQ(image.pixel(300, 598), SHADOW) << "below the board";
    EXPECT_EQ(image.pixel(92, 300), BLACK) << "the board's left edge line";
    EXPECT_EQ(image.pixel(300, 20 + 64 * 4), BLACK) << "a grid line";
    EXPECT_EQ(image.pixel(92 + 180, 20 + 192), BLACK) << "a star point";
    const QPoint empty = SquareTopLeft(MakePos(5, 5), false) + QPoint(30, 32);
    EXPECT_EQ(image.pixel(empty), BOARD);
    const QPoint king = SquareTopLeft(MakePos(5, 9), false);
    int nPieceColoured = 0;
    for (int y = 10; y < 60; y++)
        nPieceColoured += image.pixel(king + QPoint(30, y)) != BOARD;
    EXPECT_GT(nPieceColoured, 40) << "the king's square shows a piece";
    EXPECT_EQ(image.pixel(40, 100), BOARD) << "the top hand area shows the board's colour";
    EXPECT_EQ(image.pixel(6, 100), BLACK) << "the hand area's frame";
}

// Each piece comes from its own cell: both kings apart, the top side's pieces upside down; the bottom
// side's pieces sit two pixels lower in their squares; turning the board swaps the sides.
TEST_F(TavrineViewTest, PiecesShowTheirCellsAtTheirSquaresTurnedOrNot)
{
    WriteSheet();
    struct Case {
        bool bReverse;
        int nSquare, nCell;
        bool bTop;
    };
    const std::vector<Case> cases = {
        {false, MakePos(5, 9), 8, false}, {false, MakePos(5, 1), 16, true}, {false, MakePos(2, 8), 1, false},
        {false, MakePos(8, 2), 17, true}, {false, MakePos(1, 9), 6, false}, {true, MakePos(5, 1), 0, false},
        {true, MakePos(5, 9), 24, true},  {true, MakePos(2, 8), 17, true},  {true, MakePos(8, 2), 1, false},
    };
    auto pView = MakeView();
    for (const Case& c : cases) {
        m_pDoc->m_bReverse = c.bReverse;
        const QImage image = Grab(*pView);
        const QPoint corner = SquareTopLeft(c.nSquare, c.bReverse);
        const std::string where = std::to_string(c.nSquare) + (c.bReverse ? " turned" : "");
        EXPECT_EQ(image.pixel(corner + QPoint(30, 3)), CellColour(c.nCell)) << where;
        EXPECT_EQ(image.pixel(corner + QPoint(30, c.bTop ? 60 : 62)), CellColour(c.nCell)) << where;
        EXPECT_EQ(image.pixel(corner + QPoint(30, 2)), c.bTop ? CellColour(c.nCell) : BOARD) << where;
        EXPECT_EQ(image.pixel(corner + QPoint(30, 64)), BLACK) << where << ": the grid under the piece";
    }
}

// The mark sits in the top-left corner of the last move's square and goes when the cursor moves back,
// leaving the board picture as it was.
TEST_F(TavrineViewTest, LastMoveMarkFollowsTheRecordCursorAndLeavesThePictureBehind)
{
    WriteBoardPicture();
    ASSERT_EQ(m_pDoc->LoadKifFile(HANDICAP_KIF.c_str()), 1);
    auto pView = MakeView();
    const QPoint sixth = SquareTopLeft(MakePos(7, 6), false);  // ７六歩, the second move
    const QPoint fourth = SquareTopLeft(MakePos(3, 4), false);  // ３四歩, the first

    m_pDoc->SetCurrentMove(2);
    QImage image = Grab(*pView);
    EXPECT_EQ(image.pixel(sixth + QPoint(5, 5)), MARK);
    EXPECT_EQ(image.pixel(sixth + QPoint(2, 2)), BLACK) << "the outline";
    EXPECT_NE(image.pixel(fourth + QPoint(5, 5)), MARK);

    m_pDoc->SetCurrentMove(1);
    image = Grab(*pView);
    EXPECT_EQ(image.pixel(fourth + QPoint(5, 5)), MARK);
    for (const QPoint& offset : {QPoint(5, 5), QPoint(2, 2), QPoint(3, 10)})
        EXPECT_EQ(image.pixel(sixth + offset), BoardPicturePixel(*pView, sixth + offset));

    m_pDoc->m_bReverse = 1;
    image = Grab(*pView);
    EXPECT_EQ(image.pixel(SquareTopLeft(MakePos(3, 4), true) + QPoint(5, 5)), MARK) << "turned";

    m_pDoc->SetCurrentMove(0);
    image = Grab(*pView);
    const QPoint turned = SquareTopLeft(MakePos(3, 4), true) + QPoint(5, 5);
    EXPECT_EQ(image.pixel(turned), BoardPicturePixel(*pView, turned)) << "no mark at the start";
}

// A count of 10 or more starts at x 56 of the hand area, smaller counts at 60, 16 below the slot's top;
// the screen shows the composed hand area as it is.
TEST_F(TavrineViewTest, HandCountsStandLeftOfTheirUsualPlaceFromTen)
{
    WriteSheet();
    ASSERT_EQ(m_pDoc->InitSFEN("sfen 4k4/9/9/9/9/9/9/9/4K4 b 10P5p 1"), 1);
    auto pView = MakeView();
    const QImage image = Grab(*pView);

    struct Case {
        int nArea, nCount, x;
    };
    for (const Case& c : {Case{0, 10, 56}, Case{1, 5, 60}}) {
        const QImage shown = image.copy(QRect(HAND_ORIGIN[c.nArea], QSize(HAND_WIDTH, HAND_HEIGHT)));
        const auto expected = [&](int x) {
            CBoard one = m_pDoc->m_CurrentBoard;
            one.m_nMochigomaNum[c.nArea][KIND_FU] = 1;
            pView->DrawMochigoma(one, c.nArea);
            pView->m_dibHand[c.nArea].Paint([&](QPainter& painter) {
                CTavrineView::DrawMochigomaCount(painter, x, HandSlotTop(c.nArea, KIND_FU) + 16, c.nCount);
            });
            return pView->m_dibHand[c.nArea].ToImage().convertToFormat(QImage::Format_RGB32);
        };
        EXPECT_EQ(shown, expected(c.x)) << "area " << c.nArea;
        EXPECT_NE(shown, expected(c.x == 56 ? 60 : 56)) << "area " << c.nArea << ": the place tells";
        EXPECT_EQ(shown.pixel(30, HandSlotTop(c.nArea, KIND_FU) + 3), CellColour(HandCell(KIND_FU, c.nArea)));
    }
}

namespace {

// A text as the view places it: its cell's top-left corner at (x, y), 10-point IPAGothic, black.
QImage TextOnBackground(QSize size, QPoint at, const QString& text)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(BACKGROUND);
    QPainter painter(&image);
    painter.setFont(QFont(QStringLiteral("IPAGothic"), 10));
    painter.setPen(Qt::black);
    painter.drawText(at.x(), at.y() + painter.fontMetrics().ascent(), text);
    return image;
}

}  // namespace

// Turned, the file numbers run １ to ９ from the left and the ranks 九 to 一 from the top, and the label
// above the bottom hand area names the second player (上手 in a handicap game).
TEST_F(TavrineViewTest, TurnedBoardTurnsTheCoordinatesAndTheSideLabels)
{
    auto pView = MakeView();
    const QImage upright = Grab(*pView);
    m_pDoc->m_bReverse = 1;
    const QImage turned = Grab(*pView);
    for (int i = 0; i < 9; i++) {
        const QRect fileCell(92 + 60 * i, 0, 60, 20), mirroredFile(92 + 60 * (8 - i), 0, 60, 20);
        EXPECT_EQ(turned.copy(fileCell), upright.copy(mirroredFile)) << "file column " << i;
        const QRect rankCell(637, 20 + 64 * i, 22, 64), mirroredRank(637, 20 + 64 * (8 - i), 22, 64);
        EXPECT_EQ(turned.copy(rankCell), upright.copy(mirroredRank)) << "rank row " << i;
    }
    EXPECT_NE(turned.copy(92, 0, 60, 20), upright.copy(92, 0, 60, 20));

    struct Case {
        int bReverse, nStartIdx;
        const char* szBottom;
        const char* szTop;
    };
    for (const Case& c : {Case{0, 0, "▲先手", "▽後手"}, Case{1, 0, "△後手", "▼先手"},
                          Case{0, TEAI_KAKU, "▲下手", "▽上手"}, Case{1, TEAI_OTHER, "△上手", "▼下手"}}) {
        m_pDoc->m_bReverse = c.bReverse;
        m_pDoc->m_nStartIdx = c.nStartIdx;
        const QImage image = Grab(*pView);
        EXPECT_EQ(image.copy(660, 147 - 16, 76, 16), TextOnBackground({76, 16}, {20, 0}, QString::fromUtf8(c.szBottom)))
            << c.szBottom;
        EXPECT_EQ(image.copy(6, 472, 76, 16), TextOnBackground({76, 16}, {20, 0}, QString::fromUtf8(c.szTop)))
            << c.szTop;
    }
}

// Names are cut by display width, never inside a character: 26 columns, 20 behind a network prefix.
TEST_F(TavrineViewTest, InfoPanelCutsNamesByDisplayWidth)
{
    struct Case {
        int nKind;
        std::string strName, strShown;
    };
    const std::string kana15 = "あいうえおかきくけこさしすせそ";
    const std::vector<Case> cases = {
        {PLAYER_HUMAN, kana15, "あいうえおかきくけこさしす"},
        {PLAYER_HUMAN, "a" + kana15, "aあいうえおかきくけこさし"},
        {PLAYER_TCP_CLIENT, kana15, "TCP_C/あいうえおかきくけこ"},
        {PLAYER_TCP_SERVER, "ab" + kana15, "TCP_S/abあいうえおかきくけ"},
        {PLAYER_HUMAN, "短い名前", "短い名前"},
    };
    auto pView = MakeView();
    for (const Case& c : cases) {
        for (int nSide = 0; nSide < 2; nSide++) {
            m_pDoc->m_nPlayerKind[nSide] = c.nKind;
            m_pDoc->m_strName[nSide] = c.strName;
        }
        const std::array<std::string, 6> lines = pView->GetInfoLines();
        EXPECT_EQ(lines[0], "先手：" + c.strShown);
        EXPECT_EQ(lines[2], "後手：" + c.strShown);
    }

    const QImage image = Grab(*pView);
    EXPECT_EQ(image.pixel(746, 50), BLACK) << "the panel's left edge";
    EXPECT_EQ(image.pixel(991, 50), BLACK) << "its right edge, 8 from the client's";
    EXPECT_EQ(image.pixel(992, 50), BACKGROUND);
    EXPECT_EQ(image.pixel(800, 107), BLACK) << "its lower edge";
    EXPECT_EQ(image.pixel(985, 100), qRgb(255, 255, 255));
}

// A stopped game shows the last move's own time for the side that made it; the turn, the check and the
// status word follow.
TEST_F(TavrineViewTest, InfoPanelOfAStoppedRecordShowsTheLastMovesTime)
{
    ASSERT_EQ(m_pDoc->LoadKifFile(HANDICAP_KIF.c_str()), 1);
    m_pDoc->SetCurrentMove(4);
    m_pDoc->m_nGameStatus = GAME_STATUS_STOPPED;
    auto pView = MakeView();
    const std::array<std::string, 6> lines = pView->GetInfoLines();
    EXPECT_EQ(lines[0], "下手：下手 花子");
    EXPECT_EQ(lines[1], "    0:25 (00:05)");
    EXPECT_EQ(lines[2], "上手：上手 次郎");
    EXPECT_EQ(lines[3], "    1:10 (00:00)");
    EXPECT_EQ(lines[4], "第5手 上手番");
    EXPECT_EQ(lines[5], "<停止中>");

    ASSERT_EQ(m_pDoc->InitSFEN("sfen 4k4/9/9/9/9/9/9/9/4R3K w - 1"), 1);
    m_pDoc->m_nStartIdx = 0;
    m_pDoc->m_nGameStatus = GAME_STATUS_NO_GAME;
    const std::array<std::string, 6> check = pView->GetInfoLines();
    EXPECT_EQ(check[4], "第1手 後手番 [王手]");
    EXPECT_EQ(check[5], "<対局終了>");
}

// A closing entry (投了, 中断) is made by the side to move and leaves the turn where it was: its time is
// that side's, not the other's as a move's would be.
TEST_F(TavrineViewTest, InfoPanelGivesAnEndedGamesLastTimeToTheSideThatTookIt)
{
    const std::string head = "手合割：平手\r\n先手：先手の人\r\n後手：後手の人\r\n手数----指手---------消費時間--\r\n"
                             "   1 ７六歩(77)   ( 0:05/00:00:05)\r\n   2 ３四歩(33)   ( 0:07/00:00:07)\r\n"
                             "   3 ２六歩(27)   ( 0:03/00:00:08)\r\n   4 ８四歩(83)   ( 0:04/00:00:11)\r\n";
    const std::string fifth = "   5 ６八銀(79)   ( 0:02/00:00:10)\r\n";
    struct Case {
        const char* szName;
        std::string strTail;
        const char* szFirst;
        const char* szSecond;
        const char* szTurn;
    };
    const std::vector<Case> cases = {
        {"先手 resigns after 9 s", "   5 投了         ( 0:09/00:00:17)\r\n", "    0:17 (00:09)", "    0:11 (00:00)",
         "第5手 先手番"},
        {"後手 resigns after 9 s", fifth + "   6 投了         ( 0:09/00:00:20)\r\n", "    0:10 (00:00)",
         "    0:20 (00:09)", "第6手 後手番"},
        {"the link lost on 後手's turn", fifth + "   6 中断         ( 0:07/00:00:18)\r\n", "    0:10 (00:00)",
         "    0:18 (00:07)", "第6手 後手番"},
        {"a move by 先手", fifth, "    0:10 (00:02)", "    0:11 (00:00)", "第6手 後手番"},
    };
    auto pView = MakeView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        ASSERT_EQ(m_pDoc->LoadKifText(KIF_KIND_KIF, head + c.strTail), 1);
        m_pDoc->SetCurrentMove(m_pDoc->m_nLastMove);
        m_pDoc->m_nGameStatus = GAME_STATUS_NO_GAME;
        const std::array<std::string, 6> lines = pView->GetInfoLines();
        EXPECT_EQ(lines[1], c.szFirst);
        EXPECT_EQ(lines[3], c.szSecond);
        EXPECT_EQ(lines[4], c.szTurn);
    }
}

// The prompt itself comes from the move input; the view sends it to pane 0 of the status bar.
TEST_F(TavrineViewTest, StatusBarTextGoesToPaneZero)
{
    auto pView = MakeView();
    std::vector<std::pair<int, QString>> texts;
    QObject::connect(pView.get(), &CTavrineView::StatusBarTextChanged,
                     [&](int nPane, const QString& text) { texts.emplace_back(nPane, text); });
    m_pDoc->m_nGameStatus = GAME_STATUS_WAIT_INPUT;
    m_pDoc->m_nStartIdx = TEAI_KAKU;
    pView->UpdateStatusText();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].first, 0);
    EXPECT_EQ(texts[0].second.toStdString(), "下手  動かす駒を指定してください");
}

// A text that the game or the network put into the status bar's first pane stays there through repaints
// of the board until something replaces it.
TEST_F(TavrineViewTest, RepaintsLeaveTheStatusBarAlone)
{
    auto pView = MakeView();
    pView->show();
    pView->OnInitialUpdate({nullptr, QString()});
    std::vector<std::pair<int, QString>> texts;
    QObject::connect(pView.get(), &CTavrineView::StatusBarTextChanged,
                     [&](int nPane, const QString& text) { texts.emplace_back(nPane, text); });
    static_cast<IGameView&>(*pView).SetStatusText(0, std::string("TCP:ログイン成功 (対局条件待ち)"));
    pView->repaint();
    pView->grab();
    pView->resize(900, 700);
    pView->repaint();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].second, QStringLiteral("TCP:ログイン成功 (対局条件待ち)"));
}

// Once the game status changes on the way to a redraw (a stop, another record opened), pane 0 no longer
// shows the text of the status before.
TEST_F(TavrineViewTest, StopAndAnOpenedRecordEndTheThinkingText)
{
    auto pView = MakeView();
    pView->OnInitialUpdate({nullptr, QString()});
    QString pane0;
    QObject::connect(pView.get(), &CTavrineView::StatusBarTextChanged, [&](int nPane, const QString& text) {
        if (nPane == 0)
            pane0 = text;
    });
    const auto think = [&] {
        m_pDoc->m_nGameStatus = GAME_STATUS_THINKING;
        m_pDoc->m_nLevel[0] = m_pDoc->m_nLevel[1] = 40;
        pView->UpdateStatusText();
        ASSERT_TRUE(pane0.endsWith(QStringLiteral("(Tavrine LV40) 思考中"))) << pane0.toStdString();
    };

    think();
    QAction* pStop = pView->GetCommandAction(ID_STOP);
    ASSERT_TRUE(pStop->isEnabled());
    pStop->trigger();
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_STOPPED);
    EXPECT_EQ(pane0, QStringLiteral("停止中 再開を選択してください"));

    think();
    ASSERT_EQ(m_pDoc->LoadKifFile(HANDICAP_KIF.c_str()), 1);
    pView->RefreshAfterLoad();
    EXPECT_FALSE(pane0.contains(QStringLiteral("思考中"))) << pane0.toStdString();
    EXPECT_EQ(pane0.toStdString(), pView->m_moveInput.StatusText());
}

// Started with a record file, the view shows that record from its start with the list filled, names
// the window, and keeps the list and comment box beside and below the board as it is resized.
TEST_F(TavrineViewTest, FirstShowingLoadsTheCommandLineRecordAndLaysOutTheControls)
{
    auto pView = MakeView();
    pView->show();  // a hidden widget hears of its new size only when shown
    pView->OnInitialUpdate({nullptr, QString::fromStdString(HANDICAP_KIF)});

    EXPECT_NE(m_log.GetText().find("dpi_x:96 dpi_y:96\r\n"), std::string::npos);
    EXPECT_NE(m_log.GetText().find("コマンドラインオプション:[" + HANDICAP_KIF + "]\r\n"), std::string::npos);
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 0);
    EXPECT_GT(m_pDoc->m_nLastMove, 0);
    EXPECT_EQ(pView->window()->windowTitle().toStdString(), "Tavrine Ver3.9.0 (64bit版)");
    ASSERT_NE(pView->m_listKifu, nullptr);
    const std::vector<std::string> lines = BuildKifuList(*m_pDoc);
    ASSERT_EQ(pView->m_listKifu->count(), static_cast<int>(lines.size()));
    for (int i = 0; i < pView->m_listKifu->count(); i++)
        EXPECT_EQ(pView->m_listKifu->item(i)->text().toStdString(), lines[i]);
    EXPECT_EQ(pView->m_listKifu->currentRow(), 0);
    EXPECT_EQ(pView->m_editComment->toPlainText().toStdString(), "上手が角を落とした対局");
    EXPECT_TRUE(pView->acceptDrops());

    // The handicap start: the second player's bishop is missing, its rook is there.
    const QImage image = Grab(*pView);
    EXPECT_EQ(image.pixel(SquareTopLeft(MakePos(2, 2), false) + QPoint(30, 32)),
              BoardPicturePixel(*pView, SquareTopLeft(MakePos(2, 2), false) + QPoint(30, 32)));
    EXPECT_NE(image.pixel(SquareTopLeft(MakePos(8, 2), false) + QPoint(30, 32)),
              BoardPicturePixel(*pView, SquareTopLeft(MakePos(8, 2), false) + QPoint(30, 32)));

    struct Case {
        QSize size;
        QRect list, comment;
    };
    // Narrower than the layout, the drawing and both controls shrink (scale 700 / 986) rather than the
    // list vanishing off the right edge.
    for (const Case& c : {Case{{1000, 800}, {746, 114, 250, 486}, {4, 606, 992, 190}},
                          Case{{1200, 700}, {746, 114, 450, 486}, {4, 606, 1192, 90}},
                          Case{{700, 600}, {529, 80, 167, 346}, {4, 430, 692, 166}}}) {
        pView->resize(c.size);
        EXPECT_EQ(pView->m_listKifu->geometry(), c.list) << c.size.width();
        EXPECT_EQ(pView->m_editComment->geometry(), c.comment) << c.size.width();
    }
}

// Without a record on the command line the list still holds the start line.
TEST_F(TavrineViewTest, FirstShowingWithoutARecordListsTheStartLine)
{
    auto pView = MakeView();
    pView->OnInitialUpdate({nullptr, QString()});
    ASSERT_NE(pView->m_pReceiver, nullptr);
    ASSERT_EQ(pView->m_listKifu->count(), 1);
    EXPECT_EQ(pView->m_listKifu->item(0)->text(), QStringLiteral("  0 開始局面"));
}
