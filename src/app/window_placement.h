// Where the program's windows go on the screen. A place is an outer rectangle, frame included, as the
// settings keep it and as the window system's title bar and borders take room on the screen; Qt sizes
// a window by its inside, so the frame's margins are taken off. A window is framed by the window
// manager only after it was first shown: until then the margins of the last framed window stand in,
// and the place is set again once the real frame is known.
#pragma once
#include <QMargins>
#include <QRect>

class QDialog;
class QSize;
class QWidget;

// The primary screen's available area: the screen less what the desktop keeps for its panels.
QRect AvailableArea();

// The inside of a window whose outer rectangle is outer, for a frame of these margins.
QRect InnerRect(const QRect& outer, const QMargins& frame);

// An outer rectangle kept inside the area: no larger than the area, and moved so that its title bar
// (top edge), its bottom edge and both sides lie inside it.
QRect KeepInArea(const QRect& outer, const QRect& area);

// The frame margins of a shown window, or those of the last framed window while it has none yet
// (none at all without a window manager).
QMargins FrameMarginsOf(const QWidget* pWindow);

// Gives a top-level window the outer rectangle; when the window manager frames the window later with
// other margins than those assumed, or where its inside stood, it is set again so that the outer
// rectangle stays. The program moves and sizes its windows through here alone.
void PlaceWindow(QWidget* pWindow, const QRect& outer);
// The same for the size alone, the window's outer top-left corner kept.
void ResizeWindowOuter(QWidget* pWindow, int nWidth, int nHeight);

// A dialog's outer rectangle: centred over its owner's outer rectangle (over the area without an owner),
// no larger than the area, inside it.
QRect CalcDialogRect(const QSize& outerSize, const QRect& ownerOuter, const QRect& area);

// A dialog as it shows: no larger than the available area, and inside it; centred over its owner the
// first time unless the program placed it, where it was left at a later showing.
void FitDialogToScreen(QDialog* pDialog);
// Does that for every dialog of the program as it shows (the tool windows place themselves).
void FitDialogsToScreen();
