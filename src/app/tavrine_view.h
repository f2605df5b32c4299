// CTavrineView: the board view of the main window. It draws the game of its document in a fixed pixel
// layout (board, both hand areas, coordinates, side labels, last-move mark, information panel), owns the
// images and work buffers, the remote links, the comment box and the record list, and the game flow that
// plays games on it (the view is the flow's window); it wires itself to the engine's door at its first
// showing.
//
// Files: tavrine_view.cpp (construction, images, destruction), tavrine_view_compose.cpp (board and hand
// pictures in the work buffers), tavrine_view_paint.cpp (the paint: buffers, marks, texts, information
// panel, status text), tavrine_view_setup.cpp (first showing, layout, timer, record loading),
// tavrine_view_input.cpp (mouse and wheel through the move input, the lifted and dragged piece),
// tavrine_view_game.cpp (the window side of the game flow), tavrine_view_commands.cpp (the "対局" and
// "操作" commands with their menus and states), tavrine_view_tools.cpp (the "表示" menu),
// tavrine_view_files.cpp (record files, drops, the record list's selection), tavrine_view_clipboard.cpp (copy
// and paste), tavrine_view_network.cpp (the network game's record lines, chat window and game-name choice).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "app/dib.h"
#include "app/record_file_ui_qt.h"
#include "app/tool_worker.h"
#include "board/board.h"
#include "board/sst.h"
#include "game/game_flow.h"
#include "game/game_search.h"
#include "game/game_view.h"
#include "game/copy_text.h"
#include "game/move_input.h"
#include "game/paste_text.h"
#include "platform/message.h"
#include "remote/com_port.h"
#include "remote/sikou_dll.h"
#include "remote/tcp.h"

class CMainFrame;
class CQtMessageReceiver;
class CSearchDoor;
class CTavrineDoc;
class QAction;
class QDragEnterEvent;
class QDropEvent;
class QListWidget;
class QMenu;
class QPainter;
class QPlainTextEdit;

// What the view needs at its first showing.
struct SViewSetup {
    CSearchDoor* pSearchDoor = nullptr;  // the engine's front door; null without an engine
    QString strCommandLine;              // a game-record path, or empty
};

class CTavrineView : public QWidget, public IMoveInputHost, public IGameView {
    Q_OBJECT
public:
    // Loads the piece sheet and the board picture from strDataDir (ending in "/"; empty: the program
    // folder's "Data/") and makes the work buffers. The document outlives the view.
    explicit CTavrineView(CTavrineDoc* pDoc, QWidget* pParent = nullptr, std::string strDataDir = {});
    ~CTavrineView() override;
    CTavrineView(const CTavrineView&) = delete;
    CTavrineView& operator=(const CTavrineView&) = delete;

    CTavrineDoc* GetDocument() const { return m_pDocument; }

    // ---- Images (tavrine_view.cpp).
    // The piece sheet named by KOMA_IMG_FILE, else "Koma_一文字.png", else one drawn in code.
    void LoadKomaImage();

    // ---- Set-up and record (tavrine_view_setup.cpp).
    void OnInitialUpdate(const SViewSetup& setup);
    // Shows a record just loaded from its start (tavrine_view_files.cpp).
    void RefreshAfterLoad() { RefreshAfterLoadAt(-2, true); }
    void RebuildKifList();

    // ---- Board and hand pictures (tavrine_view_compose.cpp).
    void DrawBoard(const CBoard& board);
    void DrawKoma(const CKoma& koma);
    void DrawMochigoma(const CBoard& board, int nArea);
    static void DrawMochigomaCount(QPainter& painter, int x, int y, int nCount);
    void BlitBuffers(QPainter& painter) const;

    // ---- Marks: state painted over the composed picture, each call schedules a repaint.
    void DrawLastMoveMark(int nSquare, bool bOn);
    void DrawCursor(int nSquare, bool bOn);
    void MochigomaCursorDraw(int nSide, int nKind, bool bOn);

