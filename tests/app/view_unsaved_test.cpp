// Work not saved is never lost without a question: closing the window, opening, dropping or pasting
// another record and starting a new game ask when the record changed since it was opened or saved, and
// the answer decides (save, discard, cancel).
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>

#include "../records/records_test_util.h"
#include "app/main_frame.h"
#include "view_test_fixture.h"

namespace {

using ESaveAnswer = CTavrineView::ESaveAnswer;

// Rejects every modal dialog that opens (the new-game dialog) while it lives.
class CDialogRejecter {
public:
    CDialogRejecter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                m_nRejected++;
                pDialog->reject();
            }
        });
        m_timer.start(5);
    }
    int m_nRejected = 0;

private:
    QTimer m_timer;
};

class ViewUnsavedTest : public CViewFixture {
public:  // the cases of a table reach them
    using CViewFixture::m_dir;
    using CViewFixture::m_pDoc;
    static void SetUpTestSuite() { InitHashKeyTable(); }
    ViewUnsavedTest()
    {
        m_pView = new CTavrineView(m_pDoc.get(), nullptr, m_dir.Path(""));
        m_frame.SetBoardView(m_pView);
        m_pView->AttachToFrame(m_frame);
        m_pView->OnInitialUpdate({nullptr, QString()});
        m_pDoc->m_pFileUi = &m_ui;
        m_frame.SetCloseGuard([this] { return m_pView->ConfirmDiscardRecord(); });
        m_pView->m_fnAskSaveChanges = [this] {
            m_nAsked++;
            return m_answer;
        };
        m_frame.show();
        m_strOther = WriteKif("other.kif", "2g2f 8c8d");
    }
    ~ViewUnsavedTest() override
    {
        m_pDoc->m_pFileUi = nullptr;
        m_frame.SetCloseGuard({});
        m_frame.SetBoardView(nullptr);
    }
    // A record file written by the save command of a document of its own.
    std::string WriteKif(const std::string& name, const std::string& usi)
    {
        CTavrineDoc doc;
        doc.SetRecordData(MakeRecord(0, usi));
        CTestFileUi ui;
        ui.m_strPath = m_dir.Path(name);
        doc.m_pFileUi = &ui;
        EXPECT_EQ(doc.SaveKifFile(), 1);
        return ui.m_strPath;
    }
    // A record opened through the open command, as a person opens one: three moves, the cursor at 0.
    // The earlier case's changes are given up.
    void OpenSavedRecord()
    {
        const ESaveAnswer answer = m_answer;
        m_answer = ESaveAnswer::DISCARD;
        m_ui.m_strPath = WriteKif("opened.kif", "7g7f 3c3d 8h2b+");
        m_pView->OnFileOpen();
        m_ui.m_strPath.clear();
        m_answer = answer;
        ASSERT_EQ(m_pDoc->m_nLastMove, 3);
        ASSERT_FALSE(m_pView->IsRecordModified());
    }
    // The position on the board with a move played by a person.
    void PlayMove(const std::string& usi)
    {
        CSST sst;
        ASSERT_TRUE(sst.SetFromUSI(usi, m_pDoc->m_CurrentBoard));
        m_pView->GetFlow().ExecuteHumanMove(sst);
    }
    // Everything the person would lose: the record, the cursor, the comment box, the window.
    std::string State() const
    {
        return DocSnapshot(*m_pDoc) + "|" + m_pView->m_editComment->toPlainText().toStdString() + "|" +
               (m_frame.isVisible() ? "shown" : "closed");
    }
    std::string Moves() const
    {
        std::string usi;
        m_pDoc->GetSfenText(&usi);
        return usi;
    }

    CMainFrame m_frame;
    CTavrineView* m_pView = nullptr;  // the frame's
    CTestFileUi m_ui;
    std::string m_strOther;
    int m_nAsked = 0;
    ESaveAnswer m_answer = ESaveAnswer::CANCEL;
};

