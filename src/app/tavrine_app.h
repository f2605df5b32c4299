// The application object: creates the program-wide objects in their fixed order (through
// CProgramObjects) with the windows that show them, the evaluation graph, the chat window and the document, writes the
// start-up report, opens the main window, and frees everything again in reverse order at exit.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include <QStringList>

#include "search/program_objects.h"
#include "search/search_request.h"

class CDlgChat;
class CDlgEvalGraph;
class CInfoWindowDlg;
class CMainFrame;
class CTavrineDoc;
class CTreeViewDlg;
class QTranslator;

// Installs Qt's Japanese translations (qtbase_ja from Qt's translations folder) into the running
// application, whatever the desktop's locale. The translator belongs to the application; null when the
// catalogue is not there (Qt's English stays).
QTranslator* InstallJapaneseTranslations();

class CTavrineApp {
public:
    // strDataDir: the program data folder, ending in "/"; empty means the program folder's "Data/".
    explicit CTavrineApp(std::string strDataDir = {});
    ~CTavrineApp();

    // Start-up, on the UI thread after the QApplication exists; args as QCoreApplication::arguments().
    // 1 when the main window was created and shown.
    int InitInstance(const QStringList& args);
    // Exit: frees the program-wide objects; returns nExitCode. A tool job that has not ended within the
    // tool wait after its stop still uses the engine: then the process ends at once with nExitCode,
    // nothing freed.
    int ExitInstance(int nExitCode = 0);

    // Stops every tool job of the main window and waits for them, all within the bound; true when all
    // have ended (none running is true).
    bool EndToolWork(std::chrono::milliseconds bound);
    // The longest the exit waits for the tool jobs to end after their stop.
    void SetToolWait(std::chrono::milliseconds bound) { m_toolWait = bound; }

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CInfoWindowDlg* GetInfoWindowDlg() const { return m_pInfoWindowDlg.get(); }
    CTreeViewDlg* GetTreeViewDlg() const { return m_pTreeViewDlg.get(); }
    // The one game of the program, from the engine's creation to the exit.
    CTavrineDoc* GetDocument() const { return m_pDoc.get(); }
    // The door to the engine, while the engine exists.
    CSearchDoor* GetSearchDoor() const { return m_objects.Door(); }
    const std::string& GetDataDir() const { return m_strDataDir; }
    // The game record named on the command line, for the board view's first display.
    const QString& GetCommandLinePath() const { return m_strCommandLinePath; }

private:
    void CreateOutputWindow();
    void CreateTreeWindow();
    void PinUiThread();
    void CreateChatWindow();
    void KeepToolWindowsAboveTheMainWindow();
    void ShowEvalGraphAsSaved();
    void ShowLoaderErrors();
    void OnMainWindowClosed();

    std::string m_strDataDir;
    QString m_strCommandLinePath;
    std::chrono::milliseconds m_toolWait{10000};
    CProgramObjects m_objects;  // the program-wide objects the windows below show
    std::unique_ptr<CInfoWindowDlg> m_pInfoWindowDlg;
    std::unique_ptr<CTreeViewDlg> m_pTreeViewDlg;
    std::unique_ptr<CDlgEvalGraph> m_pEvalGraph;  // g_pDlgEvalGraph while it exists
    std::unique_ptr<CDlgChat> m_pChat;            // g_pDlgChat while it exists
    std::unique_ptr<CTavrineDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