    // ---- Texts (tavrine_view_paint.cpp).
    void DrawInfo(QPainter& painter);
    // The panel's six lines: both players with their clocks, the move number with the side to move,
    // the game status.
    std::array<std::string, 6> GetInfoLines();
    void SetStatusBarText(int nPane, const QString& text);
    void UpdateStatusText() override;

    // ---- Move input (tavrine_view_input.cpp): the host side of m_moveInput.
    CTavrineDoc& GetDoc() override { return *m_pDocument; }
    void ExecuteHumanMove(const CSST& sst) override;
    bool AskPromotion() override;
    bool AskQuestion(const std::string& strText) override;
    void ShowRefusal(const std::string& strText) override;
    void SetStatusText(const std::string& strText) override;
    void RedrawInput() override;
    void GoToMove(int nWhere) override;
    void Resume() override;
    std::string GameEntryRefusal() override;
    void EndAtMoveLimit() override;
    // What a client point lies on: a board square, a hand slot, or nothing.
    SInputTarget InputTargetAt(QPoint pt) const;

    // ---- The game flow's window (tavrine_view_game.cpp; RedrawInfo beside the timer in tavrine_view_setup.cpp).
    CGameFlow& GetFlow() { return *m_pFlow; }
    void Redraw() override;
    void RedrawInfo() override;
    void SetStatusText(int nPane, const std::string& text) override;
    void SetTitle(const std::string& text) override;
    void AppendKifuLine(const std::string& line) override;
    void RebuildKifuList() override { RebuildKifList(); }
    void SelectKifuLine(int nLine) override;
    std::string GetComment() override;
    void SetComment(const std::string& text) override;
    void AddEvalPoint(int nScore, int nMove) override;
    void SetEvalData(const int* pEval, int nCount) override;
    void SetEvalHandicap(int bHandicap) override;
    void ShowResult(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    bool IsBoxOpen() override;
    void PlayPieceSound(int nVolume) override;
    void ScheduleOnce(int nMilliseconds, std::function<void()> fn) override;
    std::string GetKifuLine(int nLine) override;
    void ReplaceKifuLine(int nLine, const std::string& line) override;
    bool IsChatWindowShown() override;
    void ShowChatWindow() override;
    void ChatLine(const std::string& text) override;
    void ChatAppend(const std::string& text, unsigned nColour) override;
    void SetChatUser(const std::string& user) override;
    bool ChooseGameName(const std::vector<std::string>& entries, std::string* pChosen) override;

    // ---- Commands (tavrine_view_commands.cpp): the actions of the "対局" and "操作" menus by command
    // id (null for others), the two menus for the frame, and the enabled states from the game's state.
    QAction* GetCommandAction(int nCommandId) const;
    QMenu* CreateGameMenu();
    QMenu* CreateOperationMenu();
    void UpdateCommandStates();
    // Puts the menus before the frame's own, binds the toolbar to the commands and shows the status texts.
    void AttachToFrame(CMainFrame& frame);
    // "新規対局開始": everything stopped, the new-game dialog, and on OK the game started.
    void OnNewGame();
    // "TCP通信 LOGINのみ": the login dialog filled from the document, and on OK the flow logs in for chat
    // alone. "TCP通信 LOGOUT": the flow logs out of the game server.
    void OnTcpLoginOnly();
    void OnTcpLogout();

    // ---- The "表示" menu (tavrine_view_tools.cpp): "アウトプットウィンドウ表示", "評価グラフウィンドウ表示",
    // "チャットウィンドウ表示", "盤面の回転" and "設定", their check marks made fresh whenever the menu opens.
    QMenu* CreateDisplayMenu();
    // Hides the shown output window, or shows it with window output on beside the main window.
    void OnShowOutputWindow();
    // Hides the shown graph, or shows it at its saved place and size; EVAL_GRAPH_DISP follows, saved.
    void OnShowEvalGraph();
    // Hides the shown chat window, or shows it below the main window and as wide.
    void OnShowChatWindow();
    // The board seen from the other side.
    void OnReverseBoard();
    // The settings dialog; on OK the piece images are loaded again.
    void OnSetting();
    void UpdateDisplayChecks();
    // A network game runs on the view's TCP link: the commands that would interrupt it are disabled.
    bool IsNetworkGameRunning() const;

    // ---- Record files and the clipboard: the "ファイル" commands, dropped files and the record list's
    // selection (tavrine_view_files.cpp), the "棋譜(&E)" copy and paste commands (tavrine_view_clipboard.cpp).
    QMenu* CreateFileMenu();
    QMenu* CreateEditMenu();
    void OnFileOpen();
    void OnFileSave();
    // Loads the first of the dropped files and shows its last position; false when nothing was loaded.
    bool OnDropFiles(const QStringList& paths);
    // A person picked line n of the record list: the board goes to the position after move n.
    void OnKifuListSelChange(int nLine);
    void OnEditCopy(ECopyKind kind);
    void OnEditPaste();
    // The paste of a text already taken from the clipboard; false, with nothing changed, when the text
    // is no record or position.
    bool PasteText(const std::string& text);
    // The cursor as GoToMove places it (-2 the start, 2 the last move), then the record list and the
    // evaluation graph; with bRecord the players from the record's names and the window title too.
    void RefreshAfterLoadAt(int nWhere, bool bRecord);
    // ---- Unsaved work (tavrine_view_files.cpp). The record counts as changed when its text (moves,
    // comments, names, results), its evaluations or the comment box differ from what was opened, saved or
    // started last.
    enum class ESaveAnswer { SAVE, DISCARD, CANCEL };
    bool IsRecordModified() const;
    // The record as it stands is the one opened, saved or started.
    void MarkRecordUnchanged();
    // Before the record is replaced or the program ends: true to go on. A changed record asks (save,
    // discard or cancel); save goes on only when the record was saved.
    bool ConfirmDiscardRecord();
    // Asks the person; a test puts its own answer here.
    std::function<ESaveAnswer()> m_fnAskSaveChanges;
    // The save command; true when the record was written.
    bool SaveRecordFile();

    // ---- The "研究", "定跡" and "デバッグ" menus (tavrine_view_menus.cpp). Each group of commands makes
    // its actions with AddViewCommand from its own file; the menus list them in a fixed order and skip
    // what is not there.
    QMenu* CreateStudyMenu();
    QMenu* CreateBookMenu();
    // The view's debug commands, added to the frame's "デバッグ" menu (there only with DEBUG).
    void AddDebugCommands(QMenu* pMenu);
    // Check marks and enabled states of these commands, made fresh whenever one of the menus opens.
    void UpdateStudyCommandStates();

    // Images.
    CDib m_dibKoma;
    CDib m_dibBoard;
    CDib m_dibBoardBuf;
    CDib m_dibHand[2];
    CDib m_dibDrag;
    CDib m_dibDragSave;
    // Layout, fixed.
    const QPoint m_ptBoard{92, 20};
    const int m_nBoardWidth = 540;
    const int m_nBoardHeight = 576;
    const QPoint m_ptHand[2] = {QPoint(660, 147), QPoint(6, 20)};
    // Client pixels per layout pixel: the layout is drawn scaled to the view's size (ViewScale).
    double m_dScale = 1.0;
    // The view's message window for the workers (made at the first showing); declared before the links
    // so that it outlives them.
    std::unique_ptr<CQtMessageReceiver> m_pReceiver;
    // Remote links; destroyed in reverse order: the library, the TCP link, serial link 1, then 0.
    CComPort m_comPort[2];
    CTcp m_tcp;
    CSikouDll m_sikouDll;
    int m_nTimerId = 0;
    int m_nStatusShownFor = -1;  // the game status pane 0 last showed the text of; -1: none yet
    // The move input: the pick state lives there; the view keeps where the lifted piece is drawn: the
    // point of the pick relative to the piece's cell, and the top-left corner of the dragged piece.
    CMoveInput m_moveInput{*this};
    QPoint m_ptPickOffset;
    int m_bDragDrawn = 0;
    QPoint m_ptDragSave;
    // Controls (children, made at the first showing) and their font.
    QPlainTextEdit* m_editComment = nullptr;
    QFont m_fontControls;
    QListWidget* m_listKifu = nullptr;
    // Network state written by the protocol.
    std::string m_strTcpPosition;
    int m_bTcpExtLogin = 0;
    std::vector<std::string> m_strWhoList = std::vector<std::string>(256);
    int m_nWhoCount = 0;
    std::string m_strSummaryName[2];
    // Tool dialogs, made when first opened.
    QWidget* m_pDlgAnalysis = nullptr;
    QWidget* m_pDlgKifAnalysis = nullptr;
    QWidget* m_pDialogGA = nullptr;
    QWidget* m_pDlgLearn = nullptr;

signals:
    // Pane 0 (game status) or 1 (engine progress) of the main window's status bar.
    void StatusBarTextChanged(int nPane, const QString& text);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    // What the composed pictures were made from; a change of any of it composes them again.
    struct SComposeKey {
        std::array<std::uint8_t, BOARD_SIZE> boardInfo{};
        std::array<std::uint8_t, 2 * KIND_NUM> hands{};
        int bReverse = -1;
        int nImageGeneration = -1;
        bool operator==(const SComposeKey&) const = default;
    };

    void LoadBoardImage();
    void CreateWorkBuffers();
    void ComposeIfChanged(const CBoard& board);
    bool IsHandicapSides() const;
    bool IsShownAtTop(int nOwner) const;
    int LastMoveSquare() const;

    // The board as shown: a piece lifted from the hand is missing from its count (copy holds it then).
    const CBoard& ShownBoard(CBoard& copy) const;
    void PaintLiftedPiece(QPainter& painter) const;
    void PaintDraggedPiece(QPainter& painter) const;

    void PaintShadows(QPainter& painter) const;
    void PaintMarks(QPainter& painter) const;
    void PaintCoordinates(QPainter& painter) const;
    void PaintSideLabels(QPainter& painter) const;
    void LayoutControls();
    // The view's width in layout pixels.
    int LayoutWidth() const;
    void CreateControls();
    void OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam);
    // The game flow over the engine's door (none: no engine) and the view's links.
    void MakeFlow(CSearchDoor* pDoor);
    void CreateCommands();
    void CreateDisplayCommands();
    QMenu* CreateCommandMenu(const char* szTitle, const std::vector<int>& ids);
    // The file and clipboard commands, the record list's wiring and the file dialogs (tavrine_view_files.cpp).
    void CreateRecordCommands();
    // The record list's selection by the person moves the cursor (made with the list).
    void WireKifuList();
    QAction* AddCommand(int nId, const char* szCaption, const QList<QKeySequence>& keys, std::function<void()> fn);
    // A command of the study, book or debug menu. fnChecked: the menu entry carries a check mark while it
    // answers true. bInterruptsGame: disabled while a network game runs.
    QAction* AddViewCommand(int nId, const char* szCaption, std::function<void()> fn,
                            std::function<bool()> fnChecked = {}, bool bInterruptsGame = true);
    // The groups of commands, each in its own file: the analysis searches, the book display, the hash
    // clear and the search-tree and position-check commands (tavrine_view_analysis.cpp); the
    // measuring dialog and the move-ordering analysis (tavrine_view_tool_dialogs.cpp); the book commands
    // (tavrine_view_book.cpp); the kifu analysis and the benchmark (tavrine_view_kifu_analysis.cpp); the
    // debug displays and the position transforms (tavrine_view_debug.cpp); the learning dialogs
    // (tavrine_view_learning.cpp).
    void CreateAnalysisCommands();
    void CreateToolCommands();
    void CreateBookCommands();
    void CreateKifuAnalysisCommands();
    void CreateDebugDisplayCommands();
    void CreateLearningCommands();
    void CreateClipboardCommands();
    bool CanPaste() const;
    void PastePosition(EPasteKind kind, const std::string& text);
    void PasteFailed(const std::string& text);

