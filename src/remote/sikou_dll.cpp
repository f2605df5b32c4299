#include "remote/sikou_dll.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/system_info.h"
#include "shared/info_window.h"
#include "shared/setting.h"

namespace {

constexpr COLORREF SIKOU_COLOUR = 0x005050;
constexpr COLORREF SIKOU_ERROR_COLOUR = 0x000080;
constexpr int EVAL_OFFSET = 32601;

using PfnSikouIni = void (*)(int*);
using PfnSikouIniXt0 = void (*)(int*, const char*);
using PfnSikou = int (*)(int, std::uint8_t*, int*, int*, int*, int*);
using PfnSikouEnd = void (*)();

std::string Format(const char* szFormat, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(buffer, sizeof buffer, szFormat, args);
    va_end(args);
    return buffer;
}

void Log(const std::string& text) { OutputLog(text, SIKOU_COLOUR, 0); }
void LogError(const std::string& text) { OutputLog(text, SIKOU_ERROR_COLOUR, 0); }

// CSA piece codes by kind + 8 * promoted; "--" marks kinds that never promote.
constexpr const char* CSA_PIECE[16] = {"OU", "HI", "KA", "KI", "GI", "KE", "KY", "FU",
                                       "--", "RY", "UM", "--", "NG", "NK", "NY", "TO"};

}  // namespace

// The loaded library, shared by the link and its thinks: a think that outlives a stop keeps the code
// it runs in mapped, and the stop flag the library was handed stays valid.
struct CSikouLibrary {
    void* hModule = nullptr;
    PfnSikouIni pfnSikouIni = nullptr;
    PfnSikouIniXt0 pfnSikouIniXt0 = nullptr;
    PfnSikou pfnSikou = nullptr;
    PfnSikouEnd pfnSikouEnd = nullptr;
    // 0 while a think may run, 1 stop requested, -1 after the link was destroyed. The library reads
    // it through the plain int address it was given at initialisation.
    std::atomic<int> nStop{0};
    std::mutex mutexNotify;
    MessageReceiver* pNotify = nullptr;  // cleared when the link goes, so a late think posts nowhere

    ~CSikouLibrary()
    {
        if (hModule != nullptr)
            dlclose(hModule);
    }
    int* StopAddress() { return reinterpret_cast<int*>(&nStop); }
};
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

// One think: its own copy of the position and record, and the converted answer.
struct CSikouThink {
    std::shared_ptr<CSikouLibrary> pLibrary;
    CSikouDll* pLink = nullptr;
    std::uint32_t nGeneration = 0;
    CBoard board;
    int tesu = 0;
    std::vector<std::uint8_t> kifu;  // two bytes a move, the whole record
    int timer_sec[2] = {0, 0};

    SikouFinish nKind = SIKOU_FINISH_STALE;
    std::string strResult;
    int nResultEval = 0;
    std::string strError;

    std::mutex mutex;
    std::condition_variable cv;
    bool bDone = false;

    void Run();
    void Convert(int result, int i_moto, int i_saki, int i_naru);
    bool ConvertMove(int result, int i_moto, int i_saki, int i_naru);
    void Finish();
};

CSikouDll::CSikouDll() = default;

CSikouDll::~CSikouDll()
{
    Stop();
    if (m_pLibrary != nullptr) {
        m_pLibrary->nStop.store(-1);
        const std::lock_guard<std::mutex> lock(m_pLibrary->mutexNotify);
        m_pLibrary->pNotify = nullptr;
    }
}

bool CSikouDll::IsPresent(const std::string& strPath)
{
    const std::string path = strPath.empty() ? GetExeDirPath() + SIKOU_LIBRARY_NAME : strPath;
    return !path.empty() && path[0] == '/' && ::access(path.c_str(), R_OK) == 0;
}

int CSikouDll::Load(MessageReceiver* pNotify, const std::string& strPath)
{
    // Only an absolute path: a library is never picked up from the working directory.
    const std::string path = strPath.empty() ? GetExeDirPath() + SIKOU_LIBRARY_NAME : strPath;
    if (path.empty() || path[0] != '/') {
        LogError(Format("【SIKOU.DLL】 絶対パスではないため読み込みません:[%s]\r\n", path.c_str()));
        return 0;
    }
    void* hModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (hModule == nullptr) {
        if (g_pSetting != nullptr && g_pSetting->m_bDebug)
            OutputLog("sikou.dllが読み込めません → sikou.dllは使用しません\r\n", 0x000000, 0);
        return 0;
    }
    auto pLibrary = std::make_shared<CSikouLibrary>();
    pLibrary->hModule = hModule;
    pLibrary->pfnSikouIni = reinterpret_cast<PfnSikouIni>(dlsym(hModule, "sikou_ini"));
    pLibrary->pfnSikouIniXt0 = reinterpret_cast<PfnSikouIniXt0>(dlsym(hModule, "sikou_ini_xt0"));
    pLibrary->pfnSikou = reinterpret_cast<PfnSikou>(dlsym(hModule, "sikou"));
    pLibrary->pfnSikouEnd = reinterpret_cast<PfnSikouEnd>(dlsym(hModule, "sikou_end"));
    if (pLibrary->pfnSikouIni == nullptr || pLibrary->pfnSikou == nullptr || pLibrary->pfnSikouEnd == nullptr)
        return 0;  // the library is closed with its holder
    pLibrary->pNotify = pNotify;
    Stop();
    m_pLibrary = std::move(pLibrary);
    Log("【SIKOU.DLL】 SIKOU.DLLが利用可能です\r\n");
    return 1;
}

