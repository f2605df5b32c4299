// The program-wide objects in their start-up order: the settings (g_pSetting), the output window's core
// (g_pInfoWindow), the search-tree model (g_pDlgTreeView), the random generators and the position hash
// keys, the engine state (g_pEngineData) with its books, and the search controller (g_pSearch). The
// program, tavrine-cli and the test fixtures build them here, whole or in part, and free them in the exit
// order: the search controller (its search stopped first), the engine state, the output window, the
// search-tree model, the settings. The windows that show them belong to the program, attached around this.
#pragma once
#include <string>
#include <vector>

class CEngineData;
class CInfoWindow;
class CSearch;
class CSearchDoor;
class CSetting;
class DlgTreeView;

// What to build. The defaults build what the program builds at start-up.
struct CProgramObjectsOptions {
    bool bSetting = true;
    std::string strIniPath;        // empty: the program's "Data/Tavrine.ini"
    bool bOutput = true;
    int nOutputLevel = -1;         // -1: OUTPUT_LEVEL and OUTPUT_FILE of the settings; else this level, no file
    std::string strLogPath;        // the log file the settings may ask for; empty: the program's "Data/Tavrine.log"
    bool bTreeView = true;
    bool bEngine = true;
    bool bBooks = true;            // the twelve opening books, loaded right after the engine state
    bool bSearch = true;
    int nSearchThreads = 0;        // above 0: replaces the thread count of the settings built here

    // The engine state alone, its books not loaded, with the keys it needs; no settings (their readers
    // use built-in defaults), no output, no controller: the evaluation tools and tests.
    static CProgramObjectsOptions EngineStateOnly()
    {
        CProgramObjectsOptions options;
        options.bSetting = options.bOutput = options.bTreeView = options.bBooks = options.bSearch = false;
        return options;
    }
};

// Owns what it built: each object is made only when asked for and when its global pointer is still null
// (a global set by someone else is neither replaced nor freed), and the global is cleared when the
// object is freed. Building runs in two steps so that the program can write its start-up report
// between them; the one-step constructor serves everyone else.
class CProgramObjects {
public:
    CProgramObjects() = default;
    // Both steps.
    explicit CProgramObjects(const CProgramObjectsOptions& options);
    ~CProgramObjects();
    CProgramObjects(const CProgramObjects&) = delete;
    CProgramObjects& operator=(const CProgramObjects&) = delete;

    // Settings, output, search-tree model, then the random generators and hash keys.
    void CreateBasics(const CProgramObjectsOptions& options);
    // The engine state and its books, then the search controller.
    void CreateEngine(const CProgramObjectsOptions& options);

    // Stops a running search, frees the search controller, then the engine state.
    void ReleaseEngine();
    // The output window, the search-tree model, then the settings.
    void ReleaseBasics();
    // Both, in that order: everything this object built.
    void Release();

    // The objects built here; null for those not built (or left to someone else).
    CSetting* Setting() const { return m_pSetting; }
    CInfoWindow* InfoWindow() const { return m_pInfoWindow; }
    DlgTreeView* TreeView() const { return m_pTreeView; }
    CEngineData* Engine() const { return m_pEngine; }
    CSearch* Search() const { return m_pSearch; }
    // The program's door to its controller, built and freed with it; its receiver is set by the window
    // that takes the engine's results.
    CSearchDoor* Door() const { return m_pDoor; }

private:
    CSetting* m_pSetting = nullptr;
    CInfoWindow* m_pInfoWindow = nullptr;
    DlgTreeView* m_pTreeView = nullptr;
    CEngineData* m_pEngine = nullptr;
    CSearch* m_pSearch = nullptr;
    CSearchDoor* m_pDoor = nullptr;
};

// What the person must see at start-up, one Japanese line each, whatever the output level (the window's
// banner, the command line's "warning: " lines): why the settings file was not read, or which of its
// lines could not be (their defaults then stand), then the engine's data warnings. Either may be null.
// Empty when all was read.
std::vector<std::string> CollectStartupWarnings(const CSetting* pSetting, const CEngineData* pEngine);