    CTavrineDoc* m_pDocument;
    std::string m_strDataDir;
    CSearchDoor* m_pSearchDoor = nullptr;
    SComposeKey m_composed;
    int m_nImageGeneration = 0;
    // Mark state: the last-move square, the cursor square (-1 none) and the hand cursor (area -1 none).
    int m_nMarkSquare = -1;
    int m_nCursorSquare = -1;
    int m_nHandCursorArea = -1;
    int m_nHandCursorKind = 0;
    // The pick whose drawing place was set (the move input's pick count).
    int m_nDrawnPickCount = -1;
    // The game flow and the engine as it sees it; the flow is made again over the door at the first
    // showing.
    std::unique_ptr<CDoorGameSearch> m_pGameSearch;
    std::unique_ptr<CGameFlow> m_pFlow;
    // The commands by id, children of the view.
    std::vector<std::pair<int, QAction*>> m_commands;
    // The study, book and debug commands' check and game rules, by id.
    struct SViewCommandRule {
        int nId;
        std::function<bool()> fnChecked;
        bool bInterruptsGame;
    };
    std::vector<SViewCommandRule> m_viewCommandRules;
    // ---- Analysis searches and the search tree (tavrine_view_analysis.cpp).
    // An analysis search of the position on the board (nCommand an EAnalysisCommand; nLevel for the
    // level search), the output window shown first.
    void RunAnalysisSearch(int nCommand, int nLevel = 0);
    // A normal search at a fixed level, as "Lv1" .. "Lv20" run it.
    void SearchWithLevel(int nLevel);
    // The commands above that start a study search (greyed while the game's engine thinks).
    static bool IsStudySearchCommand(int nId);
    // The commands that read the books ("定跡表示", "盤面情報表示"): greyed while a job in the worker may
    // free, rebuild or write them.
    static bool IsBookReadingCommand(int nId);
    // 局面の左右反転, 局面の回転, 手番変更.
    static bool IsPositionTransformCommand(int nId);
    // Why the study, book or debug command may not run now (its menu entry greyed with this as its
    // status tip), or empty.
    std::string CommandRefusal(int nId) const;
    // "定跡表示": the book moves of the position in the log.
    void OnShowBook();
    // "ハッシュクリア": a running search stopped, then the five hash tables cleared.
    void OnHashClear();
    // "探索盤面の設定": the position on the board and the depth the searches watch for.
    void OnSetCheckBoard();
    // WM_TREE_SELECT: the picked node of the search tree on the board. WM_TREE_EXPAND: the node
    // being unfolded filled from the hash tables.
    void OnTreeSelect();
    void OnTreeExpand();
    void ShowOutputWindowIfHidden();

