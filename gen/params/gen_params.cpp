// tavrine-gen-params VALUES OUTDIR: builds the evaluation parameter sets and the progress weights from the
// readable description in values.txt and writes ShogiParam_P0.dat, ShogiParam_PC.dat and PhaseParam.dat
// into OUTDIR. The parameter files are written by CShogiParamManager itself and the weights in the
// PhaseParam layout, so the program and its data share one definition of both layouts.
//
// Every table is filled from the side its term belongs to; tables that two sides read at once (the
// cross sums of the king neighbourhoods, the pawns in both hands) are antisymmetric, so a position and
// its colour-flipped twin evaluate to exact negatives. Tables that need learning stay 0.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/phase_param.h"
#include "eval/param_manager.h"

namespace {

using PM = CShogiParamManager;

// The description: NAME followed by integers per line, "#" comments.
class CValues {
public:
    // Reads NAME value lines. A name seen on two lines gets both lines' values appended to one
    // list, so List's count check then fails for it. A name with no numbers leaves an empty list.
    // Returns false for a file that cannot be opened or a word that is not an integer.
    bool Read(const std::string& path)
    {
        std::ifstream in(path);
        if (!in)
            return false;
        std::string line;
        while (std::getline(in, line)) {
            // With no '#' find gives npos and substr keeps the whole line. A blank or comment-only
            // line has no name and is skipped.
            line = line.substr(0, line.find('#'));
            std::istringstream words(line);
            std::string name;
            if (!(words >> name))
                continue;
            std::vector<int>& v = m_values[name];
            int x;
            while (words >> x)
                v.push_back(x);
            // The value loop ends either at the line's end, which is fine, or at a word that does
            // not read as an integer, which leaves the stream short of its end. E.g. "OUTE 5 x"
            // stops here.
            if (!words.eof()) {
                std::fprintf(stderr, "tavrine-gen-params: bad value in line: %s\n", line.c_str());
                return false;
            }
        }
        return true;
    }
    // The entry's values; stops the program when the entry is missing or has another count.
    const std::vector<int>& List(const std::string& name, std::size_t n) const
    {
        const auto it = m_values.find(name);
        if (it == m_values.end() || it->second.size() != n) {
            std::fprintf(stderr, "tavrine-gen-params: %s needs %zu values\n", name.c_str(), n);
            std::exit(1);
        }
        return it->second;
    }
    int One(const std::string& name) const { return List(name, 1)[0]; }

private:
    std::map<std::string, std::vector<int>> m_values;
};

// Every table cell passes through here, so an overflowing sum or product stops the generator and
// prints the value instead of wrapping.
std::int16_t W(long v)
{
    if (v < -32768 || v > 32767) {
        std::fprintf(stderr, "tavrine-gen-params: value %ld does not fit 16 bits\n", v);
        std::exit(1);
    }
    return static_cast<std::int16_t>(v);
}

// King-move distance from row and column differences; e.g. (-2, 1) gives 2 and (0, 0) gives 0.
int Chebyshev(int dr, int dc) { return std::max(std::abs(dr), std::abs(dc)); }

void FillP0(const CValues& in, std::int16_t* p0)
{
    static const std::pair<const char*, int> s_scalars[] = {
        {"KOMA_KOKAN_K", PM::KOMA_KOKAN_K},       {"OUTE", PM::OUTE},
        {"OUTE_AVOID1", PM::OUTE_AVOID1},         {"OUTE_AVOID2", PM::OUTE_AVOID2},
        {"OUTE_AVOID3", PM::OUTE_AVOID3},         {"OUTE_AVOID4", PM::OUTE_AVOID4},
        {"OUTE_AVOID_MANY", PM::OUTE_AVOID_MANY}, {"OUTE_KOMA_CAN_GET", PM::OUTE_KOMA_CAN_GET},
        {"OUTE_TOBI_KOMA", PM::OUTE_TOBI_KOMA},   {"NARI_K", PM::NARI_K},
        {"KEIMA_OUTE", PM::KEIMA_OUTE},           {"GYOKUTOU_KIN_OUTE", PM::GYOKUTOU_KIN_OUTE},
        {"FU_KIRE_KYOSHA", PM::FU_KIRE_KYOSHA},   {"FU_KIRE", PM::FU_KIRE},
        {"HISHA_FREE_FORW", PM::HISHA_FREE_FORW}, {"HISHA_FREE_HORZ", PM::HISHA_FREE_HORZ},
        {"HISHA_FREE_BACK", PM::HISHA_FREE_BACK}, {"HISHA_CANT_MOVE", PM::HISHA_CANT_MOVE},
        {"KAKU_FREE_FORW", PM::KAKU_FREE_FORW},   {"KAKU_FREE_BACK", PM::KAKU_FREE_BACK},
        {"KAKU_CANT_MOVE", PM::KAKU_CANT_MOVE},   {"KYOSHA_PIN_K", PM::KYOSHA_PIN_K},
        {"OU_SUJI_UCHI_FU", PM::OU_SUJI_UCHI_FU}, {"ONE_SIDE_RYU", PM::ONE_SIDE_RYU},
        {"ONE_SIDE_UMA", PM::ONE_SIDE_UMA},       {"KEIMA_NOT_MOVABLE", PM::KEIMA_NOT_MOVABLE},
        {"OU_DIFFENCE_HASAMI1", PM::OU_DIFFENCE_HASAMI1}, {"OU_DIFFENCE_HASAMI2", PM::OU_DIFFENCE_HASAMI2},
    };
    // Each scalar must appear with exactly one value. The table pairs each description name with
    // the manager's index of the same name.
    for (const auto& [name, index] : s_scalars)
        p0[index] = W(in.One(name));

    // Hand values of whole holdings.
    const auto& first = in.List("MOCHIGOMA_FIRST", 8);
    const auto& further = in.List("MOCHIGOMA_FURTHER", 8);
    // Each further piece is worth the previous one times further / 1000, and each cell holds the
    // rounded running total for n pieces, 18 cells per kind. E.g. first 1000 and further 900 give
    // 1000, 1900 and 2710.
    for (int kind = KIND_HI; kind <= KIND_FU; kind++) {
        double piece = first[kind], total = 0;
        for (int n = 1; n <= 18; n++) {
            total += piece;
            p0[PM::MOCHIGOMA_VAL + kind * 18 + n - 1] = W(static_cast<long>(total + 0.5));
            piece = piece * further[kind] / 1000.0;
        }
    }
    // This is written after the loop, so the first two cells hold KING_VALUE whatever the loop put
    // there.
    p0[PM::MOCHIGOMA_VAL] = p0[PM::MOCHIGOMA_VAL + 1] = PM::KING_VALUE;

    // Cell [a][b] is fu[a] - fu[b], so swapping the counts negates it and the diagonal is 0. E.g.
    // fu = {0, 50, 80, 90} gives [2][0] = 80 and [0][2] = -80.
    const auto& fu = in.List("MOCHIGOMA_FU_COUNT_OWN", 4);
    for (int a = 0; a < 4; a++)
        for (int b = 0; b < 4; b++)
            p0[PM::MOCHIGOMA_FU_COUNT + a * 4 + b] = W(fu[a] - fu[b]);
    // Two rows of eight: cell k is perKind * k, and the second row adds withFu. E.g. perKind 10,
    // withFu 5 and k = 3 give 30 and 35.
    const int perKind = in.One("MOCHIGOMA_TYPE_PER_KIND"), withFu = in.One("MOCHIGOMA_TYPE_WITH_FU");
    for (int k = 0; k < 8; k++) {
        p0[PM::MOCHIGOMA_TYPE_COUNT + k] = W(perKind * k);
        p0[PM::MOCHIGOMA_TYPE_COUNT + 8 + k] = W(perKind * k + withFu);
    }

    const auto copy9 = [&](const char* name, int index) {
        const auto& v = in.List(name, 9);
        for (int i = 0; i < 9; i++)
            p0[index + i] = W(v[i]);
    };
    copy9("FU_RANK_ONE_SIDE", PM::FU_RANK_ONE_SIDE);
    copy9("KIN_GIN_DEFENSE_NUM", PM::KIN_GIN_DEFENSE_NUM);
    copy9("KEIMA_NOT_MOVABLE_Y", PM::KEIMA_NOT_MOVABLE_Y);
    copy9("KYOSHA_FREE", PM::KYOSHA_FREE);

    const int bothOwn = in.One("OU_KIKI_SUM_BOTH_OWN"), bothEnemy = in.One("OU_KIKI_SUM_BOTH_ENEMY");
    const int ownK = in.One("OU_KIKI_SUM_OWN_K"), enemyK = in.One("OU_KIKI_SUM_ENEMY_K");
    // BOTH is a plain linear sum and is not antisymmetric. OWN and ENEMY scale (a - b), so [a][b]
    // = -[b][a]; e.g. with ownK 3, [5][2] is 9 and [2][5] is -9.
    for (int a = 0; a < 32; a++) {
        for (int b = 0; b < 32; b++) {
            p0[PM::OU_KIKI_SUM_BOTH + a * 32 + b] = W(bothOwn * a + bothEnemy * b);
            // [first player's sum][second player's sum]: antisymmetric.
            p0[PM::OU_KIKI_SUM_OWN + a * 32 + b] = W(ownK * (a - b));
            // [enemy attacks around the second king][around the first king]: antisymmetric.
            p0[PM::OU_KIKI_SUM_ENEMY + a * 32 + b] = W(enemyK * (a - b));
        }
    }

    // Rows 0..2 score inCamp per count b, row 3 scores nearCamp per count, and rows 4..8 are 0.
    // E.g. inCamp 20, row 1 and b = 3 give 60.
    const int inCamp = in.One("NYUUGYOKU_IN_CAMP"), nearCamp = in.One("NYUUGYOKU_NEAR_CAMP");
    for (int row = 0; row < 9; row++)
        for (int b = 0; b < 16; b++)
            p0[PM::NYUUGYOKU_Y_SCORE + row * 16 + b] = W(row <= 2 ? inCamp * b : (row == 3 ? nearCamp * b : 0));
}

// Several turn-indexed tables here are written only at turn index 2, or at 1 and 2; their other
// cells are not touched by this function.
void FillKingSafety(const CValues& in, std::int16_t* pc)
{
    const auto& inner = in.List("OU_FREE_SPACE_INNER", 6);
    const auto& other = in.List("OU_FREE_SPACE_OTHER", 6);
    for (int n = 0; n < 6; n++) {
        pc[PM::OU_FREE_SPACE + n] = W(inner[n]);
        pc[PM::OU_FREE_SPACE + 6 + n] = W(other[n]);
    }
    const int openness = in.One("OU_OPENNESS_PER");
    for (int c = 0; c < 2; c++)
        for (int n = 0; n < 16; n++)
            pc[PM::OU_OPENNESS + c * 16 + n] = W(openness * n);

    // Turn index 2 holds the value whoever is to move; index 1 (the attacker to move) adds a share of it.
    const int attacked = in.One("OU_ATTACKED_PER"), turnPct = in.One("OU_ATTACKED_T_PCT");
    const auto& gPct = in.List("OU_ATTACKED_G_PCT", 3);
    const auto& ePct = in.List("OU_ATTACKED_E_PCT", 3);
    const int cannot = in.One("OU_CANNOT_MOVE_BASE");
    for (int G = 0; G < 3; G++) {
        for (int E = 0; E < 3; E++) {
            // Two percentages multiply, hence the division by 10000, which truncates toward zero.
            // E.g. attacked 30, gPct 100 and ePct 50 give base 5000, and k = 2 gives 30 at turn
            // index 2. With turnPct 60 that becomes 18 at index 1.
            const long base = static_cast<long>(gPct[G]) * ePct[E];
            for (int k = 1; k <= 5; k++) {
                const long v = attacked * k * base / 10000;
                pc[PM::OU_ATTACKED_SPACE + ((2 * 3 + G) * 3 + E) * 5 + k - 1] = W(v);
                pc[PM::OU_ATTACKED_SPACE + ((1 * 3 + G) * 3 + E) * 5 + k - 1] = W(v * turnPct / 100);
            }
            const long c = cannot * base / 10000;
            pc[PM::OU_CANNOT_MOVE + (2 * 3 + G) * 3 + E] = W(c);
            pc[PM::OU_CANNOT_MOVE + (1 * 3 + G) * 3 + E] = W(c * turnPct / 100);
        }
    }
    const auto& lose = in.List("OU_KIKI_LOSE_PER", 3);
    // Only turn index 2 is filled: lose[c] per count n = 1..5, stored at n - 1.
    for (int c = 0; c < 3; c++)
        for (int n = 1; n <= 5; n++)
            pc[PM::OU_KIKI_LOSE + (2 * 3 + c) * 5 + n - 1] = W(lose[c] * n);

    // Bits 7-5 the forward neighbours, 4-3 the sides, 2-0 the back ones (own frame).
    const auto& bit = in.List("OU_KIKI_PATTERN_BIT", 3);
    const int many = in.One("OU_KIKI_PATTERN_MANY");
    // Each of the 256 patterns scores its set bits by group, plus many for each bit beyond three.
    // E.g. 0xE1 has front 3 and back 1, n = 4, giving 3 bit[0] + bit[2] + many.
    for (int pattern = 0; pattern < 256; pattern++) {
        const int front = std::popcount(static_cast<unsigned>(pattern & 0xE0));
        const int sides = std::popcount(static_cast<unsigned>(pattern & 0x18));
        const int back = std::popcount(static_cast<unsigned>(pattern & 0x07));
        const int n = front + sides + back;
        pc[PM::OU_KIKI_PATTERN + pattern] = W(front * bit[0] + sides * bit[1] + back * bit[2] + many * std::max(0, n - 3));
    }

    // 5 x 5 square: i = 0 two rows ahead .. 4 two rows behind; "near" is a neighbour of the king.
    const int ownNear = in.One("OU24_OWN_NEAR"), ownFar = in.One("OU24_OWN_FAR");
    const int enemyNear = in.One("OU24_ENEMY_NEAR"), enemyFar = in.One("OU24_ENEMY_FAR");
    const int loseNear = in.One("OU24_LOSE_NEAR"), loseFar = in.One("OU24_LOSE_FAR"), equal = in.One("OU24_EQUAL");
    for (int i = 0; i < 5; i++) {
        for (int dx = 0; dx < 3; dx++) {
            // Rows i = 1..3 with dx 0 or 1 count as near, which includes i = 2, dx = 0.
            const bool bNear = i >= 1 && i <= 3 && dx <= 1;
            for (int n = 0; n < 6; n++) {
                pc[PM::OU24_OWN + (n * 5 + i) * 3 + dx] = W((bNear ? ownNear : ownFar) * n);
                pc[PM::OU24_ENEMY + (n * 5 + i) * 3 + dx] = W((bNear ? enemyNear : enemyFar) * n);
            }
            // Only states 3 and 2 at turn index 2 are written, for both F; the other states keep
            // what the table held.
            for (int F = 0; F < 2; F++) {
                pc[PM::OU24_STATE + (((2 * 2 + F) * 4 + 3) * 5 + i) * 3 + dx] = W(bNear ? loseNear : loseFar);
                pc[PM::OU24_STATE + (((2 * 2 + F) * 4 + 2) * 5 + i) * 3 + dx] = W(equal);
            }
        }
    }

    // Attacks around a king over the whole board, [king][square][own count][enemy count], own frame.
    const auto& kEnemy = in.List("KKIKI_ENEMY", 4);
    const auto& kOwn = in.List("KKIKI_OWN", 4);
    const auto& kPct = in.List("KKIKI_DIST_PCT", 3);
    // Only squares at distance 1..3 get a value; the king's own square and farther squares are
    // skipped. E.g. k = 40 and q = 22 give d = 2, so kPct[1] applies. With kOwn[o] 10, kEnemy[e]
    // -40 and kPct[1] 50 the cell is -15.
    for (int k = 0; k < 81; k++) {
        for (int q = 0; q < 81; q++) {
            const int d = Chebyshev(q / 9 - k / 9, q % 9 - k % 9);
            if (d < 1 || d > 3)
                continue;
            for (int o = 0; o < 4; o++)
                for (int e = 0; e < 4; e++)
                    pc[PM::KKiki + ((k * 81 + q) * 4 + o) * 4 + e] = W((kOwn[o] + kEnemy[e]) * kPct[d - 1] / 100);
        }
    }
}

void FillRelations(const CValues& in, std::int16_t* pc)
{
    const auto& gold = in.List("KP_DEFENDER_GOLD", 2);
    const auto& silver = in.List("KP_DEFENDER_SILVER", 2);
    const auto& attacker = in.List("KP_ATTACKER", 2);
    const int knight = in.One("KP_ATTACKER_KNIGHT");
    // One relation block holds 13 * 9 * 17 * 2 * 2 = 7956 cells. The enemy values go to the third
    // block, 2 * REL past KP_REL_ENEMY.
    constexpr int REL = 13 * 9 * 17 * 4;
    for (int o = 0; o < 13; o++) {
        const bool bGoldLike = o == 2 || o >= 9;  // 金 全 圭 杏 と
        for (int dx = 0; dx < 9; dx++) {
            for (int dy = -8; dy <= 8; dy++) {
                const int d = Chebyshev(dy, dx);
                for (int e = 0; e < 2; e++) {
                    for (int w = 0; w < 2; w++) {
                        // E.g. o = 2, dx = 1, dy = -1, e = 0 and w = 1 give ((19 * 17 + 7) * 2 +
                        // 0) * 2 + 1 = 1321.
                        const int cell = (((o * 9 + dx) * 17 + dy + 8) * 2 + e) * 2 + w;
                        // The own table gets values only at distance 1 or 2, and only for the
                        // gold-like classes and class 3; its other cells are not written.
                        if (d >= 1 && d <= 2 && (bGoldLike || o == 3))
                            pc[PM::KP_REL_OWN + cell] = W((bGoldLike ? gold : silver)[d - 1]);
                        // Near the enemy king, unless the piece hangs there.
                        if (e == 1 && w == 0)
                            continue;
                        // Every enemy cell that is not skipped is written, with 0 beyond distance
                        // 2.
                        int v = d >= 1 && d <= 2 ? attacker[d - 1] : 0;
                        // This offset has distance 2, so the knight value replaces attacker[1] at
                        // that one cell only.
                        if (o == 4 && dy == -2 && dx == 1)
                            v = knight;
                        pc[PM::KP_REL_ENEMY + 2 * REL + cell] = W(v);
                    }
                }
            }
        }
    }
    // Each class and square gets the hanging value at e = 1..3 with last index 0; the other cells
    // are not written.
    const int hanging = in.One("KOMA_POS_HANGING");
    for (int o = 0; o < 13; o++)
        for (int sq = 0; sq < 81; sq++)
            for (int e = 1; e < 4; e++)
                pc[PM::KOMA_POS + ((o * 81 + sq) * 4 + e) * 4 + 0] = W(hanging);
}

void FillPC(const CValues& in, std::int16_t* pc)
{
    static const char* const s_names[KIND_NUM] = {nullptr,       "KOMA_VAL_HI",  "KOMA_VAL_KAKU", "KOMA_VAL_KIN",
                                                  "KOMA_VAL_GIN", "KOMA_VAL_KEI", "KOMA_VAL_KYO",  "KOMA_VAL_FU"};
    // Two cells per kind: the first two take KING_VALUE, and the loop writes each kind's pair from
    // its own list.
    pc[PM::KOMA_VAL] = pc[PM::KOMA_VAL + 1] = PM::KING_VALUE;
    for (int kind = KIND_HI; kind <= KIND_FU; kind++) {
        const auto& v = in.List(s_names[kind], 2);
        pc[PM::KOMA_VAL + kind * 2] = W(v[0]);
        pc[PM::KOMA_VAL + kind * 2 + 1] = W(v[1]);
    }
    FillKingSafety(in, pc);
    FillRelations(in, pc);
}

// The weights go into the zeroed vector that main passes, so every cell not written here stays 0.
void FillPhase(const CValues& in, std::int16_t* w)
{
    const auto& hand = in.List("PROGRESS_HAND", 8);
    for (int kind = KIND_HI; kind <= KIND_FU; kind++)
        w[PHASE_PARAM_HAND + kind] = W(hand[kind]);
    const auto& attacked = in.List("PROGRESS_ATTACKED", 2);  // free count, then per attack beyond it
    // Cell n weighs nothing up to the free count, then per for each count beyond it. E.g. {3, 10}
    // gives 0 at n = 2 and 20 at n = 5; cell 0 stays 0.
    for (int n = 1; n <= 16; n++)
        w[PHASE_PARAM_ATTACKED + n] = W(std::max(0, n - attacked[0]) * attacked[1]);
    const auto& both = in.List("PROGRESS_BOTH", 2);
    for (int n = 1; n <= 24; n++)
        w[PHASE_PARAM_BOTH + n] = W(std::max(0, n - both[0]) * both[1]);
    // Pieces within two squares of the enemy king: [class][column distance][rank offset + 8].
    const int nearKing = in.One("PROGRESS_NEAR_KING");
    // Only column distances 0..2 and rank offsets -2..2 carry nearKing; the rest of each class's 9
    // x 17 block stays 0.
    for (int k = 0; k < 13; k++)
        for (int dc = 0; dc <= 2; dc++)
            for (int e = -2; e <= 2; e++)
                w[PHASE_PARAM_KP_ENEMY + (k * 9 + dc) * 17 + e + 8] = W(nearKing);
    // Pieces in and before the enemy's camp, promoted pieces: [class][column][row], owner's orientation.
    const auto& camp = in.List("PROGRESS_CAMP", 4);
    const int promoted = in.One("PROGRESS_PROMOTED");
    // Class 0 is skipped. Rows 0..3 add camp[r] and classes 8..13 add promoted; e.g. k = 9, r = 1
    // gives camp[1] + promoted, and k = 3, r = 5 gives 0.
    for (int k = 1; k < 14; k++)
        for (int c = 0; c < 9; c++)
            for (int r = 0; r < 9; r++)
                w[PHASE_PARAM_PSQ + (k * 9 + c) * 9 + r] = W((r < 4 ? camp[r] : 0) + (k >= 8 ? promoted : 0));
}

// Little-endian 16-bit values go into path.tmp, which is renamed over path only after a complete
// write.
bool WritePhase(const std::string& path, const std::int16_t* w)
{
    std::vector<unsigned char> bytes(PHASE_PARAM_BYTES);
    for (int i = 0; i < PHASE_PARAM_NUM; i++) {
        // The cast keeps the two's-complement bits: -2 becomes 0xFFFE and is written as FE FF.
        const auto u = static_cast<std::uint16_t>(w[i]);
        bytes[2 * i] = static_cast<unsigned char>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
    const std::string tmp = path + ".tmp";
    std::FILE* fp = std::fopen(tmp.c_str(), "wb");
    if (fp == nullptr)
        return false;
    const bool bOk = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    // A close can fail on data still buffered, so its result counts as well as the write's.
    if (std::fclose(fp) != 0 || !bOk)
        return false;
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavrine-gen-params VALUES.txt OUTDIR\n");
        return 2;
    }
    CValues values;
    if (!values.Read(argv[1])) {
        std::fprintf(stderr, "tavrine-gen-params: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string dir = std::string(argv[2]) + "/";
    auto params = std::make_unique<CShogiParamManager>(CShogiParamManager::NoLoad{});
    FillP0(values, params->P0);
    FillPC(values, params->PC);
    // RebuildDerived runs after both fills and before the saves, so it sees the finished tables.
    params->RebuildDerived();
    std::vector<std::int16_t> phase(PHASE_PARAM_NUM, 0);
    FillPhase(values, phase.data());

    // The saves run in order and the first failure skips the rest; one message covers all three.
    if (!params->SaveP0File(dir + "ShogiParam_P0.dat") || !params->SavePCFile(dir + "ShogiParam_PC.dat") ||
        !WritePhase(dir + "PhaseParam.dat", phase.data())) {
        std::fprintf(stderr, "tavrine-gen-params: cannot write the data files into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
