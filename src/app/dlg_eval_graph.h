// The evaluation graph: a resizable tool window plotting one evaluation per move of the record, a dot
// above the middle line while the first player stands better, on a fixed scale of ±5,000, with the
// move numbers along the middle line. One instance, g_pDlgEvalGraph, created hidden at start-up.
#pragma once
#include <string>

#include <QRect>

#include "app/tool_window_dlg.h"
#include "records/record_data.h"

class QPainter;

// The graph's outer rectangle at start-up: the saved place kept inside the screen's available area; at
// the first start (no place saved yet, bPlaceSaved false) the saved size in the area's lower right
// corner, where it covers neither the main window's title bar nor its menus; where that corner is on
// the main window (mainRect) and a spare part of it is given, in the spare part's lower right corner.
QRect CalcEvalGraphStartRect(const QRect& saved, bool bPlaceSaved, const QRect& area, const QRect& mainRect = QRect(),
                             const QRect& spare = QRect());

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
    // The window's outer position and outer size (frame included), as the settings keep them; the
    // window stays inside the screen's available area.
    void MoveGraph(int x, int y);
    void ResizeGraph(int nWidth, int nHeight);
    // The first place (CalcEvalGraphStartRect) from the settings file at strIniPath, beside the main
    // window's outer rectangle or over its spare part (ToolWindowSpare).
    QRect StartPlace(const std::string& strIniPath, const QRect& mainRect, const QRect& spare) const;
    // Start-up, while hidden: the window put at its first place.
    void PlaceAtStart(const std::string& strIniPath, const QRect& mainRect = QRect(), const QRect& spare = QRect());

    // Recomputes m_nRange from m_nCount; true when it changed.
    bool UpdateRange();
    // Client coordinates of move i and of value v.
    int GetX(int i) const;
    int GetY(int v) const;

    int m_bShown = 0;
    int m_nEval[KIFU_MAX] = {};  // 0: no value, not drawn
    int m_nCount = 0;            // the highest stored index + 1
    int m_nRange = 150;          // moves the horizontal axis spans
    int m_nWidth = 0;            // client size from the last resize
    int m_nHeight = 0;
    int m_bHandicap = 0;

protected:
    void OnCloseBox() override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;

private:
    void DrawGrid(QPainter& painter) const;
    void DrawAxesAndLabels(QPainter& painter) const;
    void DrawDot(QPainter& painter, int i) const;
    // The pixels a dot of move i covers, with a pixel to spare.
    QRect DotRect(int i) const;
    // While shown: the outer geometry into the settings, saved.
    void SaveGeometry();
};

extern CDlgEvalGraph* g_pDlgEvalGraph;