    // ---- Measuring dialog and move-ordering analysis (tavrine_view_tool_dialogs.cpp).
    void OnMoveAnalysis();
    void OnShowAnalysisDlg();
    void OnAnalysisDlgClosed();
    // The program folder (the data folder's parent, ending in "/"): the tools' files are found there.
    std::string ToolRootDir() const;
    // Why no tool may start now, or empty.
    std::string ToolBusyReason() const;
    // A game in progress (it searches at any move), a search running or a network game.
    bool IsGameOrSearchUnderWay() const;
    // True, with the person told, while a tool runs in the worker: the game's and the study commands'
    // searches, the tables and the books wait for it.
    bool RefuseWhileToolRuns();
    // The engine as the tools see it, over the view's door; made with the first tool that needs it.
    CDoorToolSearch* ToolSearch();
    std::unique_ptr<CDoorToolSearch> m_pToolSearch;
    // The measuring dialog lives on the desktop: it goes with the view at the latest.
    struct SAnalysisDlgOwner {
        QWidget*& m_pDlg;
        ~SAnalysisDlgOwner();
    };
    SAnalysisDlgOwner m_analysisDlgOwner{m_pDlgAnalysis};

    // ---- Book commands and the book evaluation (tavrine_view_book.cpp).
    void OnBookReload();
    void OnBookSave();
    void OnBookRegister();
    void OnBookClear();
    void OnBookSetEval();
    // True, with the person told why, while the books must not change: no engine state, a tool running,
    // a search or a game under way.
    bool RefuseBookChange();
    // The job in the tool worker, the book commands greyed until its end has reached the window.
    void StartBookJob(std::function<void()> fnJob);
    // A job in the worker may be changing the books (any tool job counts: registration and evaluation
    // write them, a reload frees them), until its end has reached the window.
    bool IsBookJobRunning() const;
    // True, with the person told, while a command that reads the books must wait for such a job.
    bool RefuseBookRead();
    bool m_bBookJobRunning = false;

