// The link to the external thinking library: loads it, initialises its game, asks it for a move on a
// worker thread and turns the answer into a CSA move text for the view's shared receiver.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/sst.h"
#include "platform/message.h"

// The library's file name on this system, looked up in the program's folder unless a path is given.
inline constexpr const char* SIKOU_LIBRARY_NAME = "sikou.so";

// What the view's WM_SIKOU_FINISH handler learns from a posted answer.
enum SikouFinish {
    SIKOU_FINISH_STALE = 0,  // posted by a think that was stopped or replaced: drop it
    SIKOU_FINISH_MOVE = 1,   // GetMove / GetEval hold the answer
    SIKOU_FINISH_ERROR = 2,  // the library answered outside its encoding; GetError says how
};

struct CSikouLibrary;
struct CSikouThink;

class CSikouDll {
public:
    CSikouDll();
    ~CSikouDll();
    CSikouDll(const CSikouDll&) = delete;
    CSikouDll& operator=(const CSikouDll&) = delete;

    // Loads the library from an absolute path (empty: SIKOU_LIBRARY_NAME in the program's folder);
    // 1 when it and its required entry points are usable.
    int Load(MessageReceiver* pNotify, const std::string& strPath = std::string());
    // The library file is there to be loaded (empty path: the one in the program's folder).
    static bool IsPresent(const std::string& strPath = std::string());
    int Init(const CBoard* pStart);
    // pTimes: the record's per-move cumulative times (may be null).
    int Start(const CBoard* pBoard, const CSSTBase* pRecord, const int* pTimes);
    int Stop();
    void End();

    // Called by the handler of WM_SIKOU_FINISH with the message's lParam.
    SikouFinish OnFinish(LPARAM lParam);
    void GetMove(std::string* pOut) const { *pOut = m_strResult; }
    int GetEval() const { return m_nResultEval; }
    const std::string& GetError() const { return m_strError; }

    bool IsLoaded() const { return m_pLibrary != nullptr; }
    bool IsThinking() const;
    // How long Stop waits for a library that does not return (milliseconds).
    void SetStopLimit(int nMilliseconds) { m_nStopLimitMs = nMilliseconds; }

    // Square numbers of the library: file f, rank r give (r - 1) * 9 + f.
    static int ToSquare(int nSquare);
    static int FromSquare(int nNumber);  // 0 for a number outside 1..81
    // The two record bytes of a move: to-square (+100 promoting), from-square or 108 - kind for a drop.
    static void EncodeMove(const CSST& sst, std::uint8_t* pEntry);

private:
    void FillRecord(CSikouThink& think, const CSSTBase* pRecord, const int* pTimes) const;
    // Waits for the worker within the stop limit and joins it; past the limit it is let go.
    void ReleaseWorker(int nLimitMs);

    std::shared_ptr<CSikouLibrary> m_pLibrary;  // shared with running thinks so it outlives them
    std::shared_ptr<CSikouThink> m_pThink;      // the latest think, finished or not
    std::thread m_thread;
    std::atomic<std::uint32_t> m_nGeneration{0};
    int m_nStopLimitMs = 3000;
    std::string m_strResult;
    int m_nResultEval = 0;
    std::string m_strError;
};
