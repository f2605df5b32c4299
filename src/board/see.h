// The parameter variant of the exchange evaluation over given parameter rows. CBoard::CalcSquareExchange
// and CBoard::CalcExchangeValue use the engine's; this entry lets a caller (a tool or a test) supply its
// own piece and hand values.
#pragma once

class CBoard;
struct CExchangeParams;

int CalcSquareExchangeWithParams(CBoard& board, int pos, int side, const CExchangeParams& params);
