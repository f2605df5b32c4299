// The parameter variant of the exchange evaluation over given parameter sets. CBoard::CalcSquareExchange
// and CBoard::CalcExchangeValue use the engine's sets; this entry lets a caller (a tool or a test) supply
// its own P0 and PC words.
#pragma once
#include <cstdint>

class CBoard;

int CalcSquareExchangeWithParams(CBoard& board, int pos, int side, const std::int16_t* pP0, const std::int16_t* pPC);
