// The board view's record files and clipboard: copy then paste gives the same game for every format, a
// paste or drop that fails leaves the game as it was, dropped files, open and save through the file
// dialogs, the record list's pick, and the commands refused during a network game.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "../records/records_test_util.h"
#include "../remote/tcp_test_peer.h"
#include "app/command_ids.h"
#include "platform/codepage.h"
#include "view_test_fixture.h"

namespace {

// Closes every message box the code under test opens, keeping its text.
class CBoxCloser {
public:
    CBoxCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_Texts.push_back(pBox->text().toStdString());
                pBox->accept();
            }
        });
        m_timer.start(5);
    }
    std::vector<std::string> m_Texts;

private:
    QTimer m_timer;
};

class ViewFilesTest : public CViewFixture {
protected:
    static void SetUpTestSuite() { InitHashKeyTable(); }
    ViewFilesTest()
    {
        m_pView = MakeView();
        m_pView->OnInitialUpdate({nullptr, QString()});
        m_pDoc->m_pFileUi = &m_ui;
        LoadGame(m_pDoc.get());
        m_pView->RebuildKifList();
    }
    ~ViewFilesTest() override { m_pDoc->m_pFileUi = nullptr; }

    // A five-move game with names and a comment, the cursor on move 3.
    static void LoadGame(CTavrineDoc* pDoc)
    {
        CRecordData record = MakeRecord(0, "7g7f 3c3d 2g2f 8c8d 2f2e");
        record.m_strComment[1] = "一手目";
        record.m_strName[0] = "先手さん";
        record.m_strName[1] = "後手さん";
        pDoc->SetRecordData(record);
        pDoc->SetCurrentMove(3);
    }
    std::string Moves() const
    {
        std::string usi;
        m_pDoc->GetSfenText(&usi);
        return usi;
    }
    std::string Shown() const { return m_pDoc->m_CurrentBoard.GetSFENString(0); }
    std::string WriteKif(const std::string& name, const std::string& usi)
    {
        auto pDoc = MakeDoc();
        pDoc->SetRecordData(MakeRecord(0, usi));
        std::string text;
        pDoc->GetKifText(&text);
        m_dir.Write(name, Cp932(text));
        return m_dir.Path(name);
    }
    size_t LogCount(const std::string& text) const
    {
        const std::string log = m_log.GetText();
        size_t n = 0;
        for (size_t pos = log.find(text); pos != std::string::npos; pos = log.find(text, pos + 1))
            n++;
        return n;
    }
    // The doc in the middle of a game: the person to move, a game running.
    void StartGame() const
    {
        m_pDoc->SetCurrentMove(m_pDoc->m_nLastMove);
        m_pDoc->m_nPlayerKind[0] = m_pDoc->m_nPlayerKind[1] = PLAYER_HUMAN;
        m_pDoc->m_nGameStatus = GAME_STATUS_WAIT_INPUT;
    }

    CTestFileUi m_ui;
    std::unique_ptr<CTavrineView> m_pView;
};

// Every copy command's text pasted into another game brings back the record or the position.
TEST_F(ViewFilesTest, CopyThenPasteGivesTheSameGame)
{
    const struct {
        int nId;
        bool bRecord;      // the whole record comes back, cursor at its start
        bool bComments;    // with the comments
    } cases[] = {
        {ID_COPY_KIF, true, true},   {ID_COPY_KI2, true, true},       {ID_COPY_KI2_NO_COMMENT, true, false},
        {ID_COPY_CSA, true, true},   {ID_COPY_SFEN, true, false},     {ID_EDIT_COPY, false, false},
        {ID_COPY_POSITION_SFEN, false, false},                        {ID_COPY_POSITION_CSA, false, false},
    };
    const std::string moves = Moves();
    for (const auto& c : cases) {
        LoadGame(m_pDoc.get());
        const std::string shown = Shown();
        m_pView->GetCommandAction(c.nId)->trigger();
        // Another game in between, so that the paste has something to replace.
        m_pDoc->SetRecordData(MakeRecord(0, "1g1f"));
        m_pDoc->SetCurrentMove(1);
        CBoxCloser boxes;
        m_pView->GetCommandAction(ID_EDIT_PASTE)->trigger();
        EXPECT_TRUE(boxes.m_Texts.empty()) << c.nId << ": " << (boxes.m_Texts.empty() ? "" : boxes.m_Texts[0]);
        if (c.bRecord) {
            EXPECT_EQ(Moves(), moves) << c.nId;
            EXPECT_EQ(m_pDoc->m_nCurrentMove, 0) << c.nId;
            EXPECT_EQ(m_pDoc->m_strComment[1], c.bComments ? "一手目" : "") << c.nId;
        } else {
            EXPECT_EQ(Shown(), shown) << c.nId;
            EXPECT_EQ(m_pDoc->m_nPlayerKind[0], PLAYER_HUMAN) << c.nId;
            EXPECT_EQ(m_pDoc->m_nPlayerKind[1], PLAYER_ENGINE) << c.nId;
            EXPECT_EQ(m_pDoc->m_strName[0], "") << c.nId;
        }
        EXPECT_EQ(m_pView->m_listKifu->count(), m_pDoc->m_nLastMove + 1) << c.nId;
    }
}

