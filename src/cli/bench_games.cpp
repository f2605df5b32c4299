// Middle-game positions from the engine's own games, for the benchmarks.
#include "cli/bench_games.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>

#include "board/movegen.h"

namespace {

// Self-play games from the even game, USI moves, one string per game: the output of
//     python3 scripts/gen_bench_games.py --cli BUILD/bin/tavrine-cli
// with its defaults (40 games, a few seeded opening pawn moves, then think at level 22 or 28 by seed parity on
// one thread, up to 130 plies or resignation; games under 50 plies dropped), run once on 2026-12-12. The
// searches run on the clock, so another run gives other games: replace the table whole, never edit it.
const char* const s_szGames[] = {
    // seed 0, level 22, 130 plies, ply limit
    "6g6f 3c3d 2g2f 4c4d 5g5f 4d4e 7g7f 8c8d 2f2e 4a3b 2e2d 2c2d 2h2d 3b3c 2d2e 1c1d "
    "2e4e 2b1c 4e2e 8b2b 2e2b+ 3a2b R*8c 7a7b 8c8d+ R*5g 6i5h 5g5f+ 4i4h P*8c 8d7e 5f2f "
    "P*2g 2f2g P*2h 2g2f 7e4e P*4d 4e5e 5a4b 5h5g 6a5b 4g4f 4b3b 5i6h 5b4c 6f6e 5c5d "
    "5e5f 8c8d P*5b 3b4b 9g9f 4b5b 8h9g 2f2e 7i7h 5d5e 5f6f P*2f 6e6d 4c5c 6d6c+ 7b6c "
    "4h3h P*6d 9g7e 8d8e 6h5h 5c5d 8i7g 6c7d 7e9g 6d6e 6f6h 2e3e 3h4g 3e2e 4g3f 2e2c "
    "7f7e 7d6c 7g6e 3d3e P*5c 5b6b 6e7c+ 8a7c 7e7d 7c6e 5c5b+ 6b5b 7d7c+ 6e5g+ 6h5g 3e3f "
    "7c6c 5b6c N*6f G*5f S*7d 6c7b P*7c 7b8b 7c7b+ 8b7b 5g5f 5e5f P*7c 7b8a G*7b 8a9b "
    "6f5d R*5g 5h6i P*6h 6i6h N*7f 6h7i 5g5i+ P*6i 7f6h+ 7i8i 6h7h 8i7h 5i5h G*6h S*6g "
    "7h8h 5h6h",
    // seed 1, level 28, 130 plies, ply limit
    "7g7f 5c5d 2g2f 1c1d 5i5h 2b1c 7i6h 3a4b 2f2e 5a6b 3i4h 4b5c 7f7e 5c6d 8h6f 6d5e "
    "6f7g 4a5b 5h5i 5e6d 7g6f 5d5e 5i5h 7a7b 9g9f 5b5c 9f9e 4c4d 1g1f 1c3e 3g3f 3e1c "
    "1f1e 5e5f 1e1d 5f5g+ 4h5g 1c3a 2e2d 6d6e 6f5e 5c5d 5e4f 5d4e 2d2c+ 4e4f 5g4f 3a7e "
    "2c3b B*8h 2h2a+ 8h9i+ 6i7i L*5a P*5g P*5f 5g5f 6e5f P*5g 4d4e 5g5f 4e4f G*5g 4f4g+ "
    "5g4g S*8h P*7f 7e6d S*5e 5a5e N*5d 6b5c 5f5e 6d5e L*5f 5e1i+ 5d4b+ 5c6b 5f5b+ 6a5b "
    "4b5b 6b5b 2a4a 5b5c 4a4b 5c6d G*7e 6d5d 4g5f L*4c 7e6e 5d4d 4b3c 4d5c 3c4b 5c4d "
    "7i8h 4d3d S*3e 3d2e 4b4c 2e3f L*3i 3f2g 4c4g P*3g 6h7g 1i2i 4g3g 2g1h 3g4h S*2h "
    "4i3h P*3g 3h2h 2i2h P*2i 1h2i S*7a 8b9b 3i3g G*3h 4h5i 2h3i 5i3i 2i3i B*6f P*5g "
    "6f5g P*4h",
    // seed 2, level 22, 130 plies, ply limit
    "7g7f 3c3d 8h2b+ 8b2b B*1e B*3c 1e3c+ 2a3c B*5e B*2d 7i6h 5c5d 5e6f 2b6b 2g2f 3a4b "
    "2f2e 2d3e 3g3f 3e5c 2e2d 2c2d 2h2d 5c6d 3i2h 4a3b 2d2a+ 3b3a 2a1a 6d2h+ P*2c P*2a "
    "1a1c 2h2i 1c2d 2i4g L*5c 4b5c 6f3c+ 3a4b 3c3d L*3a 3d2e S*3c 2d1c 4g3g 4i4h 3g1i "
    "N*3e 5a5b 1c1b 3c3d 2e2d 1i5e 1b2a 4b3b 2d3d 5e9i 3e4c+ 3b4c 3d2d N*3b 2d3e L*4d "
    "2a3a 4d4h+ 5i4h G*4a 3a2a L*4d P*4e 4d4e 3e4e P*4g 4h5h 9i8i 2c2b+ N*6f 5h4g N*5e "
    "4g3g 4c4b 4e3d 4b4c 3d5f 3b4d 5f6f 4c4b 2b3a 4a5a 3a3b 4b4c N*3e 4c4b L*6e P*4a "
    "2a2c 6c6d S*4c 5b6c 3b4b 4a4b 4c5d+ 6c5d G*4f 6d6e 6f5e 5d6c L*6d 6c7b 2c5c L*6c "
    "6d6c+ 6b6c N*6d 6c6d 5e6d N*2e 3g4g S*3g 6d6c 7b8b 5c4d 3g4f+ 4d4f L*6b 6c5d G*2g "
    "R*2c 2e1g+",
    // seed 3, level 28, 130 plies, ply limit
    "2g2f 5c5d 6g6f 3c3d 7g7f 5a5b 2f2e 4a3b 2e2d 2c2d 2h2d 3b3c 2d2h 1c1d P*2c 2b1c "
    "7i6h 6c6d 9g9f 7a6b 3i4h 8c8d 6i7h 6b5c 1g1f 8d8e 1f1e 1c2d 1e1d 3c2c 6f6e 4c4d "
    "6e6d 6a6b 5i5h 8e8f 8g8f 8b8f P*2e 2d3c 6h7g 8f8e 8i9g 8e8d 2e2d 2c2d 1d1c+ 1a1c "
    "6d6c+ 6b6c P*1d 1c1d 1i1d P*8g 8h7i 8g8h+ 7g8h P*2g 2h2g P*2f 2g2f P*2e L*8e 8d6d "
    "2f1f P*1e 1f1i 2d1d 8e8a+ L*6e N*5f 6d8d 8a9a 5d5e P*6d 6c6b 6d6c+ 6b6c P*8e 8d5d "
    "P*6d 6c6b 6d6c+ 6b6c L*6i 6e6i+ 5h6i 5e5f L*6g P*6d 8e8d 5f5g+ 4h5g P*5f P*5e 5d5e "
    "5g6f N*5g 6i6h 5e4e 4i3h P*8b 6h5i 3c2d 3g3f L*8e 2i3g 8e8h+ 7i8h S*6i 3g4e 6i7h+ "
    "R*1b 3a4b 4e5c+ 6c5c 1b1d+ 5g6i+ 5i4h 2d6h+ L*5e G*5g 4h3g 7h8h 5e5c+ 5b5c 1d2e B*5i "
    "3g2h L*2f",
    // seed 4, level 22, 130 plies, ply limit
    "5g5f 3c3d 6g6f 2b6f 2h6h 6f5g+ 7g7f 5g6h 7i6h 3a2b B*1e R*2d 1e2d 2c2d R*6g B*5d "
    "3i3h 8c8d 7f7e 2b3c 8h5e 4c4d 8g8f 6a6b 7e7d 7c7d 5e8b+ 7a8b 5f5e 5d7f 6g7g B*6e "
    "6i7h 5a5b 6h6g 7f9d R*6f 6c6d 6g5f 6e4c 6f6d 8b7c 6d6h 3d3e 5f6e P*6g 7g6g 9d6g+ "
    "6h6g R*7e B*8g 8d8e P*7g 8e8f 8g7f 6b6c P*6d 6c6b 6g6f 4c3d 7f6g 3d6g+ 6f6g B*2h "
    "B*1f 5b4b 1i1h 2h1i+ 7g7f 7e8e 8i7g 8e8b 6d6c+ 6b6c 6e5d 8f8g+ 6g6c+ 8g7h 1f4c+ 4b3a "
    "4c5c 3a2b P*8c G*6i 5i4h 8b9b 5d4c+ 1i1h 4c3c 2a3c 5c4d S*3b 4d3d L*4e G*3i 4e4g+ "
    "4h4g 9b4b L*4f P*4e 4g4h 7h6h 8c8b+ 7c8b P*4c 4b5b 4f4e P*4g 3h4g 1h2g 4c4b+ 5b4b "
    "P*2c 2b2a 2c2b+ 2a2b 4e4b+ 2g6c 4b4a 6c4a R*7b R*1h G*2h 1h2h+ 3i2h L*4b 7b8b+ 4b4g+ "
    "4h4g S*2c",
    // seed 5, level 28, 125 plies, resign
    "5g5f 5c5d 6g6f 4c4d 7g7f 8c8d 6f6e 3c3d 2h6h 6a5b 6e6d 7a6b 6d6c+ 6b6c P*6d 6c7b "
    "5i5h 8d8e 6i7h 8e8f 8g8f 8b8f 7h7g 8f8e 7g7h P*8f 6h6g 1c1d 4g4f 3a4b 9g9f 9c9d "
    "3i4h 8e2e 3g3f 1d1e P*8b 8a9c 6d6c+ 5b6c 8b8a+ P*6f 8h6f P*6e 6f7e 7b8a P*6d 6c6b "
    "7e8f 2b1c 8f6h 8a7b 6g8g P*8f 8g4g 3d3e 3f3e 2e3e 6h8f 6e6f 5h6i 3e8e P*8g 8e3e "
    "4h5g 5d5e 5f5e 3e5e 5g6f 5e5f 4g5g 5f5c 5g5c+ 4b5c R*7a R*6a 6d6c+ 6a7a 6c5c R*3b "
    "5c6b 3b6b G*6e 1c4f S*3g 4f3e 8f5c+ 4a4b 5c5d P*5f 5d2a 5f5g+ 2a1a P*6h 7i6h 5g6h "
    "7h6h P*8h L*5g P*5c 3g2f 3e2f 2g2f 8h8i+ B*3d 8i9i P*4c 4b5b 1a3c 5a6a 4c4b+ 7b6c "
    "4b5b 6b5b 5g5c+ 6a7b 5c6c 7b6c 3d5b+ 6c7b R*6b 7b8c G*8b 8c8d S*7e",
    // seed 6, level 22, 130 plies, ply limit
    "7g7f 4c4d 5g5f 3c3d 2g2f 8c8d 2f2e 4a3b 2e2d 2c2d 2h2d 3b3c 2d2h 1c1d 8h5e 5c5d "
    "5e4f 4d4e 4f5g 3c3b 5g6f 7a6b 6f2b+ 3a2b B*4d B*1c 7i6h 3b3c 4d7g 6b5c 2h2e 5c4d "
    "7g8f 8d8e 8f7e 7c7d 7e6f 8e8f 8g8f 8b8f P*8h P*8g 6h7g 8f8b 6i6h 8g8h+ 7g8h 5a4b "
    "4i5h 6a5b 3i4h 5b4c 4h5g 2b2c P*8d 2c2d 2e2h P*2e 8h7g 4b3b 5g4h 1c3a 1g1f P*8f "
    "6h7h 3a5c 5h6h 9c9d 2i1g 2a1c 9g9f 3d3e 5i5h 5c6d 2h2i 5d5e 6h5g 5e5f 5g5f 8b5b "
    "P*5g 8f8g+ 7h8g 4d5e 6f5e 6d5e 5f5e 5b5e B*8b 5e8e 8g8f B*3h 8f8e 3h2i+ R*6b R*4b "
    "6b4b+ 4c4b 8b9a+ R*7h 7g6h 7h7f+ R*5a 7f8e 5a1a+ G*2a 1a2a 3b2a S*5a 4b4a G*4b 8e8i "
    "4b4a G*7h G*3a 2a2b P*7i R*6i 4h5i 7h6h 5i6h 6i3i+ G*2a 2b2c L*4i 3i3h L*4h 8i8d "
    "5a4b+ 2i1i",
    // seed 7, level 28, 130 plies, ply limit
    "2g2f 4c4d 6g6f 3c3d 2f2e 4a4b 2e2d 2c2d 2h2d 4b3c 2d2e 1a1b P*2d 3a3b 7g7f 8b4b "
    "5i5h 4d4e 2e2f 9c9d 6f6e 9d9e 2d2c+ 3b2c 8h3c+ 2b3c 2f2c+ B*3b 2c1b 3c9i+ S*3a 4b5b "
    "G*4b 5b4b 3a4b+ 5a4b R*2b 9i2b 1b2b R*9h 7i6h G*3c B*6f S*7h 6f3c+ 2a3c L*4d L*4c "
    "4d4c+ 4b4c L*4d 4c4d 2b3b 7h6i 5h5i 9h6h+ 5i6h B*7i 6h5i S*6h 5i4h 6h5g+ 4h3h 5g4g "
    "3h4g 7i4f+ 4g3h G*4g 3h2h L*2d 2h1h 2d2i+ R*4a 4d5d 1h2i L*2e L*2h 4g3g G*3h 2e2h+ "
    "3i2h 3g2h 3h2h N*3g 2i1h S*2i 2h2i 3g2i+ 4a4c+ 5d6e L*6h 4f6h G*7e 6e6f S*5e 6f5e "
    "4c5c S*5d 1h2i L*2d P*2h G*3g B*4d 5e4f N*3h 4f4g S*3i P*2g 3h2f 2g2h+ 3i2h L*2g "
    "2h2g 3g2g P*4h 4g3g L*3i 3g4f 4i3h P*2h 3h2h 2d2f 4d2f 2g2f 5c5d B*5f S*4g 5f4g+ "
    "4h4g 4f4g",
    // seed 8, level 22, 130 plies, ply limit
    "5g5f 4c4d 7g7f 3c3d 5i5h 7a6b 7i6h 3a3b 2g2f 5a4b 2f2e 3b3c 3i4h 4b5b 7f7e 8c8d "
    "4h5g 8d8e 6h7g 1c1d 5g4f 4a3b 4f5e 3b4c 7g7f 8e8f 6i7h 8f8g+ 7f8g P*8f 8g7f 5c5d "
    "5e4f 6b5c 9g9f 2b1c 2h2f 5b4b 5f5e 5d5e 8h5e 5c5d 5e6f 4d4e 4f5g 1c3e 2f2g P*5e "
    "3g3f 3e1c 4i4h 9c9d 1g1f 3d3e 3f3e 1c3e P*3f 3e4d P*8e 8a9c 8i7g 8b8c 7h6h 6a5b "
    "9f9e 9d9e 9i9e P*9g P*9i 5e5f 5g5f 4d6f 6g6f B*8i B*6g 9g9h+ 9i9h 8i9h+ P*5e 8f8g+ "
    "5e5d 8g7g 6h7g 9h8h 5d5c+ 5b5c 7g8g 8h6f 4h5g 6f4d S*6b 5c5d 6b6a+ P*3h 5h4h P*9h "
    "9e9c+ 8c9c N*3e 4c5c P*5e 5d5e 5f5e 4d5e 3e2c+ S*3i 4h3h P*5f G*3b 4b5b 3h3i 5f5g+ "
    "S*4f G*4h 3i2h 4e4f 2c3c 5b6a 6g3d 6a7a 4g4f 5e4f S*3g 4f5e 3c4b S*3h 3b2a 9h9i+ "
    "4b5b 3h2g+",
    // seed 9, level 28, 130 plies, ply limit
    "5g5f 5c5d 7g7f 3c3d 2g2f 2b8h+ 2h8h B*5g B*5c 3a4b 5c8f+ 5g3e+ 8f7g 4c4d 8h2h 8b6b "
    "7i6h 6c6d 4i5h 4b3c 2f2e 1c1d 5h5g 4d4e 3i4h 4a4b 5f5e 3e4d 5e5d 4d5d 3g3f 6d6e "
    "9g9f 5a5b 5i5h 5d6d 2i3g 3d3e 2h2f 3e3f 2f3f 6d5d 7g8f 5d4d 3f5f P*5c 8f8e 5b5a "
    "8i7g 6a5b 7f7e 1d1e 4g4f 4e4f 5f4f 4d5e 5g5f 5e4f 5f4f R*2h B*4e 7a7b 4e2c+ 2h2f+ "
    "4f4g P*4f 4g5g P*3f P*3h 3f3g+ 3h3g 4f4g+ 5g4g N*4f 4g4f 2f4f 6h5g 4f4c N*5e 4c4d "
    "P*4c 4b4a 5g5f G*3h 2c4e 4d4e 5f4e B*4i 5h5g 3h4h 5g4h 4i2g+ R*7a S*6a 4e3f 2g2h "
    "G*1h 2h2i 3f4g 8c8d 8e8d 6e6f 4g3h 6f6g+ P*6c 6g5g 4h5g 2i3h 6c6b+ 5a6b 7a6a+ 6b6a "
    "R*6h R*6b P*6c S*5f 5g6f P*6e 6f7f 3h4i S*5h 4i3i 6c6b+ 5b6b P*6c 6b5b R*4f P*8c "
    "8d8e 8c8d",
    // seed 10, level 22, 83 plies, resign
    "7g7f 4c4d 5g5f 5c5d 2g2f 3c3d 2f2e 4a3b 2e2d 2c2d 2h2d 3b3c 2d2h 1c1d 5i5h 8c8d "
    "P*2d 3a3b 9g9f 6c6d 7i6h 8d8e 6h7g 7a6b 3i4h 6b5c 4h5g 2b1c 2d2c+ 3c2c 6i6h 5a5b "
    "4g4f 9c9d 6h7h 1c2d 7g6f 3b4c 2h2d 2c2d 4i3i R*2f B*2b P*2h 2b1a+ 2h2i+ 3i3h P*2g "
    "1a2a 2g2h+ N*1h 2h3h 1h2f 2i1i R*2b N*3b 2a3b 4c3b 2b3b+ L*4b S*4c 5b6b 4c4b+ B*4i "
    "5h6h G*5h 6h7g 5h5g 6f5g 4i5h+ 7h6h 5h2e G*5b 6b7b 5b5c 2e2f 4b5a 7b8c L*8d 8c8d "
    "3b8b 8d7d R*7e",
    // seed 11, level 28, 118 plies, resign
    "6g6f 4c4d 5g5f 5c5d 7g7f 3c3d 6f6e 4a4b 2g2f 6a5b 2f2e 1c1d 2e2d 2c2d 2h2d 4b3c "
    "2d2h 8c8d P*2d 3a3b 5i5h 5b4b 7i6h 8d8e 6h7g 7a6b 3i4h 5a5b 9g9f 2b1c 8h7i 4b5c "
    "7i5g 8e8f 8g8f P*8h 7g8h 8b8f 6i7h 8f7f 8h7g 7f5f P*8b P*2g 2h1h 5f5g+ 4h5g B*4e "
    "7h7i 1c2d 8b8a+ 2d5g+ 5h5g S*5f 5g4h 2g2h+ 1h2h P*2g 2h3h 5f6e 8a9a 2g2h+ 3h2h P*2g "
    "2h3h P*8h R*8a 8h8i+ B*6a 5b4b 6a7b+ 8i7i 7b6b G*5b S*3a 4b4c 6b7c N*2f L*6h 2f3h+ "
    "4i3h R*7h 7c9e 2g2h+ 3h2h 9c9d 9e8f P*2g 2h3h 4e6g+ 4h3i 6g7g 8f7g 7h7g+ 6h6e B*6f "
    "N*4h S*2h 3h2h 2g2h+ 3i2h 6f4h+ B*1f N*3e N*2e G*3h 1f3h 4h3h 2h3h 7g4g 3h3i B*4h "
    "3i2h P*2g 2h1h 4g3h P*2h 2g2h+",
    // seed 12, level 22, 130 plies, ply limit
    "5g5f 5c5d 7g7f 8c8d 2g2f 8d8e 6i7h 8e8f 8g8f 8b8f 7h7g 8f8b 9g9f P*8f 7i7h 3c3d "
    "6g6f 2b4d 8h7i 3a4b P*8h 5a5b 2f2e 4b3c 7i4f 7a6b 3g3f 8b8e 5i5h 6a5a 3i4h 3d3e "
    "3f3e 4d3e 4f3e 8e3e B*4f 3e3f 4h3g 3f3d P*3e 3d4d 7g8f B*8c 7h6g 4a3b 8f7e 5b4a "
    "7e6e 3c4b 3g4h 5a5b 9f9e 6b5c 4h5g 6c6d 6e7e 3b2b 7e8d 8c6a 1g1f 1c1d 5f5e 2b3b "
    "4i4h 2a3c 5g5f 6a7b 7f7e 3c4e 7e7d 7c7d 8d7d P*7c 7d8d 5c6b 2h3h 6d6e 5f6e 5d5e "
    "P*5d P*6d 6e6d 4d5d 6f6e 5e5f P*5e 5f5g+ 4h5g 4e5g+ 5h5g 5d4d N*5d G*6i 5d4b+ 4a4b "
    "5e5d 7b5d S*5e 5d2g+ 3h7h P*5f 5g5f 2g4e 5f6f N*5d 5e5d 4d5d P*5e 5d4d N*5d 4b5a "
    "5d6b+ 5b6b P*7d 7c7d S*5c S*7e 7h7e 7d7e 5c6b+ 5a6b S*5c 6b7a G*6b 7a8b 5c4d+ 4c4d "
    "R*8c 8b9b",
    // seed 13, level 28, 130 plies, ply limit
    "5g5f 8c8d 6g6f 3c3d 7g7f 8d8e 8h7g 7a6b 7i6h 5a5b 5i5h 3a4b 6f6e 2b7g+ 6h7g 4b3c "
    "7f7e 8e8f 8g8f B*9d 5h4h 9d6g+ B*7h 6g9d 7h9f 9d8d 7g7f 8d9e 7f8g 9e9f 9g9f B*6f "
    "B*5g 6f9i+ 6i7i L*5d 4h3h 5d5f 5g4f P*8h 8i7g 8h8i+ 7i6h 8i8h 8g7f 8b8f P*8b 8f8b "
    "6e6d 8h7i 6d6c+ 6b6c 7g8e P*6d 6h6g 9i8i P*5g 8i6g 7f6g 8b8e 6g5f 8e8h+ 3i4h G*5h "
    "4f5e 5h4h 4i4h 8h8e L*2b 5c5d 5e9i N*8g 9i6f S*6e 5f6e 6d6e 6f7g 8e7f 2b2a+ 7f7g "
    "N*4e 3c4d B*2b 7g6h 2b4d+ 4c4d S*5c 5b5a 4e3c+ S*4b 5c4b+ 4a4b 3c4b 5a4b S*3a 4b5c "
    "S*4b 5c6d G*8f B*5i G*5h 6h6i 5h5i 6i5i 4h4i 5i6h 3h3i 6h5g B*4f 5g4f 4g4f B*5g "
    "2h4h 5g4h+ 4i4h R*5i B*4i 5i4i+ 4h4i B*6f 3i2h G*4h R*8d 7c7d 8d8a+ 4h4i N*7f 6d5e "
    "R*5h B*5f",
    // seed 14, level 22, 121 plies, resign
    "2g2f 5c5d 7g7f 1c1d 5i5h 2b1c 7i6h 3a4b 3i4h 8c8d 2f2e 8d8e 8h7g 7a6b 1g1f 1c3e "
    "3g3f 3e4d 2e2d 4d7g+ 6h7g B*5e B*3g 5e3g+ 4h3g 2c2d 2h2d 4a3a P*2b B*1c 2d2c+ 1c2b "
    "B*3e 4b5c 6i5i 5a5b 7f7e 5c4d 3e4f 4d5e 4f2d 8b8d 2d3e 5e4d 3e1g 8d6d 3g4h 4d4e "
    "2c2e 4e3d 2e2g P*2f 1g2f 3d2e 2f3g P*2f 2g1g 6d6e 7g6f 6e4e 4g4f 4e4d 4h4g 9c9d "
    "8i7g 8a9c P*2c 2b1c 7g6e 6a7b 1f1e 1c2d 2c2b+ 3a2b 4f4e 4d4e 7e7d 4e4g+ 5h4g S*4f "
    "3g4f 2d4f 4g4f B*6d 4f4g 2f2g+ 1g2g P*2f 2g1g 7c7d R*2d 2e3f 4g3f 6d3a 1g2f P*2c "
    "2d5d P*5c 5d7d P*7c 7d9d 7b8c 9d9f 1d1e 3f4g 8c7d B*8c 8e8f S*6a 5b5a S*5b 5a4b "
    "8c7b+ 7d6e 7b6b N*5e 4g3h 8f8g+ 6b5a 4b3b 5a4a",
    // seed 15, level 28, 130 plies, ply limit
    "7g7f 3c3d 2g2f 2b8h+ 7i8h B*6e B*2e 8b3b 8h7g 5a5b 6g6f 6e7d 7f7e 7d8e 4i5h 8c8d "
    "8g8f 8e9d 5i4h 3d3e 4g4f 2c2d 2e4g 7a6b 2f2e 2d2e 2h2e 3a2b P*2c 2b3c 4g5f 1c1d "
    "2e3e 4a4b 8f8e 8d8e P*8b 6a7a 8b8a+ 7a8a N*2e P*3d 2e3c+ 4b3c 3e6e 3c2c S*3h N*8g "
    "7g8h 8e8f 9i9h 8a7b 1g1f 2c3c 6e2e P*2d 2e2g 3d3e 5h6g 3b3a 6i6h 6c6d 7e7d 7c7d "
    "5f7d 7b6c 7d5f 3a7a P*8c 7a7b 6h6i 5c5d 6g7g 5d5e 5f4e 4c4d 4e7h P*7f 7g8f 8g9i+ "
    "8h9i 7f7g+ 8c8b+ 7b8b 8i7g 8b8f N*7e G*6g 7e6c+ 6b6c 7h9f 6g7g G*7c N*5a 7c6c 5a6c "
    "P*2b 8f8i+ 2b2a+ 8i9i S*2b 9i9h P*7h L*2e N*2f 3c4c 2b1a+ S*6h 6i6h 7g6h 3h4g G*4i "
    "4h3h 2e2f 2g2f 9h9i S*4a 5b5c 9f6c+ 5c6c N*7e 6c7d 3h2g 4i3i 2g1h G*2e 2f2e 2d2e "
    "G*2h B*5d",
    // seed 16, level 22, 130 plies, ply limit
    "6g6f 4c4d 2g2f 8c8d 2f2e 4d4e 2e2d 2c2d 2h2d 1c1d 2d2c+ 4a3b 2c2d 8d8e 7g7f 8e8f "
    "8g8f 8b8f 6i7h 8f7f 2d4d 3a4b 4d4e 7f7d P*7e 7d2d P*2e 2d8d 4e5f P*8g 8h7g 3c3d "
    "6f6e 2b7g+ 8i7g 2a3c B*3f B*5d 2e2d P*2h 3i2h 3d3e P*8e 8d9d 3f5d 9d5d 5f4f 5d2d "
    "B*2g P*4e 4f3e 2d5d 7h6h B*2d 3e2d 5d2d B*6g R*8f 6h7h 2d5d 4i5h 1d1e 5h6h 7a6b "
    "9g9f 5a5b 3g3f 4e4f 6h5h 4f4g+ 5h4g P*2f 2g4i 5d4d P*4f 6a5a 2h3g 4d2d P*2h 3b4c "
    "3f3e 7c7d 7e7d 2d7d 6g2c+ P*7f 2c6g 7f7g+ 6g7g 7d7g+ 7h7g 8g8h+ R*7d B*2e 3g3f P*7c "
    "7d2d 2e3f 4g3f 8h7i 7g8f S*4g 3f2f S*4h 5i6h 4h4i+ 6h7i B*7g R*8h N*6g 7i7h 7g8h+ "
    "7h8h R*6h B*7h 6h2h+ B*7b 4g3f+ 7b8a+ 3f2f N*5e 4c5d 2d2b+ G*6h 7h8g 6h7i 8h9g 5d5e "
    "2b1a 7i8i",
    // seed 17, level 28, 124 plies, resign
    "6g6f 5c5d 2g2f 8c8d 7g7f 4c4d 2f2e 4a3b 2e2d 2c2d 2h2d 3a4b 2d4d 4b4c 4d2d 3c3d "
    "2d2b+ 3b2b B*2d 2b3c 2d3c+ 2a3c 6f6e B*2d P*2e 3c2e 8h1a+ 2d5g+ 1a3c P*4b L*5c 5a6b "
    "3c4b R*4e 4i4h P*4a 4h5g 4a4b B*3a 6b5c 3a1c+ P*2h 3i2h B*3h G*3i 3h4g+ 5g4g 4e4g+ "
    "B*7e 5c6b 3i4h 4g8g 7i7h 8g7f 7e4b+ 6a5b 4b2d 7f6e P*6g 6e5e P*5f 5e5f 2d5g 5f2f "
    "P*2g 2f7f P*7g 7f8f 1c3a G*4b P*8g 8f8e 5i6h L*4d 4h5h P*4h 5g2d 6b5c 2g2f 4h4i+ "
    "2f2e 4d4h+ 6g6f 4h5h 6i5h G*5e N*6e 5c6d 5h6g P*4f 6g7f 4f4g+ 7f8e 8d8e R*7f G*7e "
    "7f7e 6d7e G*7f 7e8d 2d4b 5b4b G*7e 8d8c L*8d 8c7b 8d8b+ 7b8b 6h7i R*5i 7i8h B*7i "
    "8h9h 5i5h+ R*8d L*8c 6e7c+ 8a7c 8d8c+ 8b8c L*8h 5h7h 3a4b 7i8h+",
    // seed 18, level 22, 130 plies, ply limit
    "7g7f 4c4d 5g5f 3c3d 5i5h 4a4b 3i4h 3a3b 7i6h 1c1d 4i5i 8b6b 2g2f 7a7b 2f2e 3b3c "
    "4g4f 6c6d 6h5g 6d6e 5h6h 7b6c 4h4g 6c5b 9g9f 6b6d 8h9g 6d6b 4g5h 9c9d 9g8f 2b1c "
    "2h4h 8c8d 8i7g 7c7d 6i7h 8a7c 7f7e 7d7e 8f7e P*7f 7e8d 7f7g+ 7h7g 6a7b P*7d 6b6c "
    "7d7c+ 7b7c 8d7e N*2g N*5e 6c6b 1i1h P*8h 6h7h 2g1i+ 7h8h 1i2i 8h7h 7c7d 7e8f 7d8e "
    "P*7d N*6a 8f9g 5c5d 7g8f 8e8f 9g8f 5d5e G*7c 6b9b 7c8c 5e5f 5g5f 9b6b 7d7c+ 6a7c "
    "8c7c P*7g 7h7g N*8e 7g6h 6b6a 7c7b 6a6c N*5e G*7g 8f7g 8e7g+ 6h7g P*7f 7g7h 6c8c "
    "N*7e 8c8e G*8f 8e8d 5e6c 5a4a 8f7f B*1i 7b6b 4a3b 6c5a+ 5b5c 6b5b 1i3g+ 7e6c+ 3g4h "
    "5i4h 1c4f B*5g 4f5g+ 4h5g R*3i 6c5c 3i9i+ 5c4b 3c4b S*4a 3b2b G*3b 2b1b 5b4b 9i9h "
    "7h6i 8d8g+",
    // seed 19, level 28, 107 plies, resign
    "7g7f 8c8d 5i5h 8d8e 8h7g 3a4b 2g2f 1c1d 2f2e 2b1c 7i6h 5a5b 7f7e 8b8d 5h5i 8d5d "
    "4i4h 7a6b 5i5h 7c7d 7e7d 5d7d 7g5e 8a7c 5h4i 7d5d 5e6f 5d3d 4i5i 6a5a 6f5e 5c5d "
    "5e6f 4b5c P*7d 7c6e 2h3h 3d3e 3h2h 5d5e 8i7g 6e7g 6h7g N*9e 7g7f 5e5f 5g5f P*7e "
    "7f8e 9e8g+ N*8c 7e7f 8e7f 8g8f 8c9a+ 8f7f 6f9c+ 7f6g 2e2d P*5h 4h5h 6g5h 5i5h 3e9e "
    "9c8d 9e9a 2d2c+ G*9c 2c1c 9c8d 2h2b+ S*3b B*4f B*7f 5h4h N*6d 1c2c 7f8g+ 2c3b 8g6i "
    "3b4a G*4b 4a4b 5a4b G*7c P*7b 7c7b P*5h 7d7c+ 6b7c 7b7c 5h5i+ S*7b 6i5h 4h3h 5h4i "
    "3h2h P*2g 2h1h 5c5d L*5c 5b5c S*6b 5c5b G*5c 5b4a 2b4b",
    // seed 20, level 22, 93 plies, resign
    "5g5f 3c3d 2g2f 5a5b 7g7f 2b8h+ 2h8h B*1d 3i4h 2a3c B*1f 3d3e 7f7e 2c2d 8h7h 2d2e "
    "2f2e 1d2e 1f2e 3c2e B*6f P*2h 6f1a+ 2h2i+ P*2f 2e3g 4h3g 2i1i 1a3c N*5g N*5e 5g4i+ "
    "5i4i B*2g 4i5h 3a4b 5e4c+ 4b4c N*4d 4c4d 3c4d 2g3h+ S*4c 5b5a 4d3c 5a6b 3c5e 6b7b "
    "7e7d 7a6b 7d7c+ 8a7c P*7d P*7g 7d7c+ 6b7c 7h7g P*7f L*7e L*7d 7e7d 7c7d 7g7f G*7e "
    "L*7c 7b8a 7f7h L*4b P*7b 4b4c 7b7a+ 6a7a 7c7a+ 8a7a G*4h 4c4g+ 4h4g S*4i 5h5g N*6e "
    "5e6e 7e6e 7h7d L*7b P*7c N*4e 5g6h B*9e L*7g 3h4g 7c7b+ 8b7b 7d7b+",
    // seed 21, level 28, 130 plies, ply limit
    "6g6f 4c4d 5g5f 1c1d 7i6h 2b1c 7g7f 8b4b 4i5h 4d4e 6f6e 4e4f 3i4h 4f4g+ 4h4g 3a3b "
    "6h5g 4b4e 5f5e 5a5b P*4f 4e4d 7f7e 7a6b 5g6h 6c6d 6e6d 4d6d 6h6g 5b4b 6i6h 6d8d "
    "6g7h 6a5b 2g2f 8d6d 7h6g 5b4c 2f2e 6d8d 6g7h 4b5b 1g1f 8d6d 5h6g 9c9d 5i5h 7c7d "
    "7e7d 6d7d 9g9f 1c3e P*7f 6b7c 3g3f 3e1c 8h6f P*6e 6f7g P*7a 6h5g 8c8d 4g5f 7d3d "
    "2h3h 7c7d 3f3e 3d6d 7g8f 6d6a 7f7e 8d8e 8f9g 7d8c 1f1e 1c3a 1e1d 9d9e 9g7i 9e9f "
    "6g7f 8a7c 5h6h P*1b 5f4e 5b5a 7f7g P*4d 4e5f 5c5d 5e5d 3a7e 7g7f 7e8d 5f5e P*5c "
    "5d5c+ 4c5c P*5d 5c4c P*7e P*5c 5d5c+ 4c5c P*5d 5c4c P*6d P*5c 5d5c+ 4c5c P*5d 5c4c "
    "6h5h 6a6b 7h6g P*5c 5d5c+ 4c5c P*5d 5c4c 8i7g 9f9g+ 9i9g P*9f 9g9f 9a9f 7g6e 7c6e "
    "7f6e 8d9e",
    // seed 22, level 22, 81 plies, resign
    "2g2f 3c3d 6g6f 2b6f 7i6h 5a5b 2f2e 6f3c 9g9f 3a4b 8h9g 7a6b 3i4h 8c8d 5i5h 1c1d "
    "4g4f 3d3e 4f4e 5b5a 2h2f 8d8e 9f9e 9c9d 9e9d 9a9d P*9f 8b9b 9g7e 7c7d 7e8d 9b8b "
    "8d6f 3c6f 2f6f B*5e 6f5f P*9h 9i9h 5c5d 9f9e 8e8f 9e9d 8f8g+ 9d9c+ 8b8e B*7f 8g9h "
    "7f8e 8a9c 8e7d 9h8i 7d8c+ N*6f 5h5i 9c8e R*9b L*5h 6i5h 6f5h+ 4i5h 8e7g+ 8c6a 5a6a "
    "G*7b 6a5b 7b6b 5b5c N*6e 5c6d 9b9d+ 6d6e L*6g N*6f 6h7g G*7f 9d8e 7f7e S*7d 6e6d "
    "6b6c",
    // seed 23, level 28, 130 plies, ply limit
    "7g7f 3c3d 6g6f 5c5d 2h4h 5a5b 4g4f 7a6b 4f4e 6b5c 9g9f 8c8d 6i6h 8d8e 6f6e 2b8h+ "
    "7i8h B*5e B*9g 4a4b 8h7g 5b4a 5g5f 5e2b 5i5h 3d3e 9g7e 5d5e 4h4f 7c7d 7e9g 6a5b "
    "4f2f 4a3b 5f5e 2b5e 7g6f 5e3c P*5e 3c1e 2f2e 1e2d 2e2f 3b4a 6f5g 8a7c 8i7g 3a3b "
    "3i4h 2d3c 2f5f 9c9d 5e5d 5c6b 7f7e 8b8d 5g6f 9d9e 7e7d 8d7d 6f7e 7d9d 5d5c+ 6b5c "
    "9f9e 9d2d 4i3h P*7f 5f7f 7c6e 7g6e 3c9i+ 6e5c 5b5c N*6e L*5d P*5g 5c5b 7e8d 9i5e "
    "7f7a+ P*5a 6e7c+ N*4f 5h4i 4f3h+ 4i3h 5e4e S*2h P*9f 9g7e G*7f 7e4b+ 4a4b 7a9a B*6e "
    "L*4g 9f9g+ G*6b 5b6b 7c6b G*4a 6b6c 5d5g+ G*5c 4b3c 6h5g 2d8d P*6f 6e7d L*6e 4e3d "
    "6c6d 8e8f 6d7d 8d7d B*6c 7d8d 4g4c+ 3c2b P*4b 4a3a 4c3b 3a3b 4b4a+ L*4d P*4e 4d4e "
    "P*4f 4e4f",
    // seed 24, level 22, 130 plies, ply limit
    "2g2f 8c8d 7g7f 3c3d 5g5f 2b8h+ 2h8h B*5g B*6h 5g6h+ 7i6h B*4d 6h7g 6a5b B*4f 5b6b "
    "2f2e 5a5b 2e2d 2c2d 4f2d P*2f 3i3h 3a4b 8g8f 4d3c 2d3c+ 4b3c B*5e 5c5d 5e6f 4a3b "
    "P*2b 3b2b 6f7e B*2h 4i3i 2h1i+ 7e3a+ 6b5c 8f8e 8d8e 8h5h 8e8f 5f5e 5d5e 5h5e L*5d "
    "5e5d 5c5d L*5h P*5e 7g8f R*8h P*5c 5b6a 3a4a 8h8f+ 4a6c 5d6e P*8c 8f8c P*8e S*8h "
    "6g6f 7c7d 6c5d 6e6f 5d4c 6a7b 4c5d 8c6c 5d6c 7b6c R*6a 7a6b 6a4a+ 8h8i+ 5c5b+ B*9e "
    "5i4i 8b8e 4a4c 6c7b 5b6b 7b6b S*9f P*4h 3i4h N*5a P*6c 6b6a 4c5c 2f2g+ 9f8e 2g3h "
    "4i3h 6a7a R*6b P*6a 5c5a 9e6b 6c6b+ 7a8b B*7a 8b8c 5a5c S*7c 8e7d 8c7d 5c6c 7d8d "
    "6c6f R*2h 3h4i 2h2i+ G*3i 2i3i 4i3i S*2h 3i4i G*3i 4i5i 8i9i R*8g P*8f 6f7e 8d9d "
    "8g8f P*8d",
    // seed 25, level 28, 130 plies, ply limit
    "7g7f 8c8d 5g5f 4c4d 6g6f 8d8e 8h7g 3c3d 6f6e 3a3b 5i5h 3b4c 5h5i 1c1d 2h4h 7a6b "
    "4g4f 4a4b 4f4e 8b8d 4e4d 4c4d 7i6h 8d5d 6h6g 3d3e 7g6f 6c6d 6e6d 5d6d P*4e 4d3c "
    "6i7h 9c9d 6f5e 6d2d 3i3h 5c5d 5e6d 6b5c 6d7e 3c3d 8i7g P*6d 8g8f 2a3c 8f8e 3d4e "
    "8e8d 6a7b P*6e 7c7d 7e5g P*4f 6e6d 5c6d P*6e 6d5c 7f7e 7d7e 5g7e 5a5b P*7i P*7d "
    "7e6f 1d1e 4i5h P*8f 7g8e 3e3f 9g9f 3f3g+ 2i3g 4e3f 8d8c+ 7b8c P*8d 8c8b 4h4f 3f2g+ "
    "P*2e 2d3d P*4c 4b4c 3h2g 3d3g+ S*6c 5b4b 4f4g 3g2h 6c7d+ 2h1i P*4i L*4d 6f4d 5c4d "
    "8d8c+ N*3e 8c8b 3e4g 5h4g R*2i 2g3h 2i3i+ G*4h B*2f L*2g 2f1g+ 2e2d 2c2d 8b8a 4b3b "
    "8a9a 1i2h L*2i 2h3h 4h3h 3i3h 2g2d 3h2i R*6b L*4b 2d2b+ 3b2b N*3d 4c3d 6b4b+ G*3b "
    "4b4a L*4e",
    // seed 26, level 22, 130 plies, ply limit
    "2g2f 4c4d 6g6f 5a5b 2f2e 3c3d 2e2d 2c2d 2h2d 4a3b 2d3d 3b3c 3d3e 7a6b 7i6h 8c8d "
    "5i5h 1c1d 7g7f 2b1c 3e2e 3a2b 6f6e 3c2d 2e2f 2d3d 3i4h 3d3e 2f2h 3e3d 9g9f 8d8e "
    "8h9g 8b8d P*2c 2b3c 9g7e 8d5d 8i7g 3d4e 5h5i 7c7d 7e6f 8a7c 2c2b+ 3c2b P*2d P*2e "
    "2h2e 2a3c 2d2c+ 3c2e 2c1c 2b1c B*3d 5b5a 3d4e 4d4e 6f3c+ B*4b 3c3b 4b2d G*4a 5a5b "
    "P*2b P*2h 4i3i 2h2i+ 3i2i R*2g 2i3i 2e3g+ 2b2a+ 3g4h 3i4h 2g2i+ N*4i 5d3d P*3c 2d3c "
    "2a1a S*4c 3b3a 1c2b L*3g 2b3a 3g3d N*6g 5i5h 4c3d 4a3a 3c1a R*3b 5b4c 3b1b+ B*2b "
    "S*3b 4c5d 1b1d 2i3i 6h6g 2b7g+ 1d1a 7g1a N*6f 5d4d B*2f L*3e 2f1e 7c6e 1e4b+ 3e3h+ "
    "4h3h 3i3h L*4h R*3i 6i5i N*5e 6g5f 6e7g+ 3b4c+ 3d4c 5f5e 4d5e N*6g 5e6f P*6h 4c5d "
    "4b2d 6f7f",
    // seed 27, level 28, 130 plies, ply limit
    "5g5f 5c5d 7g7f 3c3d 2g2f 2b8h+ 2h8h B*5g B*5c 3a4b 5c8f+ 5g3e+ 8f7e 4b5c 8h2h 5a5b "
    "7e6f 4c4d 7i6h 7c7d 4i5h 8b7b 5h5g 7a6b 5g4f 3e2d 2f2e 2d4b 5i5h 9c9d 3i4h 9d9e "
    "5f5e 4b3c 6f5f 1c1d 6g6f 5d5e 5f5e 6b7c 5e6e P*5d 6e5f 5b6b 8i7g 6c6d 7g8e 7c8d "
    "8g8f 1d1e 4h5g 4a5b 6i5i 8a9c 8e9c+ 9a9c N*8e N*8g 5f8i 7d7e 7f7e 7b7e 8e9c 8d9c "
    "P*7f 7e7f 8i6g 7f7d L*7h P*7e 6g8e 7d8d 8e8d 9c8d R*8i B*9d 5h4h 8g9i+ 8i9i L*7a "
    "N*6g N*4e 5g5f 3c4b 2e2d 4b2d P*2b 2a3c 2b2a+ 1a1d 9g9f 9e9f 9i9f P*9e 9f9g 3c2e "
    "P*9b 7e7f 9b9a+ 7f7g+ 7h7g P*7f 7g7f 9d7f 2a3a L*9f 9g7g 7f9h+ P*7e P*7f 7g7h 9h8g "
    "7h7i 9f9g+ P*2f 2e3g+ 2i3g 4e3g+ 4h3g 9g8h 7i6i 8h7h 6i9i 8g8h 2f2e 2d1c N*7d 7a7d "
    "N*7c 8h9i",
    // seed 28, level 22, 109 plies, resign
    "2g2f 8c8d 2f2e 1c1d 2e2d 2c2d 2h2d 4a3b P*2c 2b1c 2d1d 3b2c 1d1e 1c2b 1e2e 3a3b "
    "P*2d 2c1c 7g7f 8d8e 2e2f 8e8f 8g8f 8b8f 6i7h P*8g 8h7g 8f8d 7g6f 8d5d P*8d 6a7b "
    "7h8g 1c2d 5i5h 5a5b 5g5f P*2e 2f3f 7a6b 8g7g P*8h 7i8h 2d3d 5f5e 5d4d 4g4f 7c7d "
    "3i3h 8a7c 7f7e 7c6e 7g7f 6c6d 7e7d 6b6c 7f7e 9c9d 8h7i 5b4b 3h4g 9d9e 7i7h P*7c "
    "7d7c+ 7b7c 7e7f 4b5b 6f7e 6c7d 7e3i P*7e 7f8f 7c8d P*7b 5b6b 6g6f P*8h 6f6e 8h8i+ "
    "7h8i N*2g 3i2h 2g1i+ 2h1i L*2f N*5f 2f2i+ 5f4d N*6f 5h4h 2i1i R*5b 6b6c 5b3b+ 3d4d "
    "3b2b 1a1g+ 6e6d 6c6d B*8b N*7c 8b9a+ B*2g 2b6b P*6c 9a7c 6d6e S*5f",
    // seed 29, level 28, 89 plies, resign
    "7g7f 5c5d 6g6f 4c4d 5g5f 3c3d 6f6e 8b6b 2h6h 4a4b 3i4h 1c1d 5i5h 3d3e 4h5g 4b5c "
    "6h6g 6c6d 6e6d 5c6d 8i7g 4d4e 9g9f 3a4b 8h9g 6d6c 5g6f 6c5c 5f5e 5d5e 7g6e 5c5d "
    "8g8f P*6d 6e7c 8a7c 9f9e 5e5f 9g8h 6d6e 6f7e 2b8h+ 7i8h N*6f 5h4h B*7h 6i7h 6f7h+ "
    "B*3b G*5g 4h3i 5g6g 3b5d+ 7h8h B*3b S*5b 3b2a+ R*7h N*7d 6b9b 5d5e 5f5g+ 2a1a 8h9i "
    "5e7c 7a6b 7d6b+ 6a6b 7c8c 7h7i+ P*5i L*4h 4i3h 4h4i+ 3i2h 5g4h 3h4h 4i4h N*5d G*3h "
    "2h1h 7i5i 5d4b+ 5a4b S*3c 4b5c G*4d 5c6c S*6d",
    // seed 30, level 22, 130 plies, ply limit
    "5g5f 3c3d 6g6f 4c4d 7g7f 5c5d 6f6e 8b6b 2h6h 4a4b 3i4h 1c1d 5i5h 3d3e 4h5g 4b4a "
    "5g4f 4d4e 4f3e 2b8h+ 6h8h B*9d 8h7h 6b4b B*5c 4a5b 5c7e+ 7a6b 7i6h 6b5c 7e6f 3a2b "
    "3e3d 4b4d 3d2e 2a3c 2e3f 5a4a 3f3e 4d4b 8g8f 5b4c 9g9f 8c8d 9f9e 9d8c 8i7g 8c7d "
    "6f8d 4b8b 8d7e 6a5b 6h5g 5b4b 8f8e 4a3a 8e8d 8b5b 1g1f 4b3b 6i6h 3b4b 4i4h 3a3b "
    "2g2f 3b3a 6h6g 3a3b 7e7d 7c7d 8d8c+ B*8i 7h8h 8i6g+ 5h6g 5c4d P*8b 4d3e 8b8a+ S*7i "
    "8h7h G*8h 8a9a 8h7h 6g7h R*3i B*7a 4c4d G*4i 3i2i+ 7h7i N*8g 7i8h 8g9i+ 8h9i 2i1i "
    "7a9c+ L*8f L*8i L*9g N*9h 8f8i+ 9i8i 3e2f B*7a 9g9h+ 8i9h 4b5c S*6b 5c4c L*5c 5b4b "
    "5c5a+ L*9f 9h8g 2f3g+ 8g9f 3g4h 4i4h 1i8i P*8g 8i9h L*9g G*8h S*8f 8h8g 6b5c+ 8g8f "
    "9f8f 9h8h",
    // seed 31, level 28, 130 plies, ply limit
    "6g6f 3c3d 7g7f 5a5b 7f7e 7a6b 2h7h 8b7b 3i4h 3a4b 5i6h 8c8d 4i5h 8d8e 9g9f 1c1d "
    "5h6g 9c9d 6i5i 1d1e 4g4f 7b8b 7e7d 8e8f 7d7c+ 6b7c 8g8f 8b8f 7h7g 2b1c P*7d 7c6d "
    "4f4e P*8g 8h9g 8f8d 6g5f 9d9e 7d7c+ 6d7c 6h5h 9e9f 9g7e 8d8b P*8d 7c8d 7g8g P*8f "
    "8g8f 8d8e P*8c 8b8c 8f8g P*7d P*8d 8c7c 7e8f 8e8f 8g8f P*8b 9i9f 9a9f 6f6e B*1d "
    "4h4g L*7e P*7f 7e7f 8f7f 9f9h+ 8i7g 1d4g+ 5h4g S*6g 7f9f 6g5f+ 9f5f G*5d S*4f 2a3c "
    "4g5h 9h8i 7i6h 3c4e S*5e 5d5e 5f5e S*4d 5e5f P*9h G*3f 9h9i+ 4f4e 4d4e 3f4e S*3h "
    "B*5e 3h2i+ 5e1a+ 2i1i L*1d 1c2d L*2f L*5d 5f9f 2d3c 2f2c+ 3c1a 1d1a+ B*1d S*3f 1d2c "
    "B*4f 3d3e 4f7c+ 8a7c R*2b 3e3f 2b2c+ 3f3g+ 8d8c+ B*4g 5h6g N*7e 6g6f 4g3f+ B*3d 8b8c "
    "9f9b+ L*6b",
    // seed 32, level 22, 74 plies, resign
    "2g2f 8c8d 2f2e 1c1d 2e2d 2c2d 2h2d 4a3b P*2c 2b1c 2d1d 3b2c 1d1e 1c2b 1e6e 7a6b "
    "7g7f 3c3d 8h2b+ 2c2b B*2d 2b3c 2d3c+ 2a3c G*2a B*7d 6e7e 7d4g+ 3i3h 4g5g 2a3a B*4d "
    "S*6f 5g6g 6f5e 6g8i 5e4d 4c4d B*2c N*6g 5i5h S*5b 2c3b+ 6g7i+ P*4c 6b7a 4c4b+ 5a6b "
    "4b5b 6a5b S*4a 7i6i 4a5b+ 6b5b 5h6i G*6g 6i5i S*5g 3b4a 5b6a G*5a 6a7b 4a6c 7b6c "
    "7e6e P*6d N*5e 6c5d 6e6g 8i6g G*6i S*6h 6i6h 6g6h",
    // seed 33, level 28, 120 plies, resign
    "2g2f 8c8d 5g5f 5c5d 7g7f 4c4d 2f2e 3c3d 2e2d 2c2d 2h2d 4a3b 2d3d 3b3c 3d3f 1c1d "
    "7i6h 2b1c 3f2f 3a2b 4g4f 8d8e P*2c 2b3a 8h7g 1c3e 2f3f 3e1c 5i5h 3a3b 3i2h 3b2c "
    "7g9e 8e8f 9e8f P*8h 8i7g 8h8i+ 8f5c+ 8i9i 8g8f L*3d 3f2f 1c3e 2f3f 3e2d 3f2f 6a6b "
    "5c5d 2a1c 8f8e P*2e 2f2g 2d4f P*2b 2c3b 6h5g 4f3e 3g3f 2e2f 2g4g 3e2d 2b2a+ 3c4c "
    "5d6e 6c6d 6e4c 3b4c 2a1a 3d3f L*5e P*5d 5e5d 4c5d 4g4d 2d5g+ 5h5g B*3e G*4f 3e4d "
    "B*2d 5a5b 5f5e R*2c 5e5d P*5f 4f5f 2c2d S*5c 6b5c 5d5c+ 5b5c G*5e B*3e P*4f 4d1a "
    "5e4e S*4d P*5d 5c6c 4e3e 4d3e B*5c P*5e 5c7a+ 5e5f 5g6h G*5g 6h7h S*8i 7h8g 8i9h "
    "8g8f G*8g 8f9f L*9e 9f9e 9c9d 9e9f 9d9e",
    // seed 34, level 22, 130 plies, ply limit
    "5g5f 3c3d 7g7f 8c8d 6g6f 4c4d 2g2f 8d8e 8h7g 4d4e 2f2e 2b3c 7i6h 7a6b 6f6e 3c7g+ "
    "8i7g 3a3b B*5e 3b3c 2e2d 2c2d 6i7i B*1d 4i5h 5c5d 5e3c+ 2a3c 2h2d P*2h 2d2h 8e8f "
    "8g8f 8b8f 2h2b+ B*4d 2b1a 1d3b L*8i P*8g P*2b 8f7f 5h6g 7f8f 2b2a+ 3c2e P*2b 4d5c "
    "1a1c 5c7e S*4h 8g8h+ 7i8h 7e4b P*8g 8f8d 2a1a P*2f 2b2a+ 5a5b P*2c 2f2g+ 2c2b+ 3b4c "
    "1c1f 2g3g 2i3g 2e3g+ 4h3g 4b7e N*6f 3d3e 1f1c 4a4b P*2d N*2g 3g2h 2g3i+ 2h3i 4e4f "
    "N*4d 5b5a 4g4f 4c2e 6g5g S*4c 1c1e 7e6f 5g6f 2e4g+ 1e3e P*3d 3e4e N*5c 4e1e 4c4d "
    "3i4h 4g4f B*2c N*4g 5i5h 4f1i 2c3d+ 4d3c 3d2e L*4c 2d2c+ 1i4f 2c3c 4b3c P*3d 3c3d "
    "2e3d 6a5b P*4d 4c4d S*4c 5b4c 3d4c S*5b G*4b 5a6a 4b5b 6a7b S*6a 7b8b 5b6b P*3f "
    "4c5c 3f3g+",
    // seed 35, level 28, 93 plies, resign
    "5g5f 8c8d 6g6f 5c5d 7g7f 4c4d 6f6e 3c3d 2h6h 8b6b 8h6f 8d8e 8i7g 6b8b 6f7e 4d4e "
    "7i7h 7a6b 6e6d 5a5b 6d6c+ 6b6c P*6d 6c7d 7e5g 8e8f 8g8f P*6g 6h6g 8b8f P*8b 8f8b "
    "7f7e P*6f 6g6f 2b6f 5g6f P*6h 6i7i 4e4f 7e7d 4f4g+ S*6c 5b5a 6f1a+ R*5g L*5h 4g5h "
    "4i5h 5g5f+ 1a2a 3a3b 7d7c+ 8a7c P*5b 6a5b 6c5b+ 8b5b 6d6c+ 3b2a 6c5b 4a5b R*7a L*6a "
    "B*7d 5f5h 5i5h S*5g 5h4i B*9d 4i3h G*6c R*3a 5a6b 7d6c+ 5b6c 7a9a+ B*8c 3h2h 9d4i+ "
    "9a8b 6b5c 8b8c 5g4h+ 3a3c+ 5c6d B*4f 5d5e N*5f 6d7e G*8f 7e6f G*5g",
    // seed 36, level 22, 130 plies, ply limit
    "7g7f 3c3d 5g5f 8c8d 8h2b+ 3a2b B*1e B*3c 1e3c+ 2b3c B*3f B*5d 3f5d 5c5d B*5c B*4d "
    "5c4d+ 3c4d B*1e B*3c 1e3c+ 2a3c B*2a B*3b 2a3b+ 4a3b B*6e B*1d 6e5d 4d4e 5d6c+ 6a5b "
    "6c5b 8b5b 3i4h 5b5f P*5g 5f7f P*7g 7f7e G*1e 7e6e 1e1d 1c1d B*7f 6e6c 6i7h G*7e "
    "2g2f 7e7f 7g7f B*5e G*6f B*9e 5i6i 5e6f 6g6f 6c6f B*6h 9e6h+ 7i6h G*4b 6h6g 6f6c "
    "B*6f 8d8e 4i5h B*8c 8i7g 8c7d 2f2e 6c6d 2e2d 2c2d 2h2d P*2c 2d2h 4e5d P*2d 2c2d "
    "2h2d P*2c 2d3d P*5c P*6e 6d6b 7f7e 7d4a 5g5f P*6d 6e6d 6b6d P*6e 6d9d 3d3f 5d4e "
    "3f2f 9d2d P*2e 2d8d 6g7f 8e8f 6f5e 5c5d 5e6f 8f8g+ 7f8g P*8f 8g7f 4e3d 2e2d 3d2e "
    "2f2g 2c2d 6f5g 3c4e 5g3e 7a6b P*8e 8d8b 3e2d P*2f 2g2h 3b2c 2d6h 2f2g+ 2h2g P*2f "
    "2g2h 2c3c",
    // seed 37, level 28, 130 plies, ply limit
    "7g7f 3c3d 6g6f 5c5d 5g5f 8c8d 9g9f 8d8e 8h7g 7a6b 7i6h 5a5b 5i5h 3a4b 6f6e 2b7g+ "
    "8i7g B*6f B*9g 9c9d 4i4h 9d9e 4h5g 6f5g+ 6h5g 9e9f 9g7e G*7d 7e6f 4b3c 7f7e 7d8d "
    "B*8h 9f9g+ 9i9g 9a9g+ 8h9g L*4d 5h4h 8b9b L*9i 3d3e 2g2f 9b9f 6i5h 1c1d 7e7d 8d7d "
    "9g5c+ 5b5c 9i9f 5c5b 9f9b+ 6a7a R*9a B*7b 9b8a 7a8a 9a9f+ L*9a 9f7f P*9f 7g8e 7b9d "
    "8g8f 9f9g+ P*7e 7d8d 5f5e P*8g 5e5d 8g8h+ 6f5e 8a7b N*5c 4a5a 1g1f 5b4b 2f2e 4b3b "
    "3i3h 3b2b 3g3f 3e3f 7f3f P*3d P*9b 9a9b P*9c 9d8c 9c9b+ 8c9b 5g6f 7b8b L*9c 9b8c "
    "9c9a+ P*5b 4g4f P*9h 4f4e 9h9i+ 4e4d 4c4d L*4c 2b3b 5c4a+ 5a4a 4c4a+ 3b4a 5d5c+ 5b5c "
    "G*4c L*5d P*4b 3c4b 3f3d N*3f 3d3f 4b4c N*3c 4a3a P*3b 4c3b 3c2a+ 3a2a 5e4d 5d5h+ "
    "4h5h P*3c",
    // seed 38, level 22, 106 plies, resign
    "6g6f 3c3d 7g7f 5c5d 5g5f 5a5b 7f7e 7a6b 2h7h 3a3b 7e7d 5b4b 7d7c+ 6b7c 6f6e 2b8h+ "
    "7i8h B*9e B*6h 9e8d 6h8f 4b3c 3i4h 6a5b 8f7g 4c4d 6i5h 5b4c 5i6i 3c2b 7g8f 4c4b "
    "P*7d 7c6b 8f6h 4b3c 6h4f 8b9b 9g9f 4d4e 4f7i 6b5c 1g1f 5c4d 3g3f 3c2d 1f1e 4d3c "
    "4i5i 9c9d 8h7g 9b7b 7g8h 4a3a 5h6g 7b6b 7i5g 8d5g+ 6g5g B*3h 7d7c+ 6b4b B*1h 4e4f "
    "4g4f 5d5e 4h4g 5e5f 5g5h 3h4g+ 5h4g S*5g B*7b 5g4f+ 4g4f 4b4f 7b8a+ 5f5g+ 8a9a P*5h "
    "5i5h 4f4i+ S*5i G*6g 5h5g 6g5g L*5h 5g6g 8h7i G*4h 7i6h 4h5h 6i7i 6g6h 7h6h 4i5i "
    "7i8h 5i6h G*7h S*7i 8h9h 6h7h 9h9g S*8h 9g8f G*7e",
    // seed 39, level 28, 95 plies, resign
    "5g5f 4c4d 7g7f 3c3d 3i4h 8b4b 5i5h 1c1d 4g4f 7a6b 7i6h 5a5b 2g2f 2a3c 6h5g 4d4e "
    "4h4g 4a3b 6i6h 4e4f 5g4f 5b4a 8h7g P*4e 4f5e 2b1c 5e4d 3a2b P*4c 4b5b 2f2e 6c6d "
    "4i5i 4e4f 4g3f 5c5d 6h5g 6d6e 7g8f 2b3a 8i7g 6e6f 6g6f 5b5a 2h4h 2c2d 2e2d 1c2d "
    "4h2h P*2e 3f2e 3c2e 2h2e S*3c N*5c 6b5c 4d5c+ N*4g S*4b 3a4b 4c4b+ 3c4b 2e2d 4g5i+ "
    "5h5i 4b5c 2d2a+ G*3a 2a1a 4f4g+ 5g4g S*3h B*6c 6a5b 8f5c+ S*4b 5c5b 5a5b 6c5b+ 4a5b "
    "R*8b 5b4c L*4e P*4d S*5b 4c3c 1a1c 3b2c S*2d 3c3b 2d2c+ 3b2a P*2b 3a2b 2c2b",
};

// Plies are counted as moves already played, so the first position offered to fn is the board
// right after the 30th move, and positions from the opening moves are never sampled.
constexpr int FIRST_PLY = 30;
// The replay stops after the 120th move even though a game string can hold up to 130 moves. Moves
// past that point are never parsed or checked, and positions after them are never offered.
constexpr int LAST_PLY = 120;

// Builds the full legal move list for the current position and reports whether sst appears in it.
// A fresh list is generated on every call, so each replayed move costs one full move generation.
bool IsLegal(CBoard& board, const CSST& sst)
{
    // The list's storage is a local array of SST_LIST_MAX entries that lives only for this call.
    // The CSSTBase built over it does not outlive the function.
    CSST store[SST_LIST_MAX];
    CSSTBase legal(store, SST_LIST_MAX);
    GenLegalMoves(board, legal);
    // Find returns a non-negative position when the move is in the list. Any negative result
    // counts as not legal, which makes the replay abort.
    return legal.Find(sst) >= 0;
}

// Plays game g from the even game and calls fn(board) on every position of plies FIRST_PLY to LAST_PLY whose
// side to move is not in check. A move that does not parse or is not legal is a fault of the table: abort.
template <class Fn>
void ReplayGame(int g, Fn fn)
{
    // Value-initialised first, then set to the even-game start position. Every game string in the
    // table is written as moves from that position.
    CBoard b{};
    b.InitHirate();
    // A game's string is one run of adjacent literals. Each piece ends in a space, so the joined
    // text splits into one word per USI move. If a piece lost its trailing space, two moves would
    // fuse into one word, that word would fail to parse, and the program would abort here.
    std::istringstream in(s_szGames[g]);
    std::string word;
    // ply is the number of the move being read, starting at 1. The loop ends at LAST_PLY or when
    // the string runs out of words. A game shorter than FIRST_PLY moves therefore contributes no
    // positions at all.
    for (int ply = 1; ply <= LAST_PLY && in >> word; ply++) {
        CSST sst;
        // The move is parsed against b as it stands before the move is played. The legality test
        // runs only if parsing succeeded, because || stops at the first true operand.
        if (!sst.SetFromUSI(word, b) || !IsLegal(b, sst)) {
            // g is the 0-based table index, and it equals the seed number in the comment above
            // each game. ply is 1-based, so the pair points straight at the offending word.
            std::fprintf(stderr, "bench games: game %d ply %d: move %s is not legal\n", g, ply, word.c_str());
            // The failure is not recoverable. There is no exception and no partial result, because
            // a bad table would make every later position wrong.
            std::abort();
        }
        // The undo record is filled from b before the move and handed to Move. It goes out of
        // scope at the end of the iteration, since the replay only ever moves forward.
        CBoardUndo undo;
        b.SaveUndo(undo);
        // After this call b is the position after move number ply. That position is the one tested
        // and possibly passed to fn.
        b.Move(sst, undo);
        // After Move, b.m_nSide is the side to move in the new position. Positions where that side
        // is in check are skipped. Both passes in BenchGamePositions apply this same test, so they
        // see the same sequence of positions.
        if (ply >= FIRST_PLY && !movegen::InCheck(b, b.m_nSide))
            fn(b);
    }
}

}  // namespace

