// Loading and saving of the two parameter sets. Each file holds words 1 .. N-1 of its set in word order,
// little-endian, without header; the blocks of the sets are contiguous, so the whole file is read in one
// pass. A file of any other size is damaged (cut short, or with something else written into or after it)
// and is refused as a whole: the evaluation runs on the all-zero set, as without the file, never on half a
// set or on a stranger's bytes.
#include "eval/param_manager.h"

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "shared/info_window.h"
#include "shared/utility.h"

#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

constexpr COLORREF COLOUR_LOG = 0x000000;
constexpr COLORREF COLOUR_ERROR = 0x000080;

// Reads words 1 .. nWords-1 of a set from the file, which must be exactly that long; its size is checked
// before anything is read. The set is zeroed first and stays zero on failure, with the reason in *pReason;
// on success the two king words starting at nKingWord read KING_VALUE, whatever the
// file holds there (the exchange evaluation relies on a king never being worth less). Only a regular file
// is opened: a FIFO or device in its place would block the start-up.
bool LoadSet(std::int16_t* pSet, int nWords, int nKingWord, const char* szName, const std::string& path,
             std::string* pReason)
{
    std::memset(pSet, 0, sizeof(std::int16_t) * nWords);
    OutputLog(std::string("局面評価パラメータ(") + szName + ")読み込み\r\n", COLOUR_LOG, 0);

    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        if (pReason)
            *pReason = DataFileOpenFailure(errno);
        OutputLog(path + " が開けませんでした\r\n", COLOUR_ERROR, 0);
        return false;
    }
    const long long nWant = static_cast<long long>(nWords - 1) * 2;
    std::string failure = DataFileSizeFailure(fd, nWant);
    if (failure.empty() && ReadUpTo(fd, pSet + 1, static_cast<std::size_t>(nWant)) != nWant)
        failure = "ファイルを最後まで読めません";
    close(fd);
    if (!failure.empty()) {
        if (pReason)
            *pReason = failure;
        OutputLog("★★★ファイルサイズが想定外\r\n", COLOUR_ERROR, 0);
        std::memset(pSet, 0, sizeof(std::int16_t) * nWords);
        return false;
    }
    if constexpr (std::endian::native == std::endian::big) {
        for (int i = 1; i < nWords; i++) {
            const auto word = static_cast<std::uint16_t>(pSet[i]);
            pSet[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(word << 8 | word >> 8));
        }
    }
    pSet[nKingWord] = pSet[nKingWord + 1] = CShogiParamManager::KING_VALUE;
    return true;
}

int SaveSet(const std::int16_t* pSet, int nWords, const std::string& path)
{
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(nWords - 1) * 2);
    for (int i = 1; i < nWords; i++) {
        const auto word = static_cast<std::uint16_t>(pSet[i]);
        bytes[2 * (i - 1)] = static_cast<char>(word & 0xFF);
        bytes[2 * (i - 1) + 1] = static_cast<char>(word >> 8);
    }
    if (!WriteFileAtomically(path, bytes)) {
        OutputLog(path + " が開けませんでした\r\n", COLOUR_ERROR, 0);
        return 0;
    }
    return 1;
}

}  // namespace

// The block starts must follow each other without gaps: the file is the sets' words in order.
static_assert(CShogiParamManager::MOCHIGOMA_VAL + 8 * 18 == CShogiParamManager::MOCHIGOMA_FU_COUNT);
static_assert(CShogiParamManager::KAKU_HEAD_DEFENCE + 4 * 4 * 6 * 3 * 3 * 2 * 9 ==
              CShogiParamManager::KAKU_BACK_KOMA);
static_assert(CShogiParamManager::KAKU_BACK_KOMA + 5 * 2 * 2 == CShogiParamManager::P0_NUM);
static_assert(CShogiParamManager::KKP_ABS + 9 * 9 * 9 * 9 * 9 * 9 * 9 == CShogiParamManager::KPP);
static_assert(CShogiParamManager::KPP + 2 * 9 * 6 * 4 * 2 * 9 * 6 * 7 == CShogiParamManager::KKiki);
static_assert(CShogiParamManager::FU_DROP_FILE + 2 * 9 == CShogiParamManager::PC_NUM);

