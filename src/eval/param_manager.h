// The evaluation parameters: two flat sets of signed 16-bit words, P0 (scalar weights and small tables)
// and PC (the large piece-square, king-relation and king-safety tables), loaded from
// Data/ShogiParam_P0.dat and Data/ShogiParam_PC.dat. The word layout below is both the in-memory layout
// the evaluation indexes directly and the file layout (word w at byte 2 * (w - 1), little-endian).
// Some tables also have derived copies laid out the way the evaluation reads them (one piece's words of a
// table together, words read together summed); RebuildDerived makes them from the sets, and whoever writes
// P0 or PC must call it before the next evaluation.
#pragma once
#include <array>
#include <cstdint>
#include <string>

class CShogiParamManager {
public:
    static constexpr int P0_NUM = 19740;
    static constexpr int PC_NUM = 5452431;

    // ---- P0 word indexes (word 0 belongs to no parameter).
    enum : int {
        KOMA_KOKAN_K = 1,
        OUTE = 2,
        OUTE_AVOID1 = 3,
        OUTE_AVOID2 = 4,
        OUTE_AVOID3 = 5,
        OUTE_AVOID4 = 6,
        OUTE_AVOID_MANY = 7,
        OUTE_KOMA_CAN_GET = 8,
        OUTE_TOBI_KOMA = 9,
        NARI_K = 10,
        KAKOI_K = 11,
        KAKOI_BASE = 12,
        OPENING_TPT_K = 13,
        OPENING_TPT_FREQ = 14,
        OU_DIFFENCE_HASAMI1 = 15,
        OU_DIFFENCE_HASAMI2 = 16,
        OU_DIFFENCE_EXIST_FU = 17,
        TEBAN_K = 18,
        KEIMA_OUTE = 19,
        GYOKUTOU_KIN_OUTE = 20,
        FU_KIRE_KYOSHA = 21,
        HISHA_FREE_FORW = 22,
        HISHA_FREE_HORZ = 23,
        HISHA_FREE_BACK = 24,
        HISHA_CANT_MOVE = 25,
        KAKU_POS = 26,
        KAKU_FREE_FORW = 27,
        KAKU_FREE_BACK = 28,
        KAKU_CANT_MOVE = 29,
        KAKU_HEAD_DIFFENCE = 30,
        KYOSHA_FREE_K = 31,
        KYOSHA_PIN_K = 32,
        OU_KAKU_SUJI_K = 33,
        OU_HISHA_SUJI_K = 34,
        OU_KYOSHA_SUJI_K = 35,
        OU_HISHA_KYORI_K = 36,
        OU_KIN_GIN_K = 37,
        NYUGYOKU_DEF_HARD = 38,
        NYUGYOKU_DEF_SOFT = 39,
        NYUGYOKU_OU_Y = 40,
        OU_SUJI_UCHI_FU = 41,
        FU_KIRE = 42,
        ONE_SIDE_RYU = 43,
        ONE_SIDE_UMA = 44,
        KEIMA_NOT_MOVABLE = 45,
        P0_SCALAR_NUM = 45,
        // Tables, [outer]...[inner] row-major from the given word.
        MOCHIGOMA_VAL = 46,            // [8 kind][18]: holding n pieces at column n - 1
        MOCHIGOMA_FU_COUNT = 190,      // [4][4]
        MOCHIGOMA_TYPE_COUNT = 206,    // [3][8]
        OU_Y_POS = 230,                // [9]
        FU_RANK_ONE_SIDE = 239,        // [9]
        GROUP_OU_POS = 248,            // [6][9][9]
        KIN_GIN_DEFENSE_NUM = 734,     // [9]
        KEIMA_NOT_MOVABLE_Y = 743,     // [9]
        KEIMA_KIKI_OP_KOMA = 752,      // [2 turn][2 control][14 kind14]
        OU_KIKI_SUM_BOTH = 808,        // [32][32]
        OU_KIKI_SUM_OWN = 1832,        // [32][32]
        OU_KIKI_SUM_ENEMY = 2856,      // [32][32]
        KAKOI_ATTACK = 3880,           // [9]
        KAKOI_ATTACK_SCORE = 3889,     // [8][9]
        YAGURA_31_KIKI = 3961,         // [6]
        YAGURA_31_KIKI_SCORE = 3967,   // [8][6]
        NYUUGYOKU_Y_SCORE = 4015,      // [9 king row][16 score]
        KYOSHA_FREE = 4159,            // [9]
        KAKU_HEAD_DEFENCE = 4168,      // [4][4][6][3][3][2][9]
        KAKU_BACK_KOMA = 19720,        // [5 kind][2][2]
    };

