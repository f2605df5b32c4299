// A main window with the board view over the real engine (one search thread, small tables, no books),
// and a pump of the event loop until a condition holds.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

#include "app/main_frame.h"
#include "search/program_objects.h"
#include "view_test_fixture.h"

class CViewEngineFixture : public CViewFixture {
protected:
    CViewEngineFixture()
    {
        m_dir.Write("Tavrine.ini", "[SETTING]\nHASH_SIZE=10\nTHREAD_NUM=1\n");
        CProgramObjectsOptions options;
        options.strIniPath = m_dir.Path("Tavrine.ini");
        options.bOutput = options.bTreeView = options.bBooks = false;
        options.nSearchThreads = 1;
        m_objects.CreateBasics(options);
        m_objects.CreateEngine(options);
        m_pView = new CTavrineView(m_pDoc.get(), nullptr, m_dir.Path(""));
        m_frame.SetBoardView(m_pView);
        m_pView->AttachToFrame(m_frame);
        m_pView->OnInitialUpdate({m_objects.Door(), QString()});
        m_frame.show();
    }
    ~CViewEngineFixture() override
    {
        m_frame.SetBoardView(nullptr);  // the view goes before the engine it listens to
        m_objects.Release();
    }

    // Events are handled until the condition holds; the bound only keeps a broken build from hanging.
    static bool PumpUntil(const std::function<bool()>& fnDone, int nMilliseconds = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!fnDone()) {
            if (timer.elapsed() > nMilliseconds)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    CProgramObjects m_objects;
    CMainFrame m_frame;
    CTavrineView* m_pView = nullptr;
};
