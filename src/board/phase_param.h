// The progress weights (Data/PhaseParam.dat): 5,315 signed 16-bit words, little-endian, no header,
// and the progress computation over a given weight block.
#pragma once
#include <cstdint>
#include <string>

class CBoard;

constexpr int PHASE_PARAM_NUM = 5315;
constexpr int PHASE_PARAM_BYTES = PHASE_PARAM_NUM * 2;

// First words of the weight tables.
enum : int {
    PHASE_PARAM_MATERIAL = 1,    // factor of |material + exchange value|
    PHASE_PARAM_HAND = 1,        // + kind (1 rook .. 7 pawn): per piece in hand
    PHASE_PARAM_ATTACKED = 8,    // + min(n, 16): enemy attacks on the pieces
    PHASE_PARAM_BOTH = 24,       // + min(n, 24): squares attacked by both sides
    PHASE_PARAM_KP_OWN = 49,     // [13 class][9 column distance][17 rank offset + 8], own king
    PHASE_PARAM_KP_ENEMY = 2038, // same shape, enemy king
    PHASE_PARAM_KK = 4027,       // [9 column distance][17 rank offset + 8]
    PHASE_PARAM_PSQ = 4180,      // [14 class][9 column][9 row], in the owner's orientation
};

namespace PhaseParam {
constexpr const char* FILE_NAME = "PhaseParam.dat";
// Reads GetDataPath(FILE_NAME) into the block. 1 when the whole block was read; 0 (logged, the reason in
// words for the person using the program in *pReason) when the file is no regular file, cannot be opened
// or is not exactly PHASE_PARAM_BYTES long; the block then keeps its previous values.
int Load(std::int16_t* pBlock, std::string* pReason = nullptr);
int LoadFile(const std::string& path, std::int16_t* pBlock, std::string* pReason = nullptr);
// Reads one block from a file descriptor open at its start, with the same all-or-nothing rule, size check
// and size message.
int Read(int fd, std::int16_t* pBlock, std::string* pReason = nullptr);
}  // namespace PhaseParam

// CBoard::CalcProgress over the given weights: stores m_nProgress and m_nPhase, returns the phase.
int CalcProgressWith(CBoard& board, const std::int16_t* pWeights, int bLog);
// The phase of a raw progress p, and the progress stored for it.
int ProgressToPhase(int p);
int ProgressToStored(int p);