// A comment typed but not yet stored reaches the KIF copy.
TEST_F(ViewFilesTest, KifCopyTakesTheTypedComment)
{
    m_pView->SetComment("打ったばかり");
    m_pView->GetCommandAction(ID_COPY_KIF)->trigger();
    EXPECT_NE(QApplication::clipboard()->text().toStdString().find("打ったばかり"), std::string::npos);
}

// Text that is no record, or a record its reader refuses, changes nothing: not even the running game.
TEST_F(ViewFilesTest, FailedPasteKeepsTheGame)
{
    StartGame();
    const std::string before = DocSnapshot(*m_pDoc);
    const std::string longText(2000, 'x');
    for (const std::string& text : {std::string("これは棋譜ではない\r\n"), longText,
                                    std::string("position startpos moves 7g7f 7g7f")}) {
        QApplication::clipboard()->setText(QString::fromStdString(text));
        CBoxCloser boxes;
        m_pView->GetCommandAction(ID_EDIT_PASTE)->trigger();
        ASSERT_EQ(boxes.m_Texts.size(), 1u) << text;
        EXPECT_EQ(boxes.m_Texts[0].rfind("盤面の取り込みに失敗しました", 0), 0u);
        EXPECT_LE(boxes.m_Texts[0].size(), std::string("盤面の取り込みに失敗しました\r\n\r\n").size() + 1024);
        EXPECT_EQ(DocSnapshot(*m_pDoc), before) << text;
    }
    EXPECT_NE(m_log.GetText().find(longText), std::string::npos) << "the whole text is logged";
    EXPECT_EQ(LogCount("クリップボードからのペースト失敗\r\n"), 3u);
}

// Three files dropped: only the first is loaded, shown at its end, and the log says so once.
TEST_F(ViewFilesTest, DropOfThreeFilesLoadsTheFirst)
{
    const QList<QUrl> urls = {QUrl::fromLocalFile(QString::fromStdString(WriteKif("一つ目 の棋譜.kif", "7g7f 3c3d 8h2b+"))),
                              QUrl::fromLocalFile(QString::fromStdString(WriteKif("b.kif", "2g2f"))),
                              QUrl::fromLocalFile(QString::fromStdString(WriteKif("c.kif", "1g1f")))};
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pView.get(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the view takes files";
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pView.get(), &drop);
    EXPECT_EQ(Moves(), "position startpos moves 7g7f 3c3d 8h2b+");
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 3);
    EXPECT_EQ(LogCount("複数のファイルには対応しません。\r\n"), 1u);
    EXPECT_EQ(LogCount("ファイルDROP ["), 1u);
}

// A dropped file that does not load leaves the running game as it was.
TEST_F(ViewFilesTest, FailedDropKeepsTheGame)
{
    StartGame();
    const std::string before = DocSnapshot(*m_pDoc);
    m_dir.Write("bad.kif", "手数----指手---------消費時間--\r\n   1 ９九王(11)\r\n");
    m_dir.Write("notes.txt", "7g7f");
    for (const char* szName : {"bad.kif", "notes.txt", "missing.kif"}) {
        EXPECT_FALSE(m_pView->OnDropFiles({QString::fromStdString(m_dir.Path(szName))})) << szName;
        EXPECT_EQ(DocSnapshot(*m_pDoc), before) << szName;
    }
    EXPECT_EQ(LogCount("読み込みに失敗しました。\r\n"), 3u);
}

