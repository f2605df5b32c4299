/*
 * Gives book moves that have no evaluation yet a score from a search of the position after them.
 * Run first walks the book tree from its start position and records each qualifying move with that
 * position packed. It then searches the targets one by one and writes a scaled score into each
 * move. EvaluateTarget checks the stop flag before and after each search, so a stop leaves earlier
 * targets scored and later ones as they were. Elapsed and remaining times come from one start time
 * taken before the loop, read from a clock the hooks can replace.
 */
#include "tools/book_eval.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "opening/book_walk.h"
#include "shared/info_window.h"

namespace {

constexpr COLORREF kRed = 0x000080;
constexpr const char* kEndText = "定跡の評価が終了しました。定跡を保存して、Tavrineを再起動して下さい。";

std::string Format(const char* szFormat, auto... values)
{
    // The first call only measures. The second writes into the string's own buffer, with room for
    // the terminator snprintf adds.
    const int n = std::snprintf(nullptr, 0, szFormat, values...);
    std::string text(n > 0 ? n : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, szFormat, values...);
    return text;
}

}  // namespace

int BookEvalScore(int nScore)
{
    // Integer division truncates toward zero, so 1234 becomes 123 and -15 becomes -1, before
    // clamping to ±EVAL_LIMIT.
    return std::clamp(nScore / 10, -CBookEval::EVAL_LIMIT, CBookEval::EVAL_LIMIT);
}

std::string BookEvalTimeText(int nSeconds)
{
    // Hours and minutes only, seconds dropped: 3,725 seconds print as "1:02".
    return Format("%d:%02d", nSeconds / 3600, nSeconds % 3600 / 60);
}

std::string BookEvalProgressText(int nEval, int nDone, int nCount, int nElapsed)
{
    // Called with at least one evaluation done.
    const int nRemaining = nDone > 0 ? static_cast<int>(static_cast<long long>(nCount - nDone) * nElapsed / nDone) : 0;
    const int nPercent = nCount > 0 ? static_cast<int>(nDone * 100LL / nCount) : 0;
    return Format("定跡評価値:%d  %d/%d(%d%%)  経過 %s  残り %s", nEval, nDone, nCount, nPercent,
                  BookEvalTimeText(nElapsed).c_str(), BookEvalTimeText(nRemaining).c_str());
}

CBookEval::CBookEval(CBook& book, IToolSearch& search, const CBookEvalSettings& settings,
                     const CBookEvalHooks& hooks, const CToolRun& run)
    : m_Book(book), m_Search(search), m_Settings(settings), m_Hooks(hooks), m_Run(run)
{
}

double CBookEval::Seconds() const
{
    if (m_Hooks.m_fnSeconds)
        return m_Hooks.m_fnSeconds();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool CBookEval::CollectTargets()
{
    m_Targets.clear();
    CBoard board{};
    if (m_Book.m_pRoot == nullptr || !m_Book.InitStartBoard(board))
        return false;
    // The move just made, when it is a target: its position is packed on entering the node after it.
    CBookMove* pPending = nullptr;
    auto onEnter = [&](CBookNode* pNode) {
        if (pNode == nullptr)
            return false;
        if (pPending != nullptr) {
            CBookEvalTarget& target = m_Targets.emplace_back();
            board.Pack(target.m_Packed.data());
            target.m_pMove = pPending;
            pPending = nullptr;
        }
        return true;
    };
    auto childOf = [&](CBookMove& move, const CSST&) {
        // Only moves with flag value 2 and no evaluation become pending targets; every move's
        // child is still walked.
        if (move.m_nFlag == 2 && move.m_nEvalScore == CBookMove::NOT_EVALUATED)
            pPending = &move;
        return move.m_pChild;
    };
    return WalkTree(m_Book.m_pRoot, board, "    SaveNode(): 指し手変換エラー\r\n", onEnter, childOf) != 0;
}

CSearchRequest CBookEval::MakeRequest(const CBoard& board) const
{
    CSearchRequest request;
    request.m_Board = board;
    request.m_nKind = SEARCH_NORMAL;
    request.m_nLevel = m_Settings.m_nLevel;
    request.m_dSeconds = m_Settings.m_nLevel == LEVEL_SECONDS ? m_Settings.m_dSeconds : 0;
    request.m_bUseBook = 0;
    request.m_bBookSearch = 0;
    request.m_bRandom = 0;
    request.m_bHint = 0;
    request.m_bNyuugyoku = 0;
    request.m_strForm[0] = request.m_strForm[1] = "全戦型";
    return request;
}

const CBookEvalTally& CBookEval::Run()
{
    // The tally is reset so each Run starts from zero.
    m_Tally = {};
    m_Tally.m_bWholeTree = CollectTargets();
    m_Tally.m_nTargets = static_cast<int>(m_Targets.size());
    OutputLog(Format("定跡評価の対照抽出しました 対照件数:%d\r\n", m_Tally.m_nTargets), 0x000000, 0);
    if (m_Targets.empty())
        return m_Tally;
    const double dStart = Seconds();
    for (const CBookEvalTarget& target : m_Targets) {
        if (!EvaluateTarget(target, dStart)) {
            m_Tally.m_bStopped = true;
            OutputLog("■■ 停止しました\r\n", kRed, 0);
            return m_Tally;
        }
    }
    OutputLog(std::string(kEndText) + "\r\n", 0x000000, 0);
    if (m_Hooks.m_fnMessage)
        m_Hooks.m_fnMessage(kEndText);
    return m_Tally;
}

// False when the run was stopped before the target's evaluation could be stored.
bool CBookEval::EvaluateTarget(const CBookEvalTarget& target, double dStart)
{
    if (m_Run.Stopped())
        return false;
    CBoard board{};
    board.InitHirate();
    if (!board.Unpack(target.m_Packed.data(), 0)) {
        // Packed from a position of the walk; should it not come back, the target is left unevaluated.
        OutputLog("定跡評価の局面を復元できません\r\n", kRed, 0);
        return true;
    }
    const CSearchResult result = m_Search.Run(MakeRequest(board));
    if (result.m_bStopped || m_Run.Stopped())
        return false;
    const int nEval = BookEvalScore(result.m_sstBest.m_nScore);
    // Writes into the book move the walk recorded, so the book itself is changed as the run goes
    // on.
    target.m_pMove->m_nEvalScore = static_cast<std::int8_t>(nEval);
    m_Tally.m_nDone++;
    // A clock reading earlier than the start counts as 0 seconds.
    const int nElapsed = static_cast<int>(std::max(0.0, Seconds() - dStart));
    const std::string line = BookEvalProgressText(nEval, m_Tally.m_nDone, m_Tally.m_nTargets, nElapsed);
    OutputLog(line + "\r\n", 0x000000, 0);
    // Progress is reported only after the score is stored, so m_nDone counts only stored
    // evaluations.
    m_Run.Progress(m_Tally.m_nDone, m_Tally.m_nTargets, line);
    return true;
}
