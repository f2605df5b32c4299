// The parameter dump: every value of both sets with its name and labels, into the log (colour 0, level 0).
// The large tables KKP_ABS, KPP and the OU24 tables are not printed.
#include "eval/param_manager.h"

#include "shared/info_window.h"

#include <cstdarg>
#include <cstdio>

namespace {

using PM = CShogiParamManager;

// Names by kind14 (玉 飛 角 金 銀 桂 香 歩 龍 馬 全 圭 杏 と); kind13 is the same from index 1.
const char* const s_szKind14[14] = {"玉", "飛", "角", "金", "銀", "桂", "香",
                                    "歩", "龍", "馬", "全", "圭", "杏", "と"};
// Maps a kind13 index onto the kind14 names by skipping 玉, so 0 gives "飛" and 12 gives "と"; k must
// stay within 0..12.
const char* Kind13Name(int k)
{
    return s_szKind14[k + 1];
}

void Log(const std::string& text)
{
    // Every line of the dump goes to the log in colour 0 at level 0, whatever its section.
    OutputLog(text, 0x000000, 0);
}

// The printf format attribute lets GCC and Clang check each call's arguments against its format
// string.
std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* fmt, ...)
{
    char buf[512];
    va_list args;
    va_start(args, fmt);
    // Text longer than 511 bytes is cut there by vsnprintf, which still ends the buffer with a
    // null, so one Fmt call must stay short; long sections are built from many calls.
    std::vsnprintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    return buf;
}

std::string Rule(char c, int n)
{
    // A line of n copies of c ended by "\r\n"; Rule('-', 53) gives the 53-dash frame that Dump
    // puts around the whole report.
    return std::string(static_cast<std::size_t>(n), c) + "\r\n";
}

// n values as doubles ("%6.1f ") or integers ("%6d ").
std::string ValuesF(const std::int16_t* p, int n)
{
    std::string s;
    // The cast to double is needed because a bare int16_t reaches the varargs as an int, which
    // "%6.1f" cannot read.
    for (int i = 0; i < n; i++)
        s += Fmt("%6.1f ", static_cast<double>(p[i]));
    return s;
}
// The same row as ValuesF but with "%6d"; the int16_t is promoted to int, which matches that
// format.
std::string ValuesD(const std::int16_t* p, int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += Fmt("%6d ", p[i]);
    return s;
}

// A table's separator line of "=" and its title.
void Section(int nWidth, const std::string& title)
{
    // Unlike guardTitle in DumpPC, no blank line comes before the rule.
    Log(Rule('=', nWidth));
    Log(title);
}

// Rows of a P0 table, each opened by its row number in the given format.
void DumpNumberedRowsF(const std::int16_t* p, int nRows, int nCols, const char* szRowFmt)
{
    // Row r starts at p + r * nCols, so the table is read row-major; with nCols 32, row 3 starts
    // at offset 96.
    for (int row = 0; row < nRows; row++)
        Log(Fmt(szRowFmt, row) + ValuesF(p + row * nCols, nCols) + "\r\n");
}

// A one-dimensional P0 table: one "  %6.1f" line per value.
void DumpColumnF(const std::int16_t* p, int n)
{
    for (int i = 0; i < n; i++)
        Log(Fmt("  %6.1f\r\n", static_cast<double>(p[i])));
}

// A 9 x 9 grid of integers; the square `mark` (0..80, or -1) prints `markText` instead of its value.
void DumpGrid81(const std::int16_t* p, int mark, const char* markText)
{
    for (int row = 0; row < 9; row++) {
        std::string line;
        for (int col = 0; col < 9; col++) {
            const int sq = row * 9 + col;
            // A mark of -1 never equals a square, so the grid then prints every value.
            line += sq == mark ? std::string(markText) : Fmt("%6d ", p[sq]);
        }
        Log(line + "\r\n");
    }
}

std::string SquareText(int sq81)
{
    // Column 0 is file 9 and row 0 is rank 1: square 0 prints "91", square 80 prints "19", square
    // 40 prints "55".
    return Fmt("%d%d", 9 - sq81 % 9, sq81 / 9 + 1);
}

