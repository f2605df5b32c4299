// A piece sheet: 480 x 256 pixels, 8 x 4 cells of 60 x 64 on magenta (the transparent colour).
// Row 0 holds the upright pieces 王 飛 角 金 銀 桂 香 歩, row 1 玉 and the promoted pieces 龍 馬 (金)
// 全 圭 杏 と in red; rows 2 and 3 repeat rows 0 and 1 turned upside down. Every pixel is either
// exactly magenta or part of a piece.
#pragma once

#include <QFont>
#include <QImage>

constexpr int PIECE_CELL_WIDTH = 60;
constexpr int PIECE_CELL_HEIGHT = 64;
constexpr int PIECE_SHEET_COLUMNS = 8;
constexpr int PIECE_SHEET_ROWS = 4;

QImage MakePieceSheet(const QFont& font);
