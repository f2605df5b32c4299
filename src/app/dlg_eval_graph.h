// The evaluation graph: a resizable tool window plotting one evaluation per move of the record, a dot
// above the middle line while the first player stands better, on a fixed scale of ±5,000, with the
// move numbers along the middle line. One instance, g_pDlgEvalGraph, created hidden at start-up.
#pragma once
#include "app/tool_window_dlg.h"
#include "records/record_data.h"

class CDlgEvalGraph : public CToolWindowDlg {
    Q_OBJECT
public:
    // Hidden, owned by nobody (a window of its own on the desktop).
    CDlgEvalGraph();

    // Stores the value of move nIndex (the count becomes nIndex + 1) and draws its dot, or the whole
    // graph when the axis range changed. Indexes outside the record's range are ignored.
    void AddPoint(int nValue, int nIndex);
    // The whole record's values (index 0 the start position, never drawn).
    void SetData(const int* pValues, int nCount);
    void ShowGraph();
    void HideGraph();
    void MoveGraph(int x, int y);
    void ResizeGraph(int nWidth, int nHeight);

    int m_bShown = 0;
    int m_bHandicap = 0;

protected:
    void OnCloseBox() override;
};

extern CDlgEvalGraph* g_pDlgEvalGraph;