int CSikouDll::Init(const CBoard* pStart)
{
    Log("【SIKOU.DLL】 思考初期化開始\r\n");
    if (m_pLibrary == nullptr) {
        LogError("【SIKOU.DLL】 SIKOU.DLLが無効です\r\n");
        return 0;
    }
    if (pStart->IsHirate()) {
        m_pLibrary->pfnSikouIni(m_pLibrary->StopAddress());
    } else if (m_pLibrary->pfnSikouIniXt0 != nullptr) {
        Log("【SIKOU.DLL】 拡張モードで初期局面を指定して初期化\r\n");
        const std::string csa = pStart->GetCSAString(1);
        Log(csa);
        m_pLibrary->pfnSikouIniXt0(m_pLibrary->StopAddress(), csa.c_str());
    } else {
        LogError("【SIKOU.DLL】 SIKOU.DLLが初期局面の指定に対応していません\r\n");
        return 0;
    }
    Log("【SIKOU.DLL】 思考初期化終了\r\n");
    return 1;
}

int CSikouDll::Start(const CBoard* pBoard, const CSSTBase* pRecord, const int* pTimes)
{
    if (m_pLibrary == nullptr)
        return 0;
    Stop();
    // Let a finished worker go before a new one takes its place.
    if (m_thread.joinable())
        m_thread.join();

    auto pThink = std::make_shared<CSikouThink>();
    pThink->pLibrary = m_pLibrary;
    pThink->pLink = this;
    pThink->nGeneration = m_nGeneration.fetch_add(1) + 1;
    pThink->board = *pBoard;
    FillRecord(*pThink, pRecord, pTimes);

    m_pLibrary->nStop.store(0);
    m_strResult.clear();
    m_nResultEval = 0;
    m_strError.clear();
    m_pThink = pThink;
    m_thread = std::thread([pThink] {
        LowerCurrentThreadPriority();
        pThink->Run();
    });
    return 1;
}

void CSikouDll::FillRecord(CSikouThink& think, const CSSTBase* pRecord, const int* pTimes) const
{
    // The moves of the record up to its first entry that is no move (a closing special move).
    int nMoves = 0;
    while (pRecord != nullptr && nMoves < pRecord->m_nSize && (*pRecord)[nMoves].IsMove() &&
           (*pRecord)[nMoves].m_nStatus == SST_MOVE)
        nMoves++;
    think.tesu = nMoves;
    think.kifu.assign(static_cast<std::size_t>(nMoves) * 2 + 2, 0);
    for (int i = 0; i < nMoves; i++)
        EncodeMove((*pRecord)[i], &think.kifu[static_cast<std::size_t>(i) * 2]);
    // Each side's cumulative time after its last move.
    for (int i = nMoves - 1; i >= 0 && i >= nMoves - 2 && pTimes != nullptr; i--)
        think.timer_sec[(*pRecord)[i].m_nSrcOwner & 1] = pTimes[i];
}

void CSikouThink::Run()
{
    Log(Format("【SIKOU.DLL】 開始 === tesu:%d  timer_sec[0]:%d  timer_sec[1]:%d\r\n", tesu, timer_sec[0],
               timer_sec[1]));
    int i_moto = 0, i_saki = 0, i_naru = 0;
    const int result = pLibrary->pfnSikou(tesu, kifu.data(), timer_sec, &i_moto, &i_saki, &i_naru);
    Log(Format("【SIKOU.DLL】 終了 === return:%d i_moto:%d i_saki:%d i_naru:%d\r\n", result, i_moto, i_saki,
               i_naru));
    Convert(result, i_moto, i_saki, i_naru);
    Finish();
}

void CSikouThink::Convert(int result, int i_moto, int i_saki, int i_naru)
{
    nResultEval = 0;
    nKind = SIKOU_FINISH_MOVE;
    if (result == 0)
        strResult = "%TORYO";
    else if (result == -4)
        strResult = "%HIKIWAKE";
    else if (result == -5)
        strResult = "%KACHI";
    else if (!ConvertMove(result, i_moto, i_saki, i_naru)) {
        nKind = SIKOU_FINISH_ERROR;
        strError = Format("【SIKOU.DLL】 不正な応答 return:%d i_moto:%d i_saki:%d i_naru:%d\r\n", result,
                          i_moto, i_saki, i_naru);
        LogError(strError);
        return;
    }
    Log(Format("【SIKOU.DLL】 変換後[%s] 評価値[%d]\r\n", strResult.c_str(), nResultEval));
}

