// Fixed tables of the position: directions and move types per piece code, names, material values,
// the hash-key table, and the CKoma helpers that read them.
#include <cstdio>

#include "board/board.h"
#include "shared/info_window.h"
#include "shared/utility.h"

// Indexed by m_bNari << 3 | m_nKind: codes 0..7 are unpromoted, 8..15 promoted, so code 8 is a
// king written "王" and code 11 repeats gold.
const char* const g_szKomaName[16] = {"玉", "飛", "角", "金", "銀", "桂", "香", "歩",
                                      "王", "龍", "馬", "金", "全", "圭", "杏", "と"};
const char* const g_szKanjiNum[11] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
const char* const g_szTeaiName[12] = {"平手",     "香落ち",   "右香落ち", "角落ち",   "飛車落ち", "飛香落ち",
                                      "二枚落ち", "四枚落ち", "六枚落ち", "八枚落ち", "十枚落ち", "九枚落ち"};

// Same code index as g_szKomaName; for example, a promoted piece of kind 1 is code 9 and is worth
// 66.
const std::int16_t g_nKomaValue[16] = {70, 46, 42, 28, 22, 16, 12, 4, 70, 66, 62, 28, 27, 26, 25, 24};
// Indexed by kind, then by the count held; entries past a row's list are zero, so row 3 gives 66
// for two and 0 for five.
const std::int16_t g_nMochiValue[KIND_NUM][19] = {
    {0},
    {0, 56, 100},
    {0, 52, 94},
    {0, 34, 66, 96, 124},
    {0, 28, 54, 75, 97},
    {0, 22, 42, 59, 75},
    {0, 18, 34, 47, 59},
    {0, 8, 14, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48},
};
// Pieces of each kind in one full set, 2+2+2+4+4+4+4+18 = 40.
const std::uint8_t g_nFullSet[KIND_NUM] = {2, 2, 2, 4, 4, 4, 4, 18};

std::uint64_t g_HashKey[32][BOARD_SIZE];

void InitHashKeyTable()
{
    // The opening books store hashes made from these keys, so the draw order is fixed.
    InitGenrand(4357);
    for (int code = 0; code < 32; code++) {
        for (int pos = 0; pos < BOARD_SIZE; pos++) {
            std::uint64_t key = 0;
            for (int i = 0; i < 10; i++) {
                const std::uint64_t hi = GenrandInt32();
                const std::uint64_t lo = GenrandInt32();
                // Each key is the wrapping 64-bit sum of ten draws, each built from two 32-bit
                // outputs.
                key += hi << 32 | lo;
            }
            g_HashKey[code][pos] = key;
        }
    }
}

int CKoma::GetScore() const
{
    if (m_nPos == POS_HAND)
        OutputLog("持ち駒なのにCKoma::GetScore()が呼ばれた\r\n", 0x000000, 0);
    // The & 15 keeps the index inside the 16-entry table; a piece in hand is still scored after
    // the log line.
    return g_nKomaValue[(m_bNari << 3 | m_nKind) & 15];
}

std::string CKoma::GetString() const
{
    std::string text = m_nOwner ? "v" : " ";
    const int code = m_bNari << 3 | m_nKind;
    // Codes above 15 have no name and print as "＊".
    text += code <= 15 ? g_szKomaName[code] : "＊";
    char buf[32];
    if (m_nPos == POS_HAND)
        std::snprintf(buf, sizeof buf, "(持)");
    else
        std::snprintf(buf, sizeof buf, "(%d,%d)", PosFile(m_nPos), PosRank(m_nPos));
    return text + buf;
}

void CKoma::Print() const
{
    OutputLog(GetString(), 0x000000, 0);
}