// Shared by the PC king-safety sections; the three entries follow the turn index 0..2 of their
// loops.
const char* const s_szTurn3[3] = {"  ○自分の手番\r\n", "  ○相手の手番\r\n", "  ○手番考慮なし\r\n"};
const char* const s_szEnemyHand[3] = {"    ＊相手が金を持っている\r\n", "    ＊相手が銀を持っている\r\n",
                                      "    ＊相手が金銀を持っていない\r\n"};

}  // namespace

void CShogiParamManager::Dump() const
{
    // P0 is printed before PC, both inside one pair of 53-dash lines.
    Log(Rule('-', 53));
    Log("■思考ルーチンパラメータ\r\n");
    DumpP0();
    DumpPC();
    Log(Rule('-', 53));
}

void CShogiParamManager::DumpP0() const
{
    // Slot 0 is null so the array can be indexed directly by the scalar constants, which run from
    // 1 to P0_SCALAR_NUM.
    static const char* const s_szScalar[P0_SCALAR_NUM + 1] = {
        nullptr, "KOMA_KOKAN_K", "OUTE", "OUTE_AVOID1", "OUTE_AVOID2", "OUTE_AVOID3", "OUTE_AVOID4",
        "OUTE_AVOID_MANY", "OUTE_KOMA_CAN_GET", "OUTE_TOBI_KOMA", "NARI_K", "KAKOI_K", "KAKOI_BASE",
        "OPENING_TPT_K", "OPENING_TPT_FREQ", "OU_DIFFENCE_HASAMI1", "OU_DIFFENCE_HASAMI2",
        "OU_DIFFENCE_EXIST_FU", "TEBAN_K", "KEIMA_OUTE", "GYOKUTOU_KIN_OUTE", "FU_KIRE_KYOSHA",
        "HISHA_FREE_FORW", "HISHA_FREE_HORZ", "HISHA_FREE_BACK", "HISHA_CANT_MOVE", "KAKU_POS",
        "KAKU_FREE_FORW", "KAKU_FREE_BACK", "KAKU_CANT_MOVE", "KAKU_HEAD_DIFFENCE", "KYOSHA_FREE_K",
        "KYOSHA_PIN_K", "OU_KAKU_SUJI_K", "OU_HISHA_SUJI_K", "OU_KYOSHA_SUJI_K", "OU_HISHA_KYORI_K",
        "OU_KIN_GIN_K", "NYUGYOKU_DEF_HARD", "NYUGYOKU_DEF_SOFT", "NYUGYOKU_OU_Y", "OU_SUJI_UCHI_FU",
        "FU_KIRE", "ONE_SIDE_RYU", "ONE_SIDE_UMA", "KEIMA_NOT_MOVABLE"};
    // Scalars no evaluation code reads; OPENING_TPT_FREQ carries no mark.
    static const int s_nUnused[] = {KAKOI_BASE,        OPENING_TPT_K,     OU_DIFFENCE_EXIST_FU, TEBAN_K,
                                    KAKU_POS,          KAKU_HEAD_DIFFENCE, KYOSHA_FREE_K,       OU_KAKU_SUJI_K,
                                    OU_HISHA_SUJI_K,   OU_KYOSHA_SUJI_K,  OU_HISHA_KYORI_K,     OU_KIN_GIN_K,
                                    NYUGYOKU_DEF_HARD, NYUGYOKU_DEF_SOFT, NYUGYOKU_OU_Y};

    Section(44, "■パラメータ名 : P0\r\n");
    // Starts at 1 to line up with the name table; P0[0] is never printed.
    for (int w = 1; w <= P0_SCALAR_NUM; w++) {
        const double value = P0[w];
        // KAKOI_K gets its own fixed label and skips the unused check below.
        if (w == KAKOI_K) {
            Log(Fmt("KAKOI_K:%.1f (未使用:固定値)\r\n", value));
            continue;
        }
        bool bUnused = false;
        // A linear scan of the short unused list; a scalar found there gets the " (未使用)" mark.
        for (int u : s_nUnused)
            bUnused = bUnused || u == w;
        Log(Fmt("%s:%.1f%s\r\n", s_szScalar[w], value, bUnused ? " (未使用)" : ""));
    }

    Section(75, "\r\n■持ち駒の価値(MOCHIGOMA_VAL)\r\n");
    // Eight rows of 18 values, one per kind from 玉 to 歩; kind 2 (角) starts at MOCHIGOMA_VAL + 36.
    for (int kind = 0; kind < 8; kind++)
        Log(ValuesF(&P0[MOCHIGOMA_VAL + kind * 18], 18) + " " + s_szKind14[kind] + "\r\n");

    Section(50, "■互いの持ち駒の歩の数(MOCHIGOMA_FU_COUNT)\r\n");
    Log("自分 相手⇒0      1      2      3\r\n");
    // A 4 x 4 table: the row number is the own count, the columns the opponent's counts 0..3 from
    // the header.
    DumpNumberedRowsF(&P0[MOCHIGOMA_FU_COUNT], 4, 4, "%3d:   ");

    Section(50, "■持ち駒の種類の数(MOCHIGOMA_TYPE_COUNT)\r\n");
    static const char* const s_szTypeRow[3] = {"  ○歩を持ってない場合\r\n", "  ○歩を持っている場合\r\n",
                                               "  ○歩込み\r\n"};
    for (int i = 0; i < 3; i++) {
        Log(s_szTypeRow[i]);
        // Three rows of 8 values at offsets 0, 8 and 16.
        Log("    " + ValuesF(&P0[MOCHIGOMA_TYPE_COUNT + i * 8], 8) + "\r\n");
    }

    Section(50, "■玉のY位置(未使用)\r\n");
    DumpColumnF(&P0[OU_Y_POS], 9);
    Section(50, "■相手側に歩がない筋(Y毎)(FU_RANK_ONE_SIDE)\r\n");
    DumpColumnF(&P0[FU_RANK_ONE_SIDE], 9);

    Section(69, "■戦型(囲い)グループごとの玉の位置 (未使用)\r\n");
    static const char* const s_szGroup[6] = {"0:矢倉", "1:美濃囲い", "2:穴熊", "3:船囲い", "4:居飛車穴熊", "5:左美濃"};
    for (int g = 0; g < 6; g++) {
        Log(std::string(s_szGroup[g]) + "\r\n");
        for (int row = 0; row < 9; row++)
            Log(" " + ValuesF(&P0[GROUP_OU_POS + (g * 9 + row) * 9], 9) + "\r\n");
    }

    Section(50, "■守りの金銀の総和 (KIN_GIN_DEFENSE_NUM)\r\n");
    Log(ValuesF(&P0[KIN_GIN_DEFENSE_NUM], 9) + "\r\n");
    Section(50, "■飛べない桂馬 (Y毎) (KEIMA_NOT_MOVABLE_Y)\r\n");
    DumpColumnF(&P0[KEIMA_NOT_MOVABLE_Y], 9);

    Section(50, "■桂馬の飛び先にある相手駒種類(玉含む) (KEIMA_KIKI_OP_KOMA)\r\n");
    for (int turn = 0; turn < 2; turn++) {
        Log(turn == 0 ? "★自分の手番\r\n" : "★相手の手番\r\n");
        for (int control = 0; control < 2; control++) {
            Log(control == 0 ? "  ★相手の利き無\r\n" : "  ★相手の利き有\r\n");
            for (int k = 0; k < 14; k++) {
                // The offset (turn * 2 + control) * 14 + k puts turn 1, no control, 桂 (k 5) at 33.
                const double value = P0[KEIMA_KIKI_OP_KOMA + (turn * 2 + control) * 14 + k];
                Log(Fmt("    %s %6.1f\r\n", s_szKind14[k], value));
            }
        }
    }

    static const struct {
        int nStart;
        const char* szTitle;
    } s_KikiSum[3] = {
        {OU_KIKI_SUM_BOTH, "●玉の周り(29近傍)の自分と相手の利き数の総和(max31)の組み合わせ (縦軸：自分、横軸：相手)\r\n"},
        {OU_KIKI_SUM_OWN, "●玉の周り(29近傍)の自分の利き数の総和(max31)の組み合わせ (縦軸：先手、横軸：後手)\r\n"},
        {OU_KIKI_SUM_ENEMY, "●玉の周り(29近傍)の相手の利き数の総和(max31)の組み合わせ (縦軸：先手、横軸：後手)\r\n"},
    };
    for (const auto& table : s_KikiSum) {
        Section(75, table.szTitle);
        // Each table is 32 x 32 so that the sums 0..31 each get a row and a column.
        DumpNumberedRowsF(&P0[table.nStart], 32, 32, "%2d: ");
    }

    Section(50, "●相手の囲いに対応した攻め (未使用)\r\n");
    static const char* const s_szKakoiAttack[9] = {
        "[美濃]1段目に自飛車", "[美濃]61に相手の金がない", "[美濃]玉頭の位", "[矢倉]1・2段目に自飛車",
        "[矢倉]32に相手の金がない", "[矢倉]61に自角", "[矢倉]41に自馬", "[穴熊]1段目に自飛車", "[船]1段目に自飛車"};
    for (int i = 0; i < 9; i++)
        Log(Fmt("  %s %6.1f\r\n", s_szKakoiAttack[i], static_cast<double>(P0[KAKOI_ATTACK + i])));
    Section(50, "●相手の囲いに対応した攻め(囲いスコア毎) (未使用)\r\n");
    DumpNumberedRowsF(&P0[KAKOI_ATTACK_SCORE], 8, 9, " %d:");
    Section(50, "●相手が矢倉の場合に31の自分の利きの総数 (未使用)\r\n");
    Log(ValuesF(&P0[YAGURA_31_KIKI], 6) + "\r\n");
    Section(50, "●相手が矢倉の場合に31の自分の利きの総数(囲いスコア毎) (未使用)\r\n");
    Log("囲いスコア 利きの数1  2  3  4  5  6\r\n");
    DumpNumberedRowsF(&P0[YAGURA_31_KIKI_SCORE], 8, 6, " %d:");

    Section(75, "■入玉の評価 (NYUUGYOKU_Y_SCORE)\r\n");
    DumpNumberedRowsF(&P0[NYUUGYOKU_Y_SCORE], 9, 16, " %d: ");
    Section(50, "■香車の自由度 (KYOSHA_FREE)\r\n");
    Log(ValuesF(&P0[KYOSHA_FREE], 9) + "\r\n");

    Section(69, "■角頭の防御 (KAKU_HEAD_DEFENCE)\r\n");
    static const char* const s_szHead[3] = {"空き  ", "自駒  ", "相手駒"};
    static const char* const s_szHand[3] = {"相手が歩香を持ってない", "相手が歩を持っている  ",
                                            "相手が香を持っている  "};
    static const char* const s_szLine[2] = {"角に相手の香飛の利きなし", "角に相手の香飛の利きあり"};
    // w only moves forward, 9 values per printed line, so the nesting order own, enemy, free,
    // head, hand, line must be the storage order; the loops cover 4*4*6*3*3*2 = 1728 lines, 15552
    // values.
    int w = KAKU_HEAD_DEFENCE;
    for (int own = 0; own < 4; own++) {
        for (int enemy = 0; enemy < 4; enemy++) {
            for (int free = 0; free < 6; free++) {
                Log(Fmt("  角頭自分利:%d 角頭相手利:%d 角動ける場所:%d\r\n", own, enemy, free));
                for (int head = 0; head < 3; head++) {
                    for (int hand = 0; hand < 3; hand++) {
                        for (int line = 0; line < 2; line++, w += 9) {
                            Log(Fmt("    角頭:%s %s %s  ", s_szHead[head], s_szHand[hand], s_szLine[line]) +
                                ValuesF(&P0[w], 9) + "\r\n");
                        }
                    }
                }
            }
        }
    }

    Section(50, "■角頭に自利きがある駒がなく角の後ろに大駒がある (KAKU_BACK_KOMA)\r\n");
    // The 20 lines are gathered and logged in one call.
    std::string back;
    for (int kind = 0; kind < 5; kind++) {
        for (int lance = 0; lance < 2; lance++) {
            for (int attack = 0; attack < 2; attack++) {
                // Offset (kind * 2 + lance) * 2 + attack; kind 1 (飛), lance 1, attack 0 gives 6.
                // Kinds 0..4 run from 玉 to 銀.
                back += Fmt("  角の後ろ:%s %s %s : %6.1f\r\n", s_szKind14[kind],
                            lance == 0 ? "相手が香を持っていない" : "相手が香を持っている  ",
                            attack == 0 ? "角に相手の香の利きなし" : "角に相手の香の利きあり",
                            static_cast<double>(P0[KAKU_BACK_KOMA + (kind * 2 + lance) * 2 + attack]));
            }
        }
    }
    Log(back);

    Section(50, "\r\n");
}