// A record read only up to a bad move line is on the board with its moves before the line, and the
// record-file box names the line once, however it came: opened, dropped or pasted.
TEST_F(ViewFilesTest, PartialRecordShowsItsWarningOnce)
{
    const std::string text = "手合割：平手\r\n手数----指手---------消費時間--\r\n   1 ７六歩(77)\r\n"
                             "   2 ３四歩(33)\r\n   3 ７四歩(76)\r\n   4 ８四歩(83)\r\n";
    m_ui.m_strPath = m_dir.Write("partial.kif", Cp932(text));
    const struct {
        const char* m_szName;
        std::function<void()> m_fnLoad;
    } kRows[] = {
        {"open", [this] { m_pView->GetCommandAction(ID_FILE_OPEN)->trigger(); }},
        {"drop", [this] { EXPECT_TRUE(m_pView->OnDropFiles({QString::fromStdString(m_ui.m_strPath)})); }},
        {"paste", [&] { EXPECT_TRUE(m_pView->PasteText(text)); }},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        LoadGame(m_pDoc.get());
        m_ui.m_Messages.clear();
        row.m_fnLoad();
        EXPECT_EQ(Moves(), "position startpos moves 7g7f 3c3d");
        ASSERT_EQ(m_ui.m_Messages.size(), 1u);
        EXPECT_NE(m_ui.m_Messages[0].find("5行目: 指し手エラー [   3 ７四歩(76)]"), std::string::npos)
            << m_ui.m_Messages[0];
    }
    // A whole record opened afterwards shows no box.
    m_ui.m_strPath = WriteKif("whole.kif", "2g2f");
    m_ui.m_Messages.clear();
    m_pView->GetCommandAction(ID_FILE_OPEN)->trigger();
    EXPECT_EQ(Moves(), "position startpos moves 2g2f");
    EXPECT_TRUE(m_ui.m_Messages.empty());
}

// Open shows the record from its start; save writes what open reads back; a cancelled open changes nothing.
TEST_F(ViewFilesTest, OpenAndSaveThroughTheFileDialogs)
{
    m_ui.m_strPath = m_dir.Path("saved.kif");
    m_pView->GetCommandAction(ID_FILE_SAVE)->trigger();
    EXPECT_EQ(m_ui.m_LastSpec.m_strDefaultExt, "KIF");
    const std::string moves = Moves();

    m_pDoc->SetRecordData(MakeRecord(0, "1g1f"));
    m_pView->window()->setWindowTitle(QStringLiteral("other"));
    m_pView->GetCommandAction(ID_FILE_OPEN)->trigger();
    EXPECT_EQ(Moves(), moves);
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 0);
    EXPECT_EQ(m_pDoc->m_strComment[1], "一手目");
    EXPECT_EQ(m_pView->window()->windowTitle(), QStringLiteral("Tavrine Ver3.9.0 (64bit版)"));
    EXPECT_EQ(m_pView->m_listKifu->count(), 6);

    m_ui.m_strPath.clear();
    const std::string before = DocSnapshot(*m_pDoc);
    m_pView->GetCommandAction(ID_FILE_OPEN)->trigger();
    EXPECT_EQ(DocSnapshot(*m_pDoc), before);
    EXPECT_TRUE(m_ui.m_Messages.empty()) << m_ui.m_Messages.front();
}

// Saving during a game leaves the game and its clock running; the record of a game not yet ended has its
// start date and no end date, and reads back; once the game has ended it has both, the end not before the
// start.
TEST_F(ViewFilesTest, SavingDuringAGameKeepsItsClockAndItsDates)
{
    CGameFlow& flow = m_pView->GetFlow();
    auto now = CTurnClock::Clock::now();
    flow.TurnClock().SetNow([&now] { return now; });
    CNewGameConditions c = flow.BeginNewGame();
    c.nPlayerKind[0] = c.nPlayerKind[1] = PLAYER_HUMAN;
    c.nStartIdx = 0;
    flow.NewGame(c);
    now += std::chrono::seconds(5);
    CSST move;
    ASSERT_TRUE(move.SetFromUSI("7g7f", m_pDoc->m_CurrentBoard));
    flow.ExecuteHumanMove(move);
    now += std::chrono::seconds(137);  // the second player thinks
    ASSERT_EQ(m_pView->GetInfoLines()[3], "    2:17 (02:17)");

    const auto readKif = [this](const std::string& name) {
        std::string text;
        EXPECT_TRUE(Cp932ToUtf8(m_dir.Read(name), text));
        return text;
    };
    m_ui.m_strPath = m_dir.Path("running.kif");
    m_pView->GetCommandAction(ID_FILE_SAVE)->trigger();
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_WAIT_INPUT) << "the game goes on";
    EXPECT_EQ(m_pView->GetInfoLines()[3], "    2:17 (02:17)");
    now += std::chrono::seconds(2);
    EXPECT_EQ(m_pView->GetInfoLines()[3], "    2:19 (02:19)") << "the clock runs on";
    const std::string running = readKif("running.kif");
    EXPECT_NE(running.find("開始日時：" + m_pDoc->m_strStartTime + "\r\n"), std::string::npos) << running;
    EXPECT_EQ(running.find("終了日時"), std::string::npos) << running;
    CTavrineDoc readBack;
    readBack.m_pFileUi = &m_ui;
    ASSERT_EQ(readBack.LoadKifFile(m_dir.Path("running.kif").c_str()), 1);
    EXPECT_EQ(readBack.m_nLastMove, 1);
    EXPECT_EQ(readBack.m_nTime[0], 5);
    EXPECT_EQ(readBack.m_strStartTime, m_pDoc->m_strStartTime);
    EXPECT_EQ(readBack.m_strEndTime, "");

    flow.OnResign();
    m_ui.m_strPath = m_dir.Path("ended.kif");
    m_pView->GetCommandAction(ID_FILE_SAVE)->trigger();
    const std::string ended = readKif("ended.kif");
    const std::size_t nEnd = ended.find("終了日時：");
    ASSERT_NE(nEnd, std::string::npos) << ended;
    const std::string endDate = ended.substr(nEnd + std::string("終了日時：").size(), m_pDoc->m_strStartTime.size());
    EXPECT_GE(endDate, m_pDoc->m_strStartTime) << ended;
    flow.TurnClock().SetNow({});
}

