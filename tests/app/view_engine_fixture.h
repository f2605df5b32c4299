// A main window with the board view over the engine (one search thread, small tables, no books).
#pragma once
#include <functional>

#include "app/main_frame.h"
#include "pump_events.h"
#include "search/program_objects.h"
#include "small_engine.h"
#include "view_test_fixture.h"

class CViewEngineFixture : public CViewFixture {
protected:
    CViewEngineFixture()
    {
        CreateSmallEngine(m_objects, m_dir);
        m_pView = new CTavrineView(m_pDoc.get(), nullptr, m_dir.Path(""));
        DiscardChangesUnasked(*m_pView);
        m_frame.SetBoardView(m_pView);
        m_pView->AttachToFrame(m_frame);
        m_pView->OnInitialUpdate({m_objects.Door(), QString()});
        m_frame.show();
        // Larger than the test screen (set once shown: a new window is made to fit the screen), so that
        // the view draws at scale 1 and layout points are its pixels.
        m_frame.resize(1032, 780);
    }
    ~CViewEngineFixture() override
    {
        m_frame.SetBoardView(nullptr);  // the view goes before the engine it listens to
        m_objects.Release();
    }

    // Whole games against the engine take longer than a tool's reports.
    static bool PumpUntil(const std::function<bool()>& fnDone, int nMaxMilliseconds = 60000)
    {
        return ::PumpUntil(fnDone, nMaxMilliseconds);
    }

    CProgramObjects m_objects;
    CMainFrame m_frame;
    CTavrineView* m_pView = nullptr;
};