// Builds the CSA text of a move answer; false when a square, piece or flag is outside the encoding.
bool CSikouThink::ConvertMove(int result, int i_moto, int i_saki, int i_naru)
{
    const int to = CSikouDll::FromSquare(i_saki);
    if (to == 0 || (i_naru != 0 && i_naru != 1))
        return false;
    const int side = board.m_nSide & 1;
    int kind = 0;
    std::string text = side == 0 ? "+" : "-";
    if (i_moto >= 101 && i_moto <= 107) {
        kind = 108 - i_moto;
        text += "00";
    } else {
        const int from = CSikouDll::FromSquare(i_moto);
        if (from == 0)
            return false;
        const int code = board.BoardInfo[from];
        if (code == SQ_EMPTY || code == SQ_WALL || (code >> 4 & 1) != side)
            return false;  // no piece of the side to move there
        kind = code & 7;
        if (code & 8)
            i_naru = 1;
        text += Format("%d%d", PosFile(from), PosRank(from));
    }
    const char* szPiece = CSA_PIECE[kind + 8 * i_naru];
    if (szPiece[0] == '-')
        return false;
    text += Format("%d%d%s", PosFile(to), PosRank(to), szPiece);
    strResult = text;
    const long long eval = static_cast<long long>(result) - EVAL_OFFSET;
    nResultEval = static_cast<int>(eval < INT32_MIN ? INT32_MIN : eval);
    return true;
}

// Marks the think done and posts its answer; the link recognises a stale one by its generation.
void CSikouThink::Finish()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        bDone = true;
    }
    cv.notify_all();
    // Logged before the post: once the answer is out, the worker touches nothing the view owns.
    Log("【SIKOU.DLL】 思考終了\r\n");
    const std::lock_guard<std::mutex> lock(pLibrary->mutexNotify);
    PostMessage(pLibrary->pNotify, WM_SIKOU_FINISH, reinterpret_cast<WPARAM>(pLink),
                static_cast<LPARAM>(nGeneration));
}

bool CSikouDll::IsThinking() const
{
    if (m_pThink == nullptr)
        return false;
    const std::lock_guard<std::mutex> lock(m_pThink->mutex);
    return !m_pThink->bDone;
}

int CSikouDll::Stop()
{
    // An answer not handled yet is stale from now on, posted or still to come.
    m_nGeneration.fetch_add(1);
    if (!IsThinking()) {
        if (m_thread.joinable())
            m_thread.join();
        return 0;
    }
    Log("【SIKOU.DLL】 思考停止\r\n");
    m_pThink->pLibrary->nStop.store(1);
    ReleaseWorker(m_nStopLimitMs);
    return 1;
}

void CSikouDll::ReleaseWorker(int nLimitMs)
{
    CSikouThink& think = *m_pThink;
    std::unique_lock<std::mutex> lock(think.mutex);
    const bool bDone = think.cv.wait_for(lock, std::chrono::milliseconds(nLimitMs), [&think] { return think.bDone; });
    lock.unlock();
    if (bDone) {
        m_thread.join();
        return;
    }
    // The library ignores the stop: the worker keeps the library and its own data alive and posts an
    // answer that is stale.
    LogError("【SIKOU.DLL】 思考が時間内に停止しません\r\n");
    m_thread.detach();
    m_pThink.reset();
}

void CSikouDll::End()
{
    Log("【SIKOU.DLL】 思考終了処理 開始\r\n");
    if (m_pLibrary == nullptr) {
        LogError("【SIKOU.DLL】 SIKOU.DLLが無効です\r\n");
        return;
    }
    Stop();
    m_pLibrary->pfnSikouEnd();
    Log("【SIKOU.DLL】 思考終了処理 終了\r\n");
}

SikouFinish CSikouDll::OnFinish(LPARAM lParam)
{
    if (m_pThink == nullptr || static_cast<std::uint32_t>(lParam) != m_nGeneration.load() ||
        m_pThink->nGeneration != static_cast<std::uint32_t>(lParam))
        return SIKOU_FINISH_STALE;
    {
        const std::lock_guard<std::mutex> lock(m_pThink->mutex);
        if (!m_pThink->bDone)
            return SIKOU_FINISH_STALE;
    }
    m_strResult = m_pThink->strResult;
    m_nResultEval = m_pThink->nResultEval;
    m_strError = m_pThink->strError;
    return m_pThink->nKind;
}

int CSikouDll::ToSquare(int nSquare) { return (PosRank(nSquare) - 1) * 9 + PosFile(nSquare); }

int CSikouDll::FromSquare(int nNumber)
{
    if (nNumber < 1 || nNumber > 81)
        return 0;
    return MakePos((nNumber - 1) % 9 + 1, (nNumber - 1) / 9 + 1);
}

void CSikouDll::EncodeMove(const CSST& sst, std::uint8_t* pEntry)
{
    pEntry[0] = static_cast<std::uint8_t>(ToSquare(sst.m_nAfterPos) + (sst.m_bAfterNari ? 100 : 0));
    pEntry[1] = static_cast<std::uint8_t>(sst.IsDrop() ? 108 - sst.m_nSrcKind : ToSquare(sst.m_nSrcPos));
}
