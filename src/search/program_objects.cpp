#include "search/program_objects.h"

#include <algorithm>

#include "board/board.h"
#include "search/engine_data.h"
#include "search/search.h"
#include "search/search_request.h"
#include "shared/info_window.h"
#include "shared/setting.h"
#include "shared/tree_view.h"
#include "shared/utility.h"

namespace {

// Makes the object when its global is free; the caller keeps what was made (null: nothing). The global
// is a plain pointer or the engine state's reference to the one engine pointer.
template <class TGlobal, class Make>
auto MakeGlobal(TGlobal& global, Make make) -> decltype(make())
{
    if (global != nullptr)
        return nullptr;
    auto* pMade = make();
    global = pMade;
    return pMade;
}

// Frees an object made here and clears its global when the global still shows it.
template <class T, class TGlobal>
void FreeGlobal(T*& pOwned, TGlobal& global)
{
    if (pOwned == nullptr)
        return;
    if (static_cast<T*>(global) == pOwned)
        global = nullptr;
    delete pOwned;
    pOwned = nullptr;
}

}  // namespace

CProgramObjects::CProgramObjects(const CProgramObjectsOptions& options)
{
    CreateBasics(options);
    CreateEngine(options);
}

CProgramObjects::~CProgramObjects()
{
    Release();
}

void CProgramObjects::CreateBasics(const CProgramObjectsOptions& options)
{
    // Settings first: everything after reads them. Then the output, so that all that follows can log.
    if (options.bSetting)
        m_pSetting = MakeGlobal(g_pSetting, [&] {
            return options.strIniPath.empty() ? new CSetting() : new CSetting(options.strIniPath);
        });
    if (options.bOutput)
        m_pInfoWindow = MakeGlobal(g_pInfoWindow, [&] {
            if (options.nOutputLevel >= 0)
                return new CInfoWindow(options.nOutputLevel, false, "");
            const std::string path = options.strLogPath.empty() ? GetDataPath("Tavrine.log") : options.strLogPath;
            return g_pSetting != nullptr
                       ? new CInfoWindow(g_pSetting->m_nOutputLevel, g_pSetting->m_bOutputFile != 0, path)
                       : new CInfoWindow(0, false, "");
        });
    if (options.bTreeView)
        m_pTreeView = MakeGlobal(g_pDlgTreeView, [] { return new DlgTreeView; });

    // Random numbers: play variety from the counter; hash keys always from the same seed.
    SeedLcg();
    InitHashKeyTable();
}

void CProgramObjects::CreateEngine(const CProgramObjectsOptions& options)
{
    // The engine state (tables sized from HASH_SIZE, formations, strategies, parameters), then its twelve
    // opening books.
    if (options.bEngine) {
        m_pEngine = MakeGlobal(g_pEngineData, [] { return new CEngineData; });
        if (m_pEngine != nullptr && options.bBooks)
            m_pEngine->LoadBooks();
    }
    // The controller prepares its thread records from the settings' thread count.
    if (options.bSearch) {
        if (m_pSetting != nullptr && options.nSearchThreads > 0)
            m_pSetting->m_nSearchThreads = std::min(options.nSearchThreads, static_cast<int>(SEARCH_THREAD_MAX));
        m_pSearch = MakeGlobal(g_pSearch, [] { return new CSearch; });
        if (m_pSearch != nullptr)
            m_pDoor = new CSearchDoor(*m_pSearch, nullptr);
    }
}

void CProgramObjects::ReleaseEngine()
{
    // A running search still reads the engine state: it is stopped and its threads joined first.
    delete m_pDoor;
    m_pDoor = nullptr;
    if (m_pSearch != nullptr)
        m_pSearch->Stop();
    FreeGlobal(m_pSearch, g_pSearch);
    FreeGlobal(m_pEngine, g_pEngineData);
}

void CProgramObjects::ReleaseBasics()
{
    FreeGlobal(m_pInfoWindow, g_pInfoWindow);
    FreeGlobal(m_pTreeView, g_pDlgTreeView);
    FreeGlobal(m_pSetting, g_pSetting);
}

void CProgramObjects::Release()
{
    ReleaseEngine();
    ReleaseBasics();
}

std::vector<std::string> CollectStartupWarnings(const CSetting* pSetting, const CEngineData* pEngine)
{
    std::vector<std::string> warnings;
    if (pSetting != nullptr && !pSetting->m_strFileError.empty())
        warnings.push_back("設定ファイルを読めなかったため、初期設定で起動しました (" + pSetting->m_strFileError + ")");
    if (pSetting != nullptr && !pSetting->m_strFileDamage.empty())
        warnings.push_back("設定ファイルに壊れた行があるため、その行の設定は初期値で起動しました (" + pSetting->m_strFileDamage +
                           ")");
    if (pEngine != nullptr)
        warnings.insert(warnings.end(), pEngine->m_DataWarnings.begin(), pEngine->m_DataWarnings.end());
    return warnings;
}
