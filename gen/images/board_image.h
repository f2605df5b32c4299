// The board picture: 541 x 577 pixels of wood with the 9 x 9 grid (squares of 60 x 64) and the four
// star points. Its top-left 76 x 449 pixels also serve as the background of the pieces-in-hand areas,
// so the grid leaves them out.
#pragma once

#include <QImage>

constexpr int BOARD_IMAGE_WIDTH = 541;
constexpr int BOARD_IMAGE_HEIGHT = 577;

QImage MakeBoardImage();