// Picking a line of the record list puts the board on that position, in the list's own way too.
TEST_F(ViewFilesTest, ListSelectionMovesTheCursor)
{
    StartGame();
    m_pView->OnKifuListSelChange(2);
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 2);
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_STOPPED) << "a running game is interrupted";
    CBoard expected = m_pDoc->m_StartBoard;
    for (int i = 0; i < 2; i++) {
        CBoardUndo undo;
        undo.ClearLog();
        expected.Move(m_pDoc->m_Kifu.m_pSST[i], undo);
    }
    EXPECT_EQ(Shown(), expected.GetSFENString(0));

    // Two steps down with the keys on the list.
    m_pView->show();
    m_pView->activateWindow();
    m_pView->m_listKifu->setFocus();
    QCoreApplication::processEvents();
    for (int i = 0; i < 2; i++) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(m_pView->m_listKifu, &down);
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_pView->hasFocus()) << "the keys act on the board again";
        m_pView->m_listKifu->setFocus();
    }
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 4);
    // The game setting the list's line itself is no pick, even with the list focused.
    m_pView->m_listKifu->setFocus();
    m_pView->SelectKifuLine(4);
    m_pView->SelectKifuLine(1);
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 4);
}

// During a network game nothing that would interrupt it runs, and saving leaves it running.
TEST_F(ViewFilesTest, NetworkGameRefusesInterruptingCommands)
{
    tcptest::CFd listen = tcptest::Listen();
    QueueReceiver receiver;
    m_pView->m_tcp.StartClient(&receiver, {"127.0.0.1", tcptest::BoundPort(listen.Get()), "alice", "pw", 0});
    tcptest::CFd peer = tcptest::Accept(listen.Get());
    ASSERT_TRUE(tcptest::WaitUntil([&] { return m_pView->m_tcp.GetConnectState() == 2; }));
    StartGame();
    m_pDoc->m_nPlayerKind[1] = PLAYER_TCP_CLIENT;
    m_pDoc->m_nTcpState = 10;
    const std::string before = DocSnapshot(*m_pDoc);
    m_pView->UpdateCommandStates();
    for (int nId : {int(ID_NEW_GAME), int(ID_FILE_OPEN), int(ID_EDIT_PASTE)})
        EXPECT_FALSE(m_pView->GetCommandAction(nId)->isEnabled()) << nId;

    QApplication::clipboard()->setText(QString::fromStdString(m_pDoc->m_CurrentBoard.GetSFENString(1)));
    m_ui.m_strPath = WriteKif("drop.kif", "2g2f");
    m_pView->OnEditPaste();
    m_pView->OnFileOpen();
    EXPECT_FALSE(m_pView->OnDropFiles({QString::fromStdString(m_ui.m_strPath)}));
    m_pView->OnKifuListSelChange(1);
    EXPECT_EQ(DocSnapshot(*m_pDoc), before);

    m_ui.m_strPath = m_dir.Path("during.kif");
    m_pView->OnFileSave();
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_WAIT_INPUT) << "saving goes on with the game";
    EXPECT_FALSE(m_dir.Read("during.kif").empty());
    m_pDoc->m_nTcpState = 0;
    m_pView->UpdateCommandStates();
    EXPECT_TRUE(m_pView->GetCommandAction(ID_FILE_OPEN)->isEnabled());
    m_pView->m_tcp.Close();  // before its receiver here goes: the peer's close would be reported to it
}

}  // namespace
