// The stored handicap set-ups and the set-up pieces the position texts share with the set-up code:
// the even game's pieces, the rest of the set, and the reporting of a refused position.
#pragma once
#include <string>

#include "board/board.h"

// The 40 pieces of the even game in their set-up order (first player's king first).
extern const CKoma g_HirateKoma[KOMA_MAX];

// The BOD diagram of handicap nTeai (1..11) in the BOD writer's layout: second player's hand "なし",
// the diagram, first player's hand "なし", then "後手番". Empty for any other index.
const std::string& GetTeaiBOD(int nTeai);
// The CSA position text of handicap nTeai (1..11): the nine P rows, each ended by CR LF, then "-"
// without a line end. Empty for any other index.
const std::string& GetTeaiCSA(int nTeai);

// Appends to m_Koma, as unpromoted pieces in the hand of side, every piece of the kinds rook to pawn
// that the full set lacks, counting the piece list as it stands; never past 40 pieces.
void AddRestToHand(CBoard& board, int side);

// Why a piece list or a position text was refused. szLog, a fixed text ending "\r\n", goes to the log
// in the error colour; *pError, when given, receives the same text without its line end and, after
// "：", strDetail (which rank, which piece), for a caller to print. Returns 0.
int SetupFailure(std::string* pError, const char* szLog, const std::string& strDetail = std::string());
// Names for those details: "先手" or "後手"; a piece by kind and promotion ("歩", "と", "玉"); a board
// square as file and rank ("5一").
const char* SideName(int owner);
const char* KomaKindName(int kind, int nari);
std::string SquareName(int pos);

// Reads an SFEN text as CBoard::InitSFEN does but with only the set-up's own checks, so that a position
// no game reaches (a piece that can never move, a side to move that can capture the other king) is set
// up as well: the positions a board editor can make, for tests of how the engine treats them.
int InitSFENUnchecked(CBoard& board, const std::string& sfen);