namespace {

// Offers large pages for the whole 2 MB pages inside a block, before its first write. The evaluation reads
// the king-square rows of the large PC tables (KKP alone spans 9.5 MB) at places that change with every
// position; with small pages most of those reads also miss the address translation caches. A hint:
// refused, the block works the same.
void OfferLargePages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t nBytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t LARGE_PAGE = std::uintptr_t{1} << 21;
    const auto first = (reinterpret_cast<std::uintptr_t>(p) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(p) + nBytes) & ~(LARGE_PAGE - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace

CShogiParamManager::CShogiParamManager(NoLoad)
{
    OfferLargePages(this, sizeof(*this));
    std::memset(P0, 0, sizeof(P0));
    std::memset(PC, 0, sizeof(PC));
    std::memset(m_KpRelEnemy[KP_REL_BLOCK], 0, sizeof(m_KpRelEnemy[KP_REL_BLOCK]));
    RebuildDerived();
}

CShogiParamManager::CShogiParamManager() : CShogiParamManager(NoLoad{})
{
    LoadAll();
}

std::array<std::string, 2> CShogiParamManager::LoadAll()
{
    std::array<std::string, 2> reasons;
    if (!LoadP0(&reasons[0]))
        OutputLog("CShogiParamManager() : パラメータが正常に読めませんでした[P0]\r\n", COLOUR_ERROR, 0);
    if (!LoadPC(&reasons[1]))
        OutputLog("CShogiParamManager() : パラメータが正常に読めませんでした[PC]\r\n", COLOUR_ERROR, 0);
    return reasons;
}

bool CShogiParamManager::LoadP0(std::string* pReason)
{
    return LoadP0File(GetDataPath(P0_FILE_NAME), pReason);
}

bool CShogiParamManager::LoadPC(std::string* pReason)
{
    return LoadPCFile(GetDataPath(PC_FILE_NAME), pReason);
}

bool CShogiParamManager::LoadP0File(const std::string& path, std::string* pReason)
{
    const bool bLoaded = LoadSet(P0, P0_NUM, MOCHIGOMA_VAL, "P0", path, pReason);
    RebuildDerived();
    return bLoaded;
}

bool CShogiParamManager::LoadPCFile(const std::string& path, std::string* pReason)
{
    const bool bLoaded = LoadSet(PC, PC_NUM, KOMA_VAL, "PC", path, pReason);
    RebuildDerived();
    return bLoaded;
}

namespace {

// The ADJ_OWN / ADJ_ENEMY words (offsets from ADJ_OWN; ADJ_ENEMY follows it) a neighbouring pair reads,
// by side to move, piece, direction and neighbour class as in m_AdjPair. Each pair is read from both
// pieces: with the piece as first member in its direction class, and with the neighbour as first member in
// the class back; an enemy pair subtracts the neighbour's entry for the other turn. Without a neighbour
// the pair reads one word and subtracts it again.
struct CAdjWords {
    int m_nFirst;
    int m_nSecond;
    int m_nSecondMul;  // +1 or -1
};
CAdjWords AdjWords(int toMove, int piece, int d, int nb)
{
    // Direction class of a neighbour: [viewer's side][offset toward larger squares, or back].
    constexpr int s_nClassUp[2][4] = {{2, 4, 3, 4}, {2, 0, 1, 0}};
    constexpr int s_nClassDown[2][4] = {{2, 0, 1, 0}, {2, 4, 3, 4}};
    constexpr int ENEMY = 13 * 13 * 5;  // ADJ_ENEMY - ADJ_OWN
    static_assert(CShogiParamManager::ADJ_ENEMY == CShogiParamManager::ADJ_OWN + ENEMY);
    const int s = piece / 13, kp = piece % 13;
    const int sq = nb / 13, kq = nb % 13;
    if (nb == CShogiParamManager::ADJ_NONE)
        return {0, 0, -1};
    if (sq == s)
        return {(kp * 13 + kq) * 5 + s_nClassUp[s][d], (kq * 13 + kp) * 5 + s_nClassDown[sq][d], 1};
    const int tP = toMove == s ? 0 : 1;
    return {ENEMY + ((tP * 13 + kp) * 13 + kq) * 5 + s_nClassUp[s][d],
            ENEMY + (((tP ^ 1) * 13 + kq) * 13 + kp) * 5 + s_nClassDown[sq][d], -1};
}

// Calls fn(derived word, value from the sets) for every word of the derived copies (Manager: the class,
// const or not).
template <class Manager, class Fn>
void ForEachDerivedWord(Manager& pm, Fn fn)
{
    using PM = CShogiParamManager;
    const std::int16_t* pc = pm.PC;
    for (int r = 0; r < PM::KP_REL_BLOCK; r++)
        for (int t = 0; t < 3; t++)
            fn(pm.m_KpRelEnemy[r][t], pc[PM::KP_REL_ENEMY + t * PM::KP_REL_BLOCK + r]);
    for (int toMove = 0; toMove < 2; toMove++)
        for (int piece = 0; piece < 2 * 13; piece++)
            for (int d = 0; d < 4; d++)
                for (int nb = 0; nb <= PM::ADJ_NONE; nb++)
                    fn(pm.m_AdjPair[toMove][piece][d][nb], pm.AdjPairFromSets(toMove, piece, d, nb));
    // The king-safety tables: a turn's word plus the word of the turn not considered (turn index 2).
    for (int turn = 0; turn < 2; turn++) {
        for (int g = 0; g < 3; g++) {
            for (int e = 0; e < 3; e++) {
                const int space = PM::OU_ATTACKED_SPACE + (g * 3 + e) * 5;
                fn(pm.m_KingAttackedSpace[turn][g][e][0], 0);
                for (int k = 1; k <= 5; k++)
                    fn(pm.m_KingAttackedSpace[turn][g][e][k],
                       pc[space + turn * 45 + k - 1] + pc[space + 2 * 45 + k - 1]);
                const int cannot = PM::OU_CANNOT_MOVE + g * 3 + e;
                fn(pm.m_KingCannotMove[turn][g][e], pc[cannot + turn * 9] + pc[cannot + 2 * 9]);
            }
        }
        for (int c = 0; c < 3; c++) {
            const int lose = PM::OU_KIKI_LOSE + c * 5;
            fn(pm.m_KingKikiLose[turn][c][0], 0);
            for (int n = 1; n <= 5; n++)
                fn(pm.m_KingKikiLose[turn][c][n], pc[lose + turn * 15 + n - 1] + pc[lose + 2 * 15 + n - 1]);
        }
        for (int state = 0; state < 2 * 4 * 15; state++)
            fn(pm.m_King24State[turn][state],
               pc[PM::OU24_STATE + turn * 120 + state] + pc[PM::OU24_STATE + 240 + state]);
    }
    for (int kind = 0; kind < 8; kind++) {
        fn(pm.m_HandValue[kind][0], 0);
        for (int count = 1; count <= 18; count++)
            fn(pm.m_HandValue[kind][count], pm.P0[PM::MOCHIGOMA_VAL + kind * 18 + count - 1]);
    }
    for (int u = 0; u < 6; u++)
        for (int v = 0; v < 6; v++)
            for (int cell = 0; cell < 15; cell++)
                fn(pm.m_King24Counts[(u * 6 + v) * 15 + cell], pc[PM::OU24_OWN + u * 15 + cell] +
                                                                   pc[PM::OU24_ENEMY + v * 15 + cell] +
                                                                   pc[PM::OU24_BOTH + (u * 6 + v) * 15 + cell]);
}

}  // namespace

int CShogiParamManager::AdjPairFromSets(int toMove, int piece, int d, int nb) const
{
    const std::int16_t* adj = PC + ADJ_OWN;
    const CAdjWords w = AdjWords(toMove, piece, d, nb);
    return adj[w.m_nFirst] + w.m_nSecondMul * adj[w.m_nSecond];
}

void CShogiParamManager::RebuildDerived()
{
    ForEachDerivedWord(*this, [](auto& derived, int value) {
        derived = static_cast<std::remove_reference_t<decltype(derived)>>(value);
    });
}

bool CShogiParamManager::DerivedMatchSets() const
{
    bool bMatch = true;
    ForEachDerivedWord(*this,
                       [&](const auto& derived, int value) { bMatch = bMatch && derived == value; });
    return bMatch;
}

int CShogiParamManager::SaveP0(const std::string& name) const
{
    return SaveP0File(GetDataPath("ShogiParam_" + name + ".dat"));
}

int CShogiParamManager::SavePC(const std::string& name) const
{
    return SavePCFile(GetDataPath("ShogiParam_" + name + ".dat"));
}

int CShogiParamManager::SaveP0File(const std::string& path) const
{
    return SaveSet(P0, P0_NUM, path);
}

int CShogiParamManager::SavePCFile(const std::string& path) const
{
    return SaveSet(PC, PC_NUM, path);
}
