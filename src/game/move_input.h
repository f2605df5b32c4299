// CMoveInput: a person's move entered on the board view, piece first and then its destination, by two
// clicks or by a drag. It keeps the pick state over the statuses GAME_STATUS_WAIT_INPUT (4) and
// GAME_STATUS_PICKED (5), checks a move before handing it to the host (movable piece, legal destination,
// drop-pawn mate, king left in check, repetition, promotion), steps through the record with the wheel
// when no game runs, and writes the game-status prompt of the status bar. It sees board squares and hand
// slots only: the window turns its pixels into them. No Qt here.
#pragma once
#include <string>

#include "board/sst.h"

class CTavrineDoc;

// What the move input asks of the window and the game flow.
class IMoveInputHost {
public:
    virtual ~IMoveInputHost() = default;
    virtual CTavrineDoc& GetDoc() = 0;
    // A move of the person to move that passed every check.
    virtual void ExecuteHumanMove(const CSST& sst) = 0;
    // "成りますか？" with Yes and No; true for Yes.
    virtual bool AskPromotion() = 0;
    // A Yes/No question (the repetition question, dropping the moves after the cursor); true for Yes.
    virtual bool AskQuestion(const std::string& strText) = 0;
    // A message box with an OK button: a refused move.
    virtual void ShowRefusal(const std::string& strText) = 0;
    // Pane 0 of the status bar.
    virtual void SetStatusText(const std::string& strText) = 0;
    // The pick or drag state changed: the lifted piece, the cursor or the dragged piece must be redrawn.
    virtual void RedrawInput() = 0;
    // The record cursor one move back (-1) or forward (1), saving the comment box first.
    virtual void GoToMove(int nWhere) = 0;
    // Continues an interrupted game from the cursor (the moves after it are dropped).
    virtual void Resume() = 0;
    // Why no game may resume now (the game flow's guard on every way into a game), or empty.
    virtual std::string GameEntryRefusal() { return {}; }
    // The record is full: the game ends as interrupted, after a box that tells so.
    virtual void EndAtMoveLimit() = 0;
};

// What a mouse point lies on: a board square (board coordinates, as CBoard numbers them), a slot of a
// hand area (area 0 is shown at the bottom, 1 at the top; kind 1..7), or neither.
struct SInputTarget {
    int nSquare = -1;
    int nHandArea = -1;
    int nHandKind = 0;

    static SInputTarget Square(int nSquare) { return {nSquare, -1, 0}; }
    static SInputTarget Hand(int nArea, int nKind) { return {-1, nArea, nKind}; }
    bool IsSquare() const { return nSquare >= 0; }
    bool IsHand() const { return nHandArea == 0 || nHandArea == 1; }
};

// A client point in pixels.
struct SInputPoint {
    int x = 0;
    int y = 0;
};

class CMoveInput {
public:
    // A move beyond a press of this many pixels in x or y is a drag.
    static constexpr int DRAG_THRESHOLD = 2;

    explicit CMoveInput(IMoveInputHost& host) : m_host(host) {}
    CMoveInput(const CMoveInput&) = delete;
    CMoveInput& operator=(const CMoveInput&) = delete;

    // ---- Mouse events, as the window receives them.
    void LeftButtonDown(const SInputTarget& target, SInputPoint pt);
    void LeftButtonUp(const SInputTarget& target, SInputPoint pt);
    // True when the lifted piece is to be drawn under the point (a piece is lifted, whether by a drag or
    // by a click).
    bool MouseMove(SInputPoint pt);
    void RightButtonUp() { CancelPick(); }
    // Only while no game runs (statuses 6 and 7): a turn away from the user (delta above 0) steps back.
    void Wheel(int nDelta);

    // ---- The steps of a click.
    void LeftButtonClick(const SInputTarget& target, SInputPoint pt);
    // 1 when the move to the board square was handed over, 0 when it was refused.
    int InputMove(int nSquare);
    void CancelPick();
    void UpdateStatusText();
    // The prompt of the status bar for the document's game status, or the refusal of the last click
    // while nothing has changed since.
    std::string StatusText() const;

    // ---- The pick state, for drawing.
    bool IsPicked() const;
    // The kind lifted from the hand (1..7), or -1 for a board piece.
    int GetPickMochigoma() const { return m_nPickMochigoma; }
    // The square of a lifted board piece, or -1.
    int GetPickSquare() const;
    // The point where the piece was taken: the press point of a drag, else the clicked point.
    SInputPoint GetPickPoint() const { return m_ptPick; }
    bool IsButtonDown() const { return m_bLButtonDown != 0; }
    // Counts the picks, so that the window can tell a new pick from a redraw of the same one.
    int GetPickCount() const { return m_nPickCount; }
    // The index in m_Koma of the lifted piece (for a piece in hand, the last of its kind in the hand
    // list), or -1.
    int GetPickedKomaIndex() const;

private:
    bool ResumeIfInterrupted();
    void PickOnBoard(int nSquare, SInputPoint pt);
    void PickFromHand(const SInputTarget& target, SInputPoint pt);
    bool DropOnBoard(int nSquare);
    bool CanPickOnBoard(int nSquare) const;
    bool IsDropPawnMate(int nSquare);
    bool LeavesKingInCheck(const CSST& sst);
    bool DecidePromotion(CSST& sst);
    bool PassesRepetition(const CSST& sst);
    void StartPick(SInputPoint pt);
    void ShowRefusalText(const char* szText);
    void EndPick();

    IMoveInputHost& m_host;
    int m_nPickMochigoma = -1;
    int m_nPickX = 0;
    int m_nPickY = 0;
    SInputPoint m_ptPick;
    SInputPoint m_ptLButtonDown;
    SInputTarget m_targetLButtonDown;
    int m_bLButtonDown = 0;
    int m_nPickCount = 0;
    std::string m_strRefusal;
    int m_nRefusalStatus = -1;
    int m_nRefusalMove = -1;
};
