#include "app/dlg_eval_graph.h"

CDlgEvalGraph* g_pDlgEvalGraph = nullptr;

CDlgEvalGraph::CDlgEvalGraph() : CToolWindowDlg(QStringLiteral("評価値グラフ")) {}

void CDlgEvalGraph::AddPoint(int nValue, int nIndex)
{
    (void)nValue;
    (void)nIndex;
}

void CDlgEvalGraph::SetData(const int* pValues, int nCount)
{
    (void)pValues;
    (void)nCount;
}

void CDlgEvalGraph::ShowGraph()
{
    m_bShown = 1;
    show();
}

void CDlgEvalGraph::HideGraph()
{
    m_bShown = 0;
    hide();
}

void CDlgEvalGraph::MoveGraph(int x, int y)
{
    move(x, y);
}

void CDlgEvalGraph::ResizeGraph(int nWidth, int nHeight)
{
    resize(nWidth, nHeight);
}

void CDlgEvalGraph::OnCloseBox()
{
    HideGraph();
}
