// Game progress and phase from the position and the progress weights, and the loading of the weights.
#include "board/board.h"
#include "board/phase_param.h"
#include "board/engine_values.h"
#include "platform/file_io.h"
#include "shared/info_window.h"
#include "shared/utility.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Weights in use before the engine state exists (positions set up by tests and tools): all zero, so
// progress comes from the handicap correction alone, as with a missing weight file.
const std::int16_t s_nNoWeights[PHASE_PARAM_NUM] = {};

// Class of a piece code without owner in the king-piece tables (kings have none: -1).
constexpr int s_nKpClass[16] = {-1, 0, 1, 2, 3, 4, 5, 6, -1, 7, 8, 2, 9, 10, 11, 12};
// Missing kings are taken as 5九 (first player) and 5一 (second player).
constexpr int MISSING_OU_COL = 4;
constexpr int MISSING_OU_ROW[2] = {8, 0};
// Handicap correction per missing piece, by kind.
constexpr int s_nMissingWeight[KIND_NUM] = {0, 15, 12, 9, 7, 6, 5, 2};

}  // namespace

int ProgressToPhase(int p)
{
    if (p < 60)
        return 0;
    if (p < 120)
        return 2;
    return 1;
}

int ProgressToStored(int p)
{
    if (p <= 180)
        return p;
    // Beyond 180 progress grows ever slower; held within the 16-bit field whatever the weights.
    const double stored = 180 + std::pow(static_cast<double>(p - 180), 0.88) + 0.5;
    return static_cast<int>(std::min(stored, static_cast<double>(std::numeric_limits<std::int16_t>::max())));
}

int CalcProgressWith(CBoard& board, const std::int16_t* w, int bLog)
{
    int nTarget = -1;
    const int m = board.m_nKomaToku;
    const int x = board.CalcExchangeValueOld(board.m_nSide, &nTarget);

    // 1-2. Material with the pending exchange, and the pieces in hand.
    const std::int64_t s1 = std::int64_t{w[PHASE_PARAM_MATERIAL]} * std::abs(m + x);
    std::int64_t s2 = 0;
    for (int kind = KIND_HI; kind <= KIND_FU; kind++)
        s2 += std::int64_t{w[PHASE_PARAM_HAND + kind]} * (board.m_nMochigomaNum[0][kind] + board.m_nMochigomaNum[1][kind]);

    // Kings, with the stand-in squares for a missing one.
    bool bOu[2];
    int nOuCol[2];
    int nOuRow[2];
    for (int side = 0; side < 2; side++) {
        const int ou = board.m_nOuIndex[side];
        bOu[side] = ou != NO_INDEX && board.m_Koma[ou].m_nPos != POS_HAND;
        nOuCol[side] = bOu[side] ? PosCol(board.m_Koma[ou].m_nPos) : MISSING_OU_COL;
        nOuRow[side] = bOu[side] ? PosRow(board.m_Koma[ou].m_nPos) : MISSING_OU_ROW[side];
    }

    // 3, 5, 7. Per piece on the board: enemy attacks on it, king-piece relations, piece-square.
    int nA = 0;
    std::int64_t s5 = 0;
    std::int64_t s7 = 0;
    for (int i = 0; i < board.m_nKomaNum; i++) {
        const CKoma& koma = board.m_Koma[i];
        if (koma.m_nPos == POS_HAND)
            continue;
        const int owner = koma.m_nOwner;
        const int col = PosCol(koma.m_nPos);
        const int row = PosRow(koma.m_nPos);
        nA += board.m_pKiki[owner ^ 1][koma.m_nPos];

        const int code = koma.GetCode() & 15;
        const int kp = s_nKpClass[code];
        const int psq = kp + 1;  // the piece-square classes put the king first
        const int ownCol = owner == 0 ? col : 8 - col;
        const int ownRow = owner == 0 ? row : 8 - row;
        s7 += w[PHASE_PARAM_PSQ + (psq * 9 + ownCol) * 9 + ownRow];
        if (kp < 0)
            continue;
        // Rank offsets are positive toward the back rank of the king concerned.
        const int enemy = owner ^ 1;
        const int o = owner == 0 ? row - nOuRow[owner] : nOuRow[owner] - row;
        const int e = owner == 0 ? nOuRow[enemy] - row : row - nOuRow[enemy];
        s5 += w[PHASE_PARAM_KP_OWN + (kp * 9 + std::abs(col - nOuCol[owner])) * 17 + o + 8];
        s5 += w[PHASE_PARAM_KP_ENEMY + (kp * 9 + std::abs(col - nOuCol[enemy])) * 17 + e + 8];
    }
    const int nAClamped = std::min(nA, 16);
    const std::int64_t s3 = nA >= 1 ? w[PHASE_PARAM_ATTACKED + nAClamped] : 0;

    // 4. Squares both sides attack.
    int nB = 0;
    for (int row = 0; row < 9; row++) {
        for (int col = 0; col < 9; col++) {
            const int pos = BOARD_ORIGIN + row * BOARD_WIDTH + col;
            nB += board.m_pKiki[0][pos] != 0 && board.m_pKiki[1][pos] != 0;
        }
    }
    const int nBClamped = std::min(nB, 24);
    const std::int64_t s4 = nB >= 1 ? w[PHASE_PARAM_BOTH + nBClamped] : 0;

    // 6. King against king; here a missing second player's king also stands on 5九.
    const int kkRow1 = bOu[1] ? nOuRow[1] : MISSING_OU_ROW[0];
    const std::int64_t s6 = w[PHASE_PARAM_KK + std::abs(nOuCol[1] - nOuCol[0]) * 17 + (kkRow1 - nOuRow[0]) + 8];

    // 8-9. Raw progress, then the correction for missing pieces.
    const std::int64_t sum = s1 + s2 + s3 + s4 + s5 + s6 + s7;
    std::int64_t p = std::max<std::int64_t>(sum / 100, 0);
    int nLoss = 0;
    if (board.m_nKomaNum != KOMA_MAX) {
        for (int kind = KIND_HI; kind <= KIND_FU; kind++) {
            if (board.m_nKindNum[kind] < g_nFullSet[kind])
                nLoss += (board.m_nKindNum[kind] - g_nFullSet[kind]) * s_nMissingWeight[kind];
        }
        p = std::max<std::int64_t>(p + nLoss, 0);
        if (!bOu[0] || !bOu[1])
            p = 180;
    }
    const int progress = static_cast<int>(std::min<std::int64_t>(p, std::numeric_limits<int>::max()));

    // 10-11.
    const int phase = ProgressToPhase(progress);
    board.m_nPhase = static_cast<std::uint8_t>(phase);
    board.m_nProgress = static_cast<std::int16_t>(ProgressToStored(progress));

    if (bLog) {
        char line[512];
        std::snprintf(line, sizeof(line),
                      "進行度：%d(%d) / 駒得:%d(%d,%d) 持駒:%d 敵駒の利:%d(%d) 双方の利:%d(%d) KP:%d KK:%d 駒位置:%d 駒落:%d\r\n",
                      board.m_nProgress, progress, static_cast<int>(s1 / 100), m, x, static_cast<int>(s2 / 100),
                      static_cast<int>(s3 / 100), nAClamped, static_cast<int>(s4 / 100), nBClamped,
                      static_cast<int>(s5 / 100), static_cast<int>(s6 / 100), static_cast<int>(s7 / 100), nLoss);
        OutputLog(line, 0x000000, 4);
    }
    return phase;
}