    // ---- PC word indexes.
    enum : int {
        KOMA_VAL = 1,                  // [8 kind][2 unpromoted, promoted]
        KP_REL_OWN = 17,               // [13][9 abs dx][17 dy + 8][2 enemy attacks][2 own attacks]
        KP_REL_ENEMY = 7973,           // [3 turn][13][9][17][2][2]
        KP_ABS_OWN = 31841,            // [81 king square][13][81 piece square]
        KP_ABS_ENEMY = 117134,         // [81][13][81]
        KK_ABS = 202427,               // [81 first player's king][81 second player's king]
        KM = 208988,                   // [81 king block][2 hand owner][7 kind][5 count]
        KKP_ABS = 214658,              // [9][9][9][9][9 kind9][9][9]
        KPP = 4997627,                 // [2][9][6][4][2][9][6][7]
        KKiki = 5324219,               // [81 king square][81 square][4 own][4 enemy]
        FU_RANK = 5429195,             // [2][2][3][9]
        GIN_FORWARD = 5429303,         // [2][9]
        GIN_BACK = 5429321,            // [2][9]
        OU_WALL = 5429339,             // [6]
        OU_FREE_SPACE = 5429345,       // [2][6]
        OU_OPENNESS = 5429357,         // [2][16]
        OU_ATTACKED_SPACE = 5429389,   // [3][3][3][5]
        OU_CANNOT_MOVE = 5429524,      // [3][3][3]
        OU_KIKI_LOSE = 5429551,        // [3][3][5]
        OU_SIDE_BLOCKED = 5429596,     // [2][9]
        OU_KIKI_PATTERN = 5429614,     // [256]
        OU24_OWN = 5429870,            // [6][5][3]
        OU24_ENEMY = 5429960,          // [6][5][3]
        OU24_BOTH = 5430050,           // [6][6][5][3]
        OU24_STATE = 5430590,          // [3][2][4][5][3]
        KOMA_POS = 5430950,            // [13][9 row][9 column][4 enemy][4 own]
        ADJ_OWN = 5447798,             // [13][13][5]
        ADJ_ENEMY = 5448643,           // [2][13][13][5]
        KOMA_KIKI_ST = 5450333,        // [13][4 enemy][4 own]
        KOMA_KIKI_ST_Y = 5450541,      // [13][4][4][9 row]
        FU_DROP_FILE = 5452413,        // [2][9]
    };

    // The king's words of MOCHIGOMA_VAL and KOMA_VAL after every successful load.
    static constexpr std::int16_t KING_VALUE = 9999;

    // Zeroes both sets, then loads them from the data folder (LoadAll).
    CShogiParamManager();
    // Zeroes both sets only; the owner calls LoadAll when its own construction order wants it.
    struct NoLoad {};
    explicit CShogiParamManager(NoLoad);
    CShogiParamManager(const CShogiParamManager&) = delete;
    CShogiParamManager& operator=(const CShogiParamManager&) = delete;

    // The files of the two sets in the data folder.
    static constexpr const char* P0_FILE_NAME = "ShogiParam_P0.dat";
    static constexpr const char* PC_FILE_NAME = "ShogiParam_PC.dat";