    // ---- Kifu analysis and benchmark (tavrine_view_kifu_analysis.cpp).
public:
    // "棋譜解析": the dialog, made at the first call and centred on the main window, shown.
    void OnKifAnalysis();
    // WM_KIF_ANALYSIS: wParam 0 start (lParam: from the position on the board), 1 analysed moves to
    // apply, 2 stop, 9 the dialog hidden; others ignored. Always 0.
    int OnKifAnalysisRequest(WPARAM wParam, LPARAM lParam);
    // "ベンチマーク": the output window shown, then the benchmark in the tool worker.
    void OnBenchmark();

private:
    void StartKifAnalysis(bool bFromCurrent);
    // The steps the worker handed over, applied to the document, the record list and the graph.
    void ApplyKifAnalysisSteps();
    void EndKifAnalysis();
    // What the analysing worker shares with the UI thread (steps, outcome, the record under analysis).
    std::shared_ptr<struct SKifAnalysisRun> m_pKifAnalysisRun;

    // ---- Debug displays (tavrine_view_debug.cpp).
    // The displays write what the engine knows about the document's position into the log; some show
    // the hidden output window first. The transforms change the position, never the record.
    void ShowOutputWindowForDisplay();
    void OnShowKiki(int nSide);
    void OnShowBoardInfo();
    void OnBoardValue();
    void OnShowEvalParams();
    void ShowMoveCandidates(int bSorted);
    void OnMoveCandidatesByDepth();
    void OnMovesByPhase();
    void OnTransformPosition(int nId, int (CBoard::*pTransform)());

    // ---- Learning dialogs (tavrine_view_learning.cpp).
    // Each opens once (a second command does nothing while it is open); its closed message deletes it.
    struct SLearningDialogHost LearningDialogHost();
    void OwnLearningDialog(QWidget* pDialog);
    void OnShowGADlg();
    void OnShowLearnDlg();
    void OnGADlgClosed();
    void OnLearnDlgClosed();

    bool m_bSoundFailureLogged = false;
    // A tool ran at the last tick: its progress text goes from the status bar once it has ended.
    bool m_bToolWasRunning = false;
    std::unique_ptr<CRecordFileUiQt> m_pFileUiQt;
    std::string m_strUnchangedRecord;  // the record's text and evaluations when opened, saved or started
    // A person's press on the record list is being handled (its line changes are picks).
    bool m_bListPicking = false;
    // The long tool runs, one at a time; last, so that a running job ends before anything it uses goes.
    CToolWorker m_toolWorker{this};
};