void CShogiParamManager::DumpPC() const
{
    Section(44, "■パラメータ名 : PC\r\n");
    Log("\r\n■駒の価値\r\n");
    for (int nari = 0; nari < 2; nari++) {
        std::string line;
        for (int kind = 0; kind < 8; kind++)
            line += Fmt("%4d, ", PC[KOMA_VAL + kind * 2 + nari]);
        Log(line + (nari == 0 ? "// 盤駒\r\n" : "// 成\r\n"));
    }

    // KP relative: [kind13][9 abs dx][17 dy + 8][2 enemy attacks][2 own attacks], a grid of dy lines.
    auto dumpKpRel = [this](int nStart) {
        // Each kind holds 9 * 17 * 2 * 2 = 612 values; kind 0, dx 1, dy 0 and both flags 0 sit at
        // offset 68.
        for (int k = 0; k < 13; k++) {
            Log(Rule('-', 49));
            Log(std::string("★") + Kind13Name(k) + "\r\n");
            for (int e = 0; e < 2; e++) {
                for (int o = 0; o < 2; o++) {
                    Log(std::string(e == 0 ? "  ★その駒への  相手の利き：無  " : "  ★その駒への  相手の利き：有  ") +
                        (o == 0 ? "自分の利き：無\r\n" : "自分の利き：有\r\n"));
                    for (int dy = 0; dy < 17; dy++) {
                        std::string line;
                        for (int dx = 0; dx < 9; dx++)
                            line += Fmt("%6d ", PC[nStart + (((k * 9 + dx) * 17 + dy) * 2 + e) * 2 + o]);
                        Log(line + "\r\n");
                    }
                }
            }
        }
    };
    Log("\r\n■KP相対(自玉)\r\n");
    dumpKpRel(KP_REL_OWN);
    Log("\r\n■KP相対(相手玉)\r\n");
    static const char* const s_szKpTurn[3] = {"★自分(駒側)の手番\r\n", "★相手(玉側)の手番\r\n", "★手番考慮なし\r\n"};
    for (int turn = 0; turn < 3; turn++) {
        Section(50, s_szKpTurn[turn]);
        // Each turn block is 13 * 9 * 17 * 2 * 2 = 7956 values, the size of one relative table.
        dumpKpRel(KP_REL_ENEMY + turn * 13 * 9 * 17 * 2 * 2);
    }

    // KP absolute: [81 king square][13][81 piece square], the king's own square marked.
    auto dumpKpAbs = [this](int nStart, const char* szTitle, const char* szKing) {
        Log(szTitle);
        for (int king = 0; king < 81; king++) {
            // Each king square opens an "=" section of 13 grids, 81 * 13 * 81 values per table.
            Section(50, std::string(szKing) + SquareText(king) + "\r\n");
            for (int k = 0; k < 13; k++) {
                Log(Rule('-', 49));
                Log(std::string("★") + Kind13Name(k) + "\r\n");
                // The king square's cell prints "  [玉] " instead of its value.
                DumpGrid81(&PC[nStart + (king * 13 + k) * 81], king, "  [玉] ");
            }
        }
    };
    dumpKpAbs(KP_ABS_OWN, "\r\n■KP絶対(自玉)\r\n", "●自玉位置: ");
    dumpKpAbs(KP_ABS_ENEMY, "\r\n■KP絶対(相手玉)\r\n", "●相手玉位置: ");
    Log("\r\n■KK絶対\r\n");
    for (int king = 0; king < 81; king++) {
        Section(50, "●先手玉位置: " + SquareText(king) + "\r\n");
        // 81 grids of 81 values; the first player's king square is marked in its own grid.
        DumpGrid81(&PC[KK_ABS + king * 81], king, "  [玉] ");
    }

    // KM is stored file-major (block k: column k / 9, row k % 9) but labelled rank-major, as it always was.
    Log("\r\n■KM\r\n");
    for (int block = 0; block < 81; block++) {
        // The label digits come from block the same way SquareText builds them.
        Section(50, Fmt("●玉位置: %d%d\r\n", 9 - block % 9, block / 9 + 1));
        for (int owner = 0; owner < 2; owner++) {
            Log(owner == 0 ? "【味方】\r\n" : "【相手】\r\n");
            // Seven kinds from 飛 to 歩 with five values each at ((block * 2 + owner) * 7 + kind) *
            // 5, so each block holds 70 values.
            for (int kind = 0; kind < 7; kind++)
                Log(std::string(Kind13Name(kind)) + ValuesD(&PC[KM + ((block * 2 + owner) * 7 + kind) * 5], 5) +
                    "\r\n");
        }
    }

    Log("\r\n■K-利き(KKiki)\r\n");
    for (int king = 0; king < 81; king++) {
        Section(50, "●玉位置: " + SquareText(king) + "\r\n");
        for (int own = 0; own < 4; own++) {
            for (int enemy = 0; enemy < 4; enemy++) {
                Log(Rule('-', 39));
                Log(Fmt("○味方利き数:%d  相手利き数:%d\r\n", own, enemy));
                for (int row = 0; row < 9; row++) {
                    std::string line;
                    for (int col = 0; col < 9; col++) {
                        const int sq = row * 9 + col;
                        // The king's square gets "*" and every other square a space, which keeps
                        // the columns aligned.
                        line += (sq == king ? "*" : " ") +
                                Fmt("%6d ", PC[KKiki + ((king * 81 + sq) * 4 + own) * 4 + enemy]);
                    }
                    Log(line + "\r\n");
                }
            }
        }
    }

    Log("\r\n■歩の位取り (FU_RANK)\r\n");
    for (int support = 0; support < 2; support++) {
        Log(support == 0 ? "●味方の利き:無\r\n" : "●味方の利き:有\r\n");
        for (int ahead = 0; ahead < 2; ahead++) {
            // Index 0 of ahead is labelled 有 (a piece one or two squares ahead) and index 1 無.
            Log(ahead == 0 ? "1・2マス上に駒:有\r\n" : "1・2マス上に駒:無\r\n");
            Log("    端    中心  その他\r\n");
            for (int row = 0; row < 9; row++) {
                std::string line;
                for (int cls = 0; cls < 3; cls++)
                    line += Fmt("%6d ", PC[FU_RANK + ((support * 2 + ahead) * 3 + cls) * 9 + row]);
                Log(line + "\r\n");
            }
        }
    }
    auto dumpSilver = [this](int nStart, const char* szTitle) {
        Log(szTitle);
        Log("いない   いる\r\n");
        for (int row = 0; row < 9; row++)
            Log(Fmt("%6d %6d \r\n", PC[nStart + row], PC[nStart + 9 + row]));
    };
    dumpSilver(GIN_FORWARD, "\r\n■銀の前進\r\n●前の３マスで利きが勝って:\r\n");
    dumpSilver(GIN_BACK, "\r\n■銀の後退\r\n●後ろの２マスで利きが勝って:\r\n");

    Log("\r\n■王の守り\r\n");
    // Unlike Section, a blank line comes before the rule.
    auto guardTitle = [](const char* szTitle) {
        Log("\r\n" + Rule('=', 50));
        Log(szTitle);
    };
    guardTitle("●玉の周りの壁\r\n");
    Log(ValuesD(&PC[OU_WALL], 6) + "\r\n");
    guardTitle("●玉の周りの相手の利きがない空き\r\n");
    for (int i = 0; i < 2; i++) {
        Log(i == 0 ? "  ○内側\r\n" : "  ○内側以外\r\n");
        Log(ValuesD(&PC[OU_FREE_SPACE + i * 6], 6) + "\r\n");
    }
    guardTitle("●玉の開放度\r\n");
    for (int i = 0; i < 2; i++) {
        Log(i == 0 ? "  ○穴熊でない\r\n" : "  ○穴熊\r\n");
        Log(ValuesD(&PC[OU_OPENNESS + i * 16], 16) + "\r\n");
    }
    guardTitle("●玉の周りの相手の利きがある空き\r\n");
    static const char* const s_szSpace[3] = {"      ★相手の利きが多い空きあり\r\n", "      ★相手の利きが等しい空きあり\r\n",
                                             "      ★どちらでもない\r\n"};
    for (int turn = 0; turn < 3; turn++) {
        Log(s_szTurn3[turn]);
        for (int hand = 0; hand < 3; hand++) {
            Log(s_szEnemyHand[hand]);
            for (int cls = 0; cls < 3; cls++) {
                Log(s_szSpace[cls]);
                // Offset ((turn * 3 + hand) * 3 + cls) * 5, 45 lines of five, 135 values in all.
                Log("      " + ValuesD(&PC[OU_ATTACKED_SPACE + ((turn * 3 + hand) * 3 + cls) * 5], 5) + "\r\n");
            }
        }
    }
    guardTitle("●玉の周りに空きがあっても移動できない場合\r\n");
    for (int turn = 0; turn < 3; turn++) {
        Log(s_szTurn3[turn]);
        for (int hand = 0; hand < 3; hand++) {
            Log(s_szEnemyHand[hand]);
            // Nine rows of three values, at (turn * 3 + hand) * 3.
            Log("      " + ValuesD(&PC[OU_CANNOT_MOVE + (turn * 3 + hand) * 3], 3) + "\r\n");
        }
    }
    guardTitle("●玉の周りの相手の利きの数\r\n");
    static const char* const s_szLose[3] = {"    ＊王が移動できないのに利きの数で負けているところがある\r\n",
                                            "    ＊王が移動できるところはあるが利きの数で負けているところがある\r\n",
                                            "    ＊利きの等しいところがある\r\n"};
    for (int turn = 0; turn < 3; turn++) {
        Log(s_szTurn3[turn]);
        for (int c = 0; c < 3; c++) {
            Log(s_szLose[c]);
            // Offset (turn * 3 + c) * 5, nine rows of five.
            Log("      " + ValuesD(&PC[OU_KIKI_LOSE + (turn * 3 + c) * 5], 5) + "\r\n");
        }
    }
    guardTitle("●玉が左右に動けない(玉のX座標別)\r\n");
    for (int i = 0; i < 2; i++) {
        Log(i == 0 ? "  ○左に動けない\r\n" : "  ○右に動けない\r\n");
        Log(ValuesD(&PC[OU_SIDE_BLOCKED + i * 9], 9) + "\r\n");
    }
    guardTitle("●玉8近傍の相手の利きパターン\r\n");
    std::string pattern;
    for (int i = 0; i < 256; i++) {
        int binary = 0;
        // The eight bits of i become decimal digits, bit 7 first, so i = 5 becomes 101 and prints
        // as "00000101".
        for (int bit = 7; bit >= 0; bit--)
            binary = binary * 10 + ((i >> bit) & 1);
        pattern += Fmt("  %08d %6d\r\n", binary, PC[OU_KIKI_PATTERN + i]);
    }
    Log(pattern);

    Log("\r\n■KOMA_POS 盤上の駒位置、その駒への相手と自分の利き有無\r\n");
    for (int k = 0; k < 13; k++) {
        Log(Rule('-', 49));
        Log(std::string("★") + Kind13Name(k) + "\r\n");
        // The enemy count is the outer loop and the own count the inner one, the reverse of the
        // KKiki section.
        for (int enemy = 0; enemy < 4; enemy++) {
            for (int own = 0; own < 4; own++) {
                Log(Fmt("  ★その駒への  相手の利き：%d  自分の利き：%d\r\n", enemy, own));
                for (int row = 0; row < 9; row++) {
                    std::string line;
                    for (int col = 0; col < 9; col++)
                        line += Fmt("%6d ", PC[KOMA_POS + (((k * 9 + row) * 9 + col) * 4 + enemy) * 4 + own]);
                    Log(line + "\r\n");
                }
            }
        }
    }

    auto dumpAdjacent = [this](int nStart) {
        Log("        斜め前  前     横     後ろ   斜め後ろ\r\n");
        for (int a = 0; a < 13; a++) {
            // Pair (a, b) holds five values at (a * 13 + b) * 5, in the order of the header line.
            for (int b = 0; b < 13; b++)
                Log(std::string(Kind13Name(a)) + Kind13Name(b) + "  " + ValuesD(&PC[nStart + (a * 13 + b) * 5], 5) +
                    "\r\n");
        }
    };
    Log("\r\n■隣接する２駒関係(自駒)\r\n");
    dumpAdjacent(ADJ_OWN);
    Log("\r\n■隣接する２駒関係(相手駒)\r\n");
    for (int turn = 0; turn < 2; turn++) {
        Section(50, turn == 0 ? "★自分の手番\r\n" : "★相手の手番\r\n");
        // Each turn block holds 13 * 13 * 5 = 845 values.
        dumpAdjacent(ADJ_ENEMY + turn * 13 * 13 * 5);
    }

    // The header names the 16 states with the first count of each pair changing fastest.
    static const char* const s_szKikiHeader =
        "自分-相手 0_0    1_0    2_0    3_0    0_1    1_1    2_1    3_1    0_2    1_2    2_2    3_2    0_3    1_3    "
        "2_3    3_3\r\n";
    Log("\r\n■駒の種類ごとの利き (KOMA_KIKI_ST)\r\n");
    Log(s_szKikiHeader);
    // Sixteen values per kind at k * 16.
    for (int k = 0; k < 13; k++)
        Log(std::string(Kind13Name(k)) + "  " + ValuesD(&PC[KOMA_KIKI_ST + k * 16], 16) + "\r\n");
    Log("\r\n■駒の種類ごとの利き状態(Y毎) (KOMA_KIKI_ST_Y)\r\n");
    for (int k = 0; k < 13; k++) {
        Log(Rule('-', 49));
        Log(std::string("★") + Kind13Name(k) + "\r\n");
        Log(s_szKikiHeader);
        for (int row = 0; row < 9; row++) {
            std::string line = Fmt("%d:  ", row + 1);
            for (int state = 0; state < 16; state++)
                line += Fmt("%6d ", PC[KOMA_KIKI_ST_Y + (k * 16 + state) * 9 + row]);
            Log(line + "\r\n");
        }
    }

    Log("\r\n■歩を打てる筋の玉とのX軸の相対位置\r\n");
    // Two rows of nine: the own king's at FU_DROP_FILE, the enemy king's nine further on.
    Log("  自玉    " + ValuesD(&PC[FU_DROP_FILE], 9) + "\r\n");
    Log("  相手玉  " + ValuesD(&PC[FU_DROP_FILE + 9], 9) + "\r\n");

    // A closing "=" line that ends PC, as the one at the end of DumpP0 ends P0.
    Section(69, "\r\n");
}