    // LoadP0 then LoadPC, each failure logged as "[P0]" / "[PC]". Returns why P0 (index 0) and PC (1)
    // were not loaded, in words for the person using the program; empty for a set that loaded.
    std::array<std::string, 2> LoadAll();

    // Load one set from GetDataPath(P0_FILE_NAME) / (PC_FILE_NAME). False when the file is no regular file,
    // cannot be opened or is not exactly the set's size (2 bytes for each of words 1 .. N-1); the set is then
    // all zero and *pReason says why.
    bool LoadP0(std::string* pReason = nullptr);
    bool LoadPC(std::string* pReason = nullptr);
    bool LoadP0File(const std::string& path, std::string* pReason = nullptr);
    bool LoadPCFile(const std::string& path, std::string* pReason = nullptr);

    // Save one set to GetDataPath("ShogiParam_" + name + ".dat"); 1 on success, 0 (logged) on failure.
    // The file is written through a temporary file and a rename.
    int SaveP0(const std::string& name) const;
    int SavePC(const std::string& name) const;
    int SaveP0File(const std::string& path) const;
    int SavePCFile(const std::string& path) const;

    // Remakes the derived copies from the sets. The loaders and the constructor call it themselves; any other
    // code that writes P0 or PC calls it after its writes.
    void RebuildDerived();
    // Whether the derived copies hold what RebuildDerived would make from the sets now.
    bool DerivedMatchSets() const;
    // The value of m_AdjPair[toMove][piece][d][nb] from the words of PC.
    int AdjPairFromSets(int toMove, int piece, int d, int nb) const;

    // The sets with the names of every value, into the log.
    void Dump() const;
    void DumpP0() const;
    void DumpPC() const;

    std::int16_t P0[P0_NUM];
    std::int16_t PC[PC_NUM];

    // ---- Derived copies (read-only outside RebuildDerived).
    // KP_REL_ENEMY with the three turn blocks (king's side to move, the other side, turn not considered)
    // side by side: entry r holds word r of each block, so a piece's two reads share a cache line.
    static constexpr int KP_REL_BLOCK = 13 * 9 * 17 * 4;
    // One spare entry (zero) after the last, so that a vector load of a piece's three words (8 bytes) from
    // the last entry stays inside the array.
    std::int16_t m_KpRelEnemy[KP_REL_BLOCK + 1][3];
    // What one neighbouring pair adds to the neighbour term before the owner's sign, by side to move, the
    // piece (owner x 13 + kind13), the offset toward the neighbour (+1, +16, +17, +18 board squares) and the
    // neighbour's class (owner x 13 + kind13, or ADJ_NONE for an empty square, the wall or a king): the
    // pair's ADJ_OWN / ADJ_ENEMY word read from the piece plus or minus the one read from the neighbour.
    static constexpr int ADJ_NONE = 2 * 13;
    std::int32_t m_AdjPair[2][2 * 13][4][ADJ_NONE + 1];
    // The king-safety words by the king's turn (0: its side to move, 1: the other), each with the word for
    // the turn not considered added, and the 24-square guard's three count words of a square summed.
    // OU_ATTACKED_SPACE and OU_KIKI_LOSE have a column for a count of 0 in front, which holds 0.
    std::int32_t m_KingAttackedSpace[2][3][3][6];  // [turn][G][E][attacked empty neighbours 0..5]
    std::int32_t m_KingCannotMove[2][3][3];        // [turn][G][E]
    std::int32_t m_KingKikiLose[2][3][6];          // [turn][c][losing or equal neighbours 0..5]
    // OU24_OWN[u][cell] + OU24_ENEMY[v][cell] + OU24_BOTH[u][v][cell], by own count u and enemy count v
    // (capped at 5) and the cell: [u][v][cell].
    std::int32_t m_King24Counts[6 * 6 * 15];
    std::int32_t m_King24State[2][2 * 4 * 15];  // [turn][state]
    // MOCHIGOMA_VAL of P0 with a column for a count of 0 in front, which holds 0: [kind][count 0..18].
    std::int16_t m_HandValue[8][19];
};