// Each command that replaces the record or ends the program asks exactly when the record changed since it
// was opened or saved; cancelled, it leaves everything as it was.
TEST_F(ViewUnsavedTest, ChangedRecordAsksBeforeEachCommandAndCancelKeepsIt)
{
    const struct {
        const char* szChange;
        bool bChanged;
        std::function<void(ViewUnsavedTest&)> fnChange;
    } changes[] = {
        {"nothing since opened", false, [](ViewUnsavedTest&) {}},
        {"cursor moved", false, [](ViewUnsavedTest& t) { t.m_pView->GetFlow().GoToMove(1002, 1); }},
        {"move played", true, [](ViewUnsavedTest& t) { t.PlayMove("2g2f"); }},
        {"comment typed", true, [](ViewUnsavedTest& t) { t.m_pView->m_editComment->insertPlainText("狙いの一手"); }},
        {"comment typed and stored", true,
         [](ViewUnsavedTest& t) {
             t.m_pView->m_editComment->insertPlainText("狙いの一手");
             t.m_pView->GetFlow().GoToMove(1001, 1);
         }},
        {"evaluation added", true, [](ViewUnsavedTest& t) { t.m_pDoc->m_nEval[2] = 345; }},
        {"move played, then saved", false,
         [](ViewUnsavedTest& t) {
             t.PlayMove("2g2f");
             t.m_ui.m_strPath = t.m_dir.Path("saved.kif");
             t.m_pView->OnFileSave();
             t.m_ui.m_strPath.clear();
         }},
        {"comment typed, then saved", false,
         [](ViewUnsavedTest& t) {
             t.m_pView->m_editComment->insertPlainText("狙いの一手");
             t.m_ui.m_strPath = t.m_dir.Path("saved.kif");
             t.m_pView->OnFileSave();
             t.m_ui.m_strPath.clear();
         }},
    };
    const struct {
        const char* szCommand;
        std::function<void(ViewUnsavedTest&)> fnRun;
    } commands[] = {
        {"open",
         [](ViewUnsavedTest& t) {
             t.m_ui.m_strPath = t.m_strOther;
             t.m_pView->OnFileOpen();
             t.m_ui.m_strPath.clear();
         }},
        {"drop", [](ViewUnsavedTest& t) { t.m_pView->OnDropFiles({QString::fromStdString(t.m_strOther)}); }},
        {"paste", [](ViewUnsavedTest& t) { t.m_pView->PasteText("position startpos moves 2g2f 8c8d"); }},
        {"new game",
         [](ViewUnsavedTest& t) {
             CDialogRejecter rejecter;
             t.m_pView->OnNewGame();
         }},
        {"close", [](ViewUnsavedTest& t) { t.m_frame.close(); }},
    };
    for (const auto& change : changes) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(change.szChange) + " / " + command.szCommand);
            OpenSavedRecord();
            change.fnChange(*this);
            const std::string before = State();
            m_nAsked = 0;
            command.fnRun(*this);
            EXPECT_EQ(m_nAsked, change.bChanged ? 1 : 0);
            if (change.bChanged)
                EXPECT_EQ(State(), before) << "cancel keeps everything";
            m_frame.show();
        }
    }
}

// The other answers: discard goes on; save goes on once the record is written, and not when the save
// dialog is cancelled or the file cannot be written.
TEST_F(ViewUnsavedTest, SaveGoesOnOnlyWhenWrittenAndDiscardGoesOn)
{
    const struct {
        ESaveAnswer answer;
        const char* szSavePath;  // the save dialog's answer; "" cancels it
        bool bGoesOn;
    } cases[] = {
        {ESaveAnswer::DISCARD, "", true},
        {ESaveAnswer::SAVE, "kept.kif", true},
        {ESaveAnswer::SAVE, "", false},
        {ESaveAnswer::SAVE, "no such folder/kept.kif", false},
        {ESaveAnswer::CANCEL, "kept.kif", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.szSavePath) + " " + std::to_string(static_cast<int>(c.answer)));
        OpenSavedRecord();
        PlayMove("2g2f");
        const std::string played = Moves();
        std::remove(m_dir.Path("kept.kif").c_str());
        m_answer = c.answer;
        m_ui.m_strPath = *c.szSavePath != '\0' ? m_dir.Path(c.szSavePath) : "";
        m_pView->PasteText("position startpos moves 1g1f");
        m_ui.m_strPath.clear();
        EXPECT_EQ(Moves(), c.bGoesOn ? "position startpos moves 1g1f" : played);
        const bool bSaved = c.answer == ESaveAnswer::SAVE && c.bGoesOn;
        EXPECT_EQ(m_dir.Read("kept.kif").find(Cp932("２六歩")) != std::string::npos, bSaved);
        // Once replaced, the new record counts as unchanged; the record kept still counts as changed.
        EXPECT_EQ(m_pView->IsRecordModified(), !c.bGoesOn);
    }
    // The window closes on discard, stays on cancel.
    m_answer = ESaveAnswer::CANCEL;
    EXPECT_FALSE(m_frame.close());
    EXPECT_TRUE(m_frame.isVisible());
    m_answer = ESaveAnswer::DISCARD;
    EXPECT_TRUE(m_frame.close());
}

}  // namespace