int CBoard::CalcProgress(int bLog)
{
    return CalcProgressWith(*this, g_pEngineValues != nullptr ? g_pEngineValues->PhaseParam : s_nNoWeights, bLog);
}

int PhaseParam::Read(int fd, std::int16_t* pBlock, std::string* pReason)
{
    // A file of another size is damaged: refused on its size, before anything is read. The block is read
    // into a scratch block so that a failed read leaves the weights as they were.
    std::string failure = DataFileSizeFailure(fd, PHASE_PARAM_BYTES);
    std::int16_t scratch[PHASE_PARAM_NUM];
    if (failure.empty() && ReadUpTo(fd, scratch, PHASE_PARAM_BYTES) != PHASE_PARAM_BYTES)
        failure = "ファイルを最後まで読めません";
    if (!failure.empty()) {
        if (pReason)
            *pReason = failure;
        OutputLog("★★★ファイルサイズが想定外\r\n", 0x000080, 0);
        return 0;
    }
    if constexpr (std::endian::native == std::endian::big) {
        for (std::int16_t& word : scratch) {
            const auto u = static_cast<std::uint16_t>(word);
            word = static_cast<std::int16_t>(static_cast<std::uint16_t>(u << 8 | u >> 8));
        }
    }
    std::memcpy(pBlock, scratch, PHASE_PARAM_BYTES);
    return 1;
}

int PhaseParam::LoadFile(const std::string& path, std::int16_t* pBlock, std::string* pReason)
{
    OutputLog("PhaseParam読み込み\r\n", 0x000000, 0);
    // Only a regular file: a FIFO or device in its place would block the start-up.
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        if (pReason)
            *pReason = DataFileOpenFailure(errno);
        OutputLog(path + " が開けませんでした\r\n", 0x000080, 0);
        return 0;
    }
    const int result = Read(fd, pBlock, pReason);
    close(fd);
    return result;
}

int PhaseParam::Load(std::int16_t* pBlock, std::string* pReason)
{
    return LoadFile(GetDataPath(FILE_NAME), pBlock, pReason);
}
