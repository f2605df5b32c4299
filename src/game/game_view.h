// IGameView: what the game flow asks of the window that shows the game. The Qt view implements it; the
// tests implement it with a recorder. Every call comes from the user-interface thread.
#pragma once
#include <functional>
#include <string>
#include <vector>

class IGameView {
public:
    virtual ~IGameView() = default;

    // Board, hands, last-move mark and information panel (clocks included) drawn anew.
    virtual void Redraw() = 0;
    // Only the information panel (the running clocks).
    virtual void RedrawInfo() = 0;
    // Status-bar pane 0 or 1.
    virtual void SetStatusText(int nPane, const std::string& text) = 0;
    // Pane 0 from the game's state (whose turn, stopped, the result), as move input writes it.
    virtual void UpdateStatusText() = 0;
    virtual void SetTitle(const std::string& text) = 0;

    // The record list: one line appended and selected; the list refilled from the document; a line selected.
    virtual void AppendKifuLine(const std::string& line) = 0;
    virtual void RebuildKifuList() = 0;
    virtual void SelectKifuLine(int nLine) = 0;

    // The comment box.
    virtual std::string GetComment() = 0;
    virtual void SetComment(const std::string& text) = 0;

    // The evaluation graph: one point; or every point anew (nCount values; bHandicap the handicap flag).
    virtual void AddEvalPoint(int nScore, int nMove) = 0;
    virtual void SetEvalData(const int* pEval, int nCount) = 0;
    virtual void SetEvalHandicap(int bHandicap) = 0;

    // A game's result in the modeless message window.
    virtual void ShowResult(const std::string& text) = 0;
    // A message box with OK (refusals and errors).
    virtual void ShowMessage(const std::string& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // A box or dialog (modal) is open: its event loop is delivering what arrives now.
    virtual bool IsBoxOpen() = 0;
    // The piece sound by the volume setting (1..3; anything else no sound), played without waiting.
    virtual void PlayPieceSound(int nVolume) = 0;

    // Runs the function once after the given milliseconds on the user-interface thread, never blocking.
    virtual void ScheduleOnce(int nMilliseconds, std::function<void()> fn) = 0;

    // ---- The network game.
    // A line of the record list (0 the start line, n move n); empty when there is no such line.
    virtual std::string GetKifuLine(int nLine) = 0;
    virtual void ReplaceKifuLine(int nLine, const std::string& line) = 0;
    // The chat window: shown or not, shown (and placed) when hidden, a server chat line coloured by its
    // sender, a text in a colour (COLORREF), own name on the server (empty: chatting not available).
    virtual bool IsChatWindowShown() = 0;
    virtual void ShowChatWindow() = 0;
    virtual void ChatLine(const std::string& text) = 0;
    virtual void ChatAppend(const std::string& text, unsigned nColour) = 0;
    virtual void SetChatUser(const std::string& user) = 0;
    // The modal game-name dialog over the waiting players; false when cancelled, else the chosen entry.
    virtual bool ChooseGameName(const std::vector<std::string>& entries, std::string* pChosen) = 0;
};
