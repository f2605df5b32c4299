// The stored handicap set-ups and the set-up pieces the position texts share with the set-up code.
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
