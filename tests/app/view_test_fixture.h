// A board view on a document of its own, with its image folder in a fresh temporary folder (empty unless
// a test writes a piece sheet or a board picture there), the log captured and the screen at 96 DPI.
#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <string>

#include "../platform/temp_dir.h"
#include "app/board_geometry.h"
#include "app/chat_dlg.h"
#include "app/screen_dpi.h"
#include "app/tavrine_view.h"
#include "records/tavrine_doc.h"
#include "shared/info_window.h"

// The test sheet's colour of a cell; every cell is that colour inside a magenta frame.
inline QRgb CellColour(int nCell)
{
    return qRgb(nCell * 8, 100, 50);
}

// The program's chat window for the length of a test: g_pDlgChat while it lives.
class CTestChatWindow : public CDlgChat {
public:
    CTestChatWindow() { g_pDlgChat = this; }
    ~CTestChatWindow() override { g_pDlgChat = nullptr; }
};

class CViewFixture : public ::testing::Test {
protected:
    CViewFixture()
    {
        g_pInfoWindow = &m_log;
        SetDpiForTest(96, 96);
        m_pDoc->m_nGameStatus = GAME_STATUS_NO_GAME;
        m_pDoc->m_bReverse = 0;
    }
    ~CViewFixture() override { g_pInfoWindow = nullptr; }

    void WriteSheet() const
    {
        QImage sheet(480, 256, QImage::Format_RGB32);
        sheet.fill(qRgb(255, 0, 255));
        QPainter painter(&sheet);
        // Rows 1-60: the bottom rows stay keyed, as a real sheet's do, so that a piece two pixels low
        // leaves the grid line below its square.
        for (int nCell = 0; nCell < 32; nCell++)
            painter.fillRect(QRect(BoardGeometry::CellOrigin(nCell) + QPoint(1, 1), QSize(58, 60)), CellColour(nCell));
        painter.end();
        ASSERT_TRUE(sheet.save(QString::fromStdString(m_dir.Path("駒_１文字.png"))));
    }
    // A board picture whose pixels differ from their neighbours in a known way.
    void WriteBoardPicture() const
    {
        QImage board(541, 577, QImage::Format_RGB32);
        for (int y = 0; y < 577; y++)
            for (int x = 0; x < 541; x++)
                board.setPixel(x, y, qRgb(200 + x % 50, 150 + y % 100, 100));
        ASSERT_TRUE(board.save(QString::fromStdString(m_dir.Path("board.jpg")), "JPEG", 100));
    }
    std::unique_ptr<CTavrineView> MakeView()
    {
        auto pView = std::make_unique<CTavrineView>(m_pDoc.get(), nullptr, m_dir.Path(""));
        pView->resize(1000, 800);
        DiscardChangesUnasked(*pView);
        return pView;
    }
    // The tests set their records up directly: a record they replace is given up without a question
    // (the question itself has its own tests).
    static void DiscardChangesUnasked(CTavrineView& view)
    {
        view.m_fnAskSaveChanges = [] { return CTavrineView::ESaveAnswer::DISCARD; };
    }
    static QImage Grab(CTavrineView& view) { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The board picture's pixel under a client point of the board.
    static QRgb BoardPicturePixel(const CTavrineView& view, QPoint pt)
    {
        const QPoint inPicture = pt - QPoint(BoardGeometry::BOARD_LEFT, BoardGeometry::BOARD_TOP);
        return view.m_dibBoard.ToImage(QRect(inPicture, QSize(1, 1))).convertToFormat(QImage::Format_RGB32).pixel(0, 0);
    }
    // Whether the first log run holding the text has the colour.
    bool Logged(const std::string& text, COLORREF colour) const
    {
        for (const OutputRun& run : m_log.GetRuns())
            if (run.text.find(text) != std::string::npos)
                return run.colour == colour;
        return false;
    }

    CInfoWindow m_log{1, false, std::string()};
    CTempDir m_dir;
    std::unique_ptr<CTavrineDoc> m_pDoc = std::make_unique<CTavrineDoc>();
};
