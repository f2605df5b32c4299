// Pictures made in code for a board view whose image files are missing or unreadable, so that it still
// shows a board and pieces: a flat board of the board colour, and a piece sheet of pentagons with one
// kanji each on the magenta colour key, in the sheet's cell order.
#pragma once
#include <cstdint>

class CDib;

// The flat colour of the board, COLORREF 0x8AC4EB = RGB(235, 196, 138).
inline constexpr std::uint32_t BOARD_COLOUR = 0x8AC4EB;

// 541 x 577, 24 bit, the board colour.
void MakeFallbackBoard(CDib& dib);
// 480 x 256, 24 bit: 32 cells of 60 x 64, cells 16-31 the upside-down copies of 0-15.
void MakeFallbackKomaSheet(CDib& dib);