// Returns exactly nPositions boards when nPositions is positive. They are drawn evenly from all
// qualifying positions of all games, and the list repeats cyclically when more are asked for than
// the table holds.
std::vector<CBoard> BenchGamePositions(int nPositions)
{
    // Zero or a negative count returns an empty vector before any replay. This also keeps nTaken
    // from being 0 in the divisions and modulo below.
    if (nPositions <= 0)
        return {};
    // std::size gives the number of strings in the table. That number is taken at compile time, so
    // adding or removing a game needs no other edit.
    constexpr int nGames = static_cast<int>(std::size(s_szGames));
    // Of the nTotal positions in table order, nTaken are taken at even steps: position k * nTotal / nTaken
    // for each k (all of them when fewer than asked for).
    long long nTotal = 0;
    // The first pass only counts positions; the lambda ignores the board. It still parses and
    // legality-checks every move up to LAST_PLY, so each call replays the whole table twice.
    for (int g = 0; g < nGames; g++)
        ReplayGame(g, [&](const CBoard&) { nTotal++; });
    // A table in which no game reaches FIRST_PLY, or in which every sampled position is in check,
    // leaves nothing to sample. The function aborts here rather than dividing by zero below.
    if (nTotal == 0) {
        std::fprintf(stderr, "bench games: no positions\n");
        std::abort();
    }
    // nTaken is the smaller of the request and the supply. For example, asking for 100 from 3000
    // positions takes 100 positions, while asking for 5000 from 3000 takes all 3000.
    const long long nTaken = nPositions < nTotal ? nPositions : nTotal;
    std::vector<CBoard> taken;
    // At most nTaken boards are ever pushed into taken, so this one reservation covers the whole
    // second pass.
    taken.reserve(static_cast<std::size_t>(nTaken));
    // index numbers the qualifying positions across the whole table in game order. It is not reset
    // per game, which is what makes it match the k * nTotal / nTaken targets computed from the
    // global total.
    long long index = 0;
    for (int g = 0; g < nGames; g++) {
        // The second pass must produce the same positions, in the same order, as the counting
        // pass. It does, because it uses the same ReplayGame with the same ply range and check
        // filter, and the table is fixed.
        ReplayGame(g, [&](const CBoard& b) {
            // k is how many positions have been taken so far. The next target is k * nTotal /
            // nTaken, computed in long long and rounded down.
            const long long k = static_cast<long long>(taken.size());
            // Since nTaken <= nTotal, each target is at least one past the previous, so every
            // target is met in order and exactly nTaken positions are taken. For nTotal = 10 and
            // nTaken = 4, the targets are 0, 2, 5 and 7. The last target always stays below
            // nTotal.
            if (k < nTaken && index == k * nTotal / nTaken) {
                // The vector stores a copy of the replay board. b keeps advancing through the game
                // after this lambda returns.
                taken.push_back(b);
                // CalcProgress is called on the stored copy. It runs once per distinct taken
                // position and is not repeated for the repeats made below.
                taken.back().CalcProgress();
            }
            // index advances for every qualifying position, taken or not, so the target comparison
            // stays aligned with the counting pass.
            index++;
        });
    }
    // Built separately from taken so that its length is always nPositions, whether nTaken is equal
    // to nPositions or smaller.
    std::vector<CBoard> boards;
    boards.reserve(static_cast<std::size_t>(nPositions));
    for (int i = 0; i < nPositions; i++)
        boards.push_back(taken[static_cast<std::size_t>(i % nTaken)]);
    // Each element is its own CBoard copy, so callers can change one board without touching the
    // others.
    return boards;
}
