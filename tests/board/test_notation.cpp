// Move notation: the writers' texts and widths, KI2's 同 and relative words, the three readers with their
// refusals, and round trips over every legal move of random positions.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board_text_test_util.h"
#include "platform/textwidth.h"
#include "rules_test_util.h"

using namespace rulestest;

namespace {

class NotationTest : public RulesTest {};

const char* const EVEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// Builds the log-form text with GetString; the three flags add the score, deduct and phase
// suffixes that LogTextSuffixes traces, e.g. score 5 with bScore 1 gives "歩76-77   , 5".
std::string Text(const CSST& m, int bScore = 0, int bDeduct = 0, int bPhase = 0)
{
    std::string s;
    m.GetString(s, bScore, bDeduct, bPhase);
    return s;
}
// The writers that take only their output text.
template <void (CSST::*Writer)(std::string&) const>
std::string Written(const CSST& m)
{
    std::string s;
    (m.*Writer)(s);
    return s;
}
// Each instantiation binds one member-function pointer, so every format that needs no board
// becomes a plain function the case tables can call alike.
constexpr auto Marked = Written<&CSST::GetStringWithMark>;
constexpr auto Kif = Written<&CSST::GetKIFString>;
constexpr auto Csa = Written<&CSST::GetCSA>;
constexpr auto Usi = Written<&CSST::GetUSI>;
// KI2 needs the board to find the other pieces of the same kind that reach the same square, and
// prev to decide 同; bPad widens the text to a fixed column count.
std::string Ki2(const CSST& m, const CBoard& b, const CSST* prev = nullptr, int bPad = 0)
{
    std::string s;
    m.GetKI2String(s, b, prev, bPad);
    return s;
}

// Each move is built on a board where it is legal, so the writers can name the piece and its
// origin.
TEST_F(NotationTest, WritersOfOneMove)
{
    const CBoard even = FromSfen(EVEN);
    const CBoard open = FromSfen("lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3");
    // A first-player dragon on 2h with a bishop in hand, so one board serves both the 龍 move and
    // the drop.
    const CBoard dragon = FromSfen("k8/9/9/9/9/9/9/7+R1/8K b B 1");
    // The same opening with the second player to move, so the bishop trade 2b→8h is marked △ and
    // written with a minus sign in CSA.
    const CBoard gote = FromSfen("lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 4");
    // Status records have no squares: CSA writes a % word or nothing and USI writes nothing. The
    // last case, an SST_MOVE with owner 255, is written 無効; 255 is not 0, so it takes △.
    struct Case {
        CSST move;
        const char* text;    // GetString
        const char* marked;  // GetStringWithMark
        const char* kif;
        const char* csa;
        const char* usi;
    } cases[] = {
        {BoardMove(even, Sq(7, 7), Sq(7, 6)), "歩76-77  ", "▲歩76-77 ", "▲７六歩(77)  ", "+7776FU", "7g7f"},
        {BoardMove(open, Sq(8, 8), Sq(2, 2), 1), "角22-88成", "▲角22-88成 ", "▲２二角成(88)", "+8822UM", "8h2b+"},
        {BoardMove(open, Sq(8, 8), Sq(2, 2), 0), "角22-88  ", "▲角22-88 ", "▲２二角(88)  ", "+8822KA", "8h2b"},
        {BoardMove(dragon, Sq(2, 8), Sq(2, 2)), "龍22-28  ", "▲龍22-28 ", "▲２二龍(28)  ", "+2822RY", "2h2b"},
        {DropMove(dragon, KIND_KAKU, Sq(5, 5)), "角55-打  ", "▲角55-打 ", "▲５五角打    ", "+0055KA", "B*5e"},
        {BoardMove(gote, Sq(2, 2), Sq(8, 8), 1), "角88-22成", "△角88-22成 ", "△８八角成(22)", "-2288UM", "2b8h+"},
        {StatusMove(0, SST_PASS), "パス     ", "▲パス ", "▲パス        ", "%PASS", ""},
        {StatusMove(1, SST_RESIGN), "投了     ", "△投了 ", "△投了        ", "%TORYO", ""},
        {StatusMove(0, SST_TIME_LOSS), "切れ負け ", "▲切れ負け ", "▲切れ負け    ", "%TIME_UP", ""},
        {StatusMove(0, SST_FOUL_LOSS), "反則負け ", "▲反則負け ", "▲反則負け    ", "%ILLEGAL_MOVE", ""},
        {StatusMove(255, SST_MOVE), "無効     ", "△無効 ", "△無効        ", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, Text(c.move));
        // The log form is padded to 9 columns: 歩 counts 2, "76-77" 5, and two spaces make 9; "パス"
        // (4 columns) gets five spaces.
        EXPECT_EQ(9, DisplayWidth(Text(c.move))) << c.text;
        EXPECT_EQ(c.marked, Marked(c.move));
        EXPECT_EQ(c.kif, Kif(c.move));
        // KIF fills 14 columns: ▲, ７, 六 and 歩 count 2 each, "(77)" 4, plus two spaces; a
        // promotion's 成 takes the place of those two spaces.
        EXPECT_EQ(14, DisplayWidth(Kif(c.move))) << c.kif;
        EXPECT_EQ(c.csa, Csa(c.move));
        EXPECT_EQ(c.usi, Usi(c.move));
    }
    // None of these known statuses makes a writer log.
    EXPECT_EQ("", TakeLog());
}

TEST_F(NotationTest, LogTextSuffixes)
{
    const CBoard even = FromSfen(EVEN);
    CSST m = BoardMove(even, Sq(7, 7), Sq(7, 6));
    // SST_NO_SCORE prints as "--", and once a suffix is on, the move text gains one more space
    // before the comma.
    m.m_nScore = SST_NO_SCORE;
    m.m_nDeductPoint = 16;
    m.m_nGenPhase = 3;
    EXPECT_EQ("歩76-77   ,--", Text(m, 1));
    EXPECT_EQ("歩76-77   ,-- ,16 ,3", Text(m, 1, 1, 1));
    m.m_nScore = 5;
    // The score is right-aligned in two columns, so 5 prints " 5"; -120 simply overflows that
    // width.
    EXPECT_EQ("歩76-77   , 5", Text(m, 1));
    m.m_nScore = -120;
    // The phase suffix follows the score without the deduct one, so each flag works on its own.
    EXPECT_EQ("歩76-77   ,-120 ,3", Text(m, 1, 0, 1));
    CSST pass = StatusMove(0, SST_PASS);
    pass.m_nScore = 7;
    // A pass is still a move in this form and takes the score suffix; resignation below takes none
    // even with all three flags.
    EXPECT_EQ("パス      , 7", Text(pass, 1));
    EXPECT_EQ("投了     ", Text(StatusMove(0, SST_RESIGN), 1, 1, 1)) << "results carry no suffix";
}

TEST_F(NotationTest, UnknownStatusWritesNothingAndLogs)
{
    // Status 12 lies beyond the codes the writers know.
    const CSST odd = StatusMove(0, 12);
    const CBoard even = FromSfen(EVEN);
    struct Case {
        std::string text;
        const char* log;
    } cases[] = {
        {Text(odd), "GetString:想定していないm_nStatus:12\r\n"},
        {Kif(odd), "GetKIFString:想定していないコード\r\n"},
        {Csa(odd), "GetCSA:想定していないコード\r\n"},
        {Usi(odd), ""},
        {Ki2(odd, even), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ("", c.text);
    // The writers ran in order above; their log lines arrived in the error colour.
    EXPECT_EQ(0x000080u, FirstColour());
    // Only the first three cases log, each naming its writer; joined in case order they give the
    // whole captured log.
    EXPECT_EQ(std::string(cases[0].log) + cases[1].log + cases[2].log, TakeLog());
}

// Relative words from the mover's side: 直 straight up, 寄 sideways, 上 up, 引 back, 左 and 右 by which
// side the mover stands; the second player's view is flipped, so its gold on 4一 is 左.
TEST_F(NotationTest, KI2Texts)
{
    const CBoard even = FromSfen(EVEN);
    const CBoard golds = FromSfen("4k4/9/9/9/9/9/9/9/K2GG4 b - 1");        // golds 6九 5九
    const CBoard golds2 = FromSfen("4k4/9/9/9/9/9/9/9/K3GG3 b - 1");       // golds 5九 4九
    const CBoard sideways = FromSfen("4k4/9/9/9/9/9/9/3G5/K4G3 b - 1");    // golds 6八 4九
    const CBoard backward = FromSfen("4k4/9/9/9/9/9/4G4/9/K4G3 b - 1");    // golds 5七 4九
    const CBoard silvers = FromSfen("4k4/9/9/9/9/9/3S5/9/K2S1S3 b - 1");   // silvers 6七 6九 4九
    const CBoard dragons = FromSfen("4k4/9/9/9/9/9/9/9/K3+R+R3 b - 1");    // dragons 5九 4九
    const CBoard goteGolds = FromSfen("4gg3/9/9/9/9/9/9/9/K7k w - 1");     // second player's golds 5一 4一
    const CBoard promoted = FromSfen("4k4/9/9/9/9/9/9/3+S5/K3+S4 b - 1");  // promoted silvers 6八 5九
    const CBoard open = FromSfen("lnsgkgsnl/1r7/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b B 3");
    // A status record passes for the opponent's previous move; only its m_nAfterPos matters for 同.
    const CSST prevTo76 = StatusMove(1, SST_MOVE);
    CSST prev = prevTo76;
    // The previous move ends on 5八, where every case below lands, so the writer must write 同.
    prev.m_nAfterPos = static_cast<std::uint8_t>(Sq(5, 8));
    struct Case {
        const CBoard* board;
        CSST move;
        const CSST* prev;
        // With bPad 1 the text is padded to 12 columns (▲７六歩 is 8 plus four spaces); with 0 a
        // single space follows.
        int bPad;
        const char* expected;
    } cases[] = {
        {&even, BoardMove(even, Sq(7, 7), Sq(7, 6)), nullptr, 1, "▲７六歩    "},
        {&even, BoardMove(even, Sq(7, 7), Sq(7, 6)), nullptr, 0, "▲７六歩 "},
        {&golds, BoardMove(golds, Sq(5, 9), Sq(5, 8)), nullptr, 0, "▲５八金直 "},
        {&golds, BoardMove(golds, Sq(6, 9), Sq(5, 8)), nullptr, 0, "▲５八金左 "},
        {&golds2, BoardMove(golds2, Sq(4, 9), Sq(5, 8)), nullptr, 0, "▲５八金右 "},
        {&golds2, BoardMove(golds2, Sq(4, 9), Sq(5, 8)), &prev, 0, "▲同　金右 "},
        {&sideways, BoardMove(sideways, Sq(6, 8), Sq(5, 8)), nullptr, 0, "▲５八金寄 "},
        {&sideways, BoardMove(sideways, Sq(4, 9), Sq(5, 8)), nullptr, 0, "▲５八金上 "},
        {&backward, BoardMove(backward, Sq(5, 7), Sq(5, 8)), nullptr, 0, "▲５八金引 "},
        {&backward, BoardMove(backward, Sq(4, 9), Sq(5, 8)), nullptr, 0, "▲５八金上 "},
        {&silvers, BoardMove(silvers, Sq(6, 7), Sq(5, 8)), nullptr, 0, "▲５八銀引 "},
        {&silvers, BoardMove(silvers, Sq(6, 9), Sq(5, 8)), nullptr, 0, "▲５八銀左上 "},
        {&silvers, BoardMove(silvers, Sq(4, 9), Sq(5, 8)), nullptr, 0, "▲５八銀右 "},
        {&dragons, BoardMove(dragons, Sq(5, 9), Sq(5, 8)), nullptr, 0, "▲５八龍左 "},
        {&dragons, BoardMove(dragons, Sq(4, 9), Sq(5, 8)), nullptr, 0, "▲５八龍右 "},
        {&goteGolds, BoardMove(goteGolds, Sq(5, 1), Sq(5, 2)), nullptr, 0, "△５二金直 "},
        {&goteGolds, BoardMove(goteGolds, Sq(4, 1), Sq(5, 2)), nullptr, 0, "△５二金左 "},
        {&promoted, BoardMove(promoted, Sq(6, 8), Sq(5, 8)), nullptr, 0, "▲５八成銀寄 "},
        {&promoted, BoardMove(promoted, Sq(5, 9), Sq(5, 8)), &prev, 1, "▲同成銀上  "},
        {&open, BoardMove(open, Sq(8, 8), Sq(2, 2), 1), nullptr, 0, "▲２二角成 "},
        {&open, BoardMove(open, Sq(8, 8), Sq(2, 2), 0), nullptr, 0, "▲２二角 "},  // 不成 is not written
        {&open, DropMove(open, KIND_KAKU, Sq(5, 5)), nullptr, 0, "▲５五角打 "},
        {&open, DropMove(open, KIND_KAKU, Sq(7, 7)), nullptr, 0, "▲７七角打 "},  // the board bishop reaches 7七 too
        {&even, StatusMove(0, SST_RESIGN), nullptr, 1, "▲投了      "},
        {&even, StatusMove(1, SST_SENNICHITE), nullptr, 0, "△千日手 "},
    };
    // Silvers 6七, 6九 and 4九 all reach 5八: 6七 alone moves back (引), 4九 alone stands right (右), but
    // 6九 shares the left with 6七 and needs 左上.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Ki2(c.move, *c.board, c.prev, c.bPad));

    // A previous move that went elsewhere, or a previous result record, does not make 同.
    CSST elsewhere = prevTo76;
    // Moved to 7六, so the previous move no longer ends on 5八.
    elsewhere.m_nAfterPos = static_cast<std::uint8_t>(Sq(7, 6));
    CSST prevResign = StatusMove(1, SST_RESIGN);
    prevResign.m_nAfterPos = static_cast<std::uint8_t>(Sq(5, 8));
    EXPECT_EQ("▲５八金直 ", Ki2(BoardMove(golds, Sq(5, 9), Sq(5, 8)), golds, &elsewhere));
    // A resignation record ending on 5八 still does not make 同; only real moves count.
    EXPECT_EQ("▲５八金直 ", Ki2(BoardMove(golds, Sq(5, 9), Sq(5, 8)), golds, &prevResign));
}

TEST_F(NotationTest, ListTexts)
{
    CBoard even = FromSfen(EVEN);
    CSST storage[8];
    // The list writes into eight caller-owned slots.
    CSSTBase list(storage, 8);
    std::string out = "stale";
    list.GetCSAString(out);
    // An empty list gives an empty text and still overwrites what the string held.
    EXPECT_EQ("", out);

    CBoard b = even;
    const char* usi[] = {"7g7f", "3c3d", "8h2b+", "3a2b"};
    for (const char* text : usi) {
        CSST m;
        ASSERT_EQ(1, m.SetFromUSI(text, b)) << text;
        list.Add(m);
        // Play advances b, so each USI text is read against the position after the previous move.
        Play(b, m);
    }
    // Score, deduct and phase are set on single entries to show which list writers print them.
    list[0].m_nScore = 12;
    list[1].m_nDeductPoint = 16;
    list[1].m_nGenPhase = 2;
    list[1].m_nScore = -3;
    list.GetCSAString(out);
    EXPECT_EQ("+7776FU -3334FU +8822UM -3122GI", out);
    list.GetKI2String(out, even);
    EXPECT_EQ("▲７六歩  △３四歩  ▲２二角成  △同　銀  ", out);
    list.GetMarkText(out);
    EXPECT_EQ("▲歩76-77 △歩34-33 ▲角22-88成 △銀22-31 ", out);
    list.GetPVText(out, 150);
    // The first entry shows only the number passed in, not its own score 12; later entries show
    // deduct, phase and score as < 16,  2,-3>.
    EXPECT_EQ("1:<150>歩76-77   2:< 16,  2,-3>歩34-33   3:<  0,  0,0>角22-88成 4:<  0,  0,0>銀22-31   ", out);
    list.GetText(out, 1);
    // GetText with the score flag numbers each move and appends its score as the log form does.
    EXPECT_EQ("1:歩76-77   ,12 2:歩34-33   ,-3 3:角22-88成 , 0 4:銀22-31   , 0 ", out);
}

TEST_F(NotationTest, CSAReader)
{
    const CBoard even = FromSfen(EVEN);
    CSST m;
    int seconds = -1;
    // The ",T12" suffix gives the seconds spent on the move.
    ASSERT_EQ(1, m.SetFromCSA("+7776FU,T12", even, &seconds));
    EXPECT_EQ(12, seconds);
    EXPECT_EQ(Sq(7, 7), m.m_nSrcPos);
    EXPECT_EQ(Sq(7, 6), m.m_nAfterPos);
    EXPECT_EQ(KIND_FU, m.m_nSrcKind);
    EXPECT_EQ(even.Board[Sq(7, 7)], m.m_nSrcIndex);
    EXPECT_EQ(NO_INDEX, m.m_nGetIndex);
    ASSERT_EQ(1, m.SetFromCSA("+2726FU", even, &seconds));
    // A move text without a T suffix resets seconds to 0.
    EXPECT_EQ(0, seconds);

    // A promoted piece written with its unpromoted code is a plain move.
    const CBoard dragon = FromSfen("k8/9/9/9/9/9/9/7+R1/8K b - 1");
    // HI on a dragon is read as the dragon moving: the source is promoted, and the move is not a
    // promotion.
    ASSERT_EQ(1, m.SetFromCSA("+2822HI", dragon, nullptr));
    EXPECT_EQ(1, m.m_bSrcNari);
    EXPECT_EQ(0, m.m_bAfterNari);
    ASSERT_EQ(1, m.SetFromCSA("+2822RY", dragon, nullptr));
    EXPECT_EQ(0, m.m_bAfterNari);

    struct Word {
        const char* text;
        int status;
    } words[] = {{"%PASS", 1},     {"%TORYO", 2},      {"%CHUDAN", 3}, {"%JISHOGI", 4},
                 {"%SENNICHITE", 5}, {"%TSUMI", 6},     {"%TIME_UP", 7}, {"%ERROR", 8},
                 {"%KACHI", 9},    {"%HIKIWAKE", 10}, {"%ILLEGAL_MOVE", 11}, {"%TORYO,T3", 2}};
    // Second player to move, so every status word is owned by side 1.
    const CBoard gote = FromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2");
    for (const Word& w : words) {
        seconds = -1;
        ASSERT_EQ(1, m.SetFromCSA(w.text, gote, &seconds)) << w.text;
        EXPECT_EQ(w.status, m.m_nStatus) << w.text;
        EXPECT_EQ(1, m.m_nSrcOwner) << "owned by the side to move";
    }

    // Truncated or malformed texts, wrong side, wrong piece kind, blocked or impossible moves,
    // drops with nothing in hand, and lower-case words are all refused.
    const char* refused[] = {
        "",          "%",         "%FOO",       "%toryo",     "+",          "+7776",      "+7776F",
        "+7776XX",   "+7776--",   "+0076FU",    "+0055KA",    "+7776KI",    "-3334FU",    "+7775FU",
        "+1076FU",   "+7707FU",   "+7A76FU",    "*7776FU",    "+7776TO",    "+5554FU",
        "+2819HI",   "+8822UM",
    };
    for (const char* text : refused) {
        // -7 is a marker: a refused text must leave the seconds untouched.
        seconds = -7;
        EXPECT_EQ(0, m.SetFromCSA(text, even, &seconds)) << text;
        EXPECT_EQ(-7, seconds) << text;
    }
}

TEST_F(NotationTest, USIReader)
{
    const CBoard even = FromSfen(EVEN);
    CSST m;
    ASSERT_EQ(1, m.SetFromUSI("7g7f", even));
    EXPECT_EQ(Sq(7, 7), m.m_nSrcPos);
    EXPECT_EQ(Sq(7, 6), m.m_nAfterPos);
    const struct {
        const char* text;
        int status;
    } words[] = {{"resign", SST_RESIGN}, {"win", SST_NYUGYOKU_WIN}, {"draw", SST_DRAW}};
    for (const auto& w : words) {
        ASSERT_EQ(1, m.SetFromUSI(w.text, even)) << w.text;
        EXPECT_EQ(w.status, m.m_nStatus);
        EXPECT_EQ(0, m.m_nSrcOwner);
    }
    // Both sides hold a pawn and file 5 has no pawns, so P*5e is legal.
    const CBoard hand = FromSfen("lnsgkgsnl/1r5b1/pppp1pppp/9/9/9/PPPP1PPPP/1B5R1/LNSGKGSNL b Pp 1");
    ASSERT_EQ(1, m.SetFromUSI("P*5e", hand));
    // A drop takes its piece index from the mover's hand list for that kind.
    EXPECT_EQ(hand.m_nMochigomaList[0][KIND_FU][0], m.m_nSrcIndex);
    EXPECT_EQ(POS_HAND, m.m_nSrcPos);

    const char* refused[] = {
        "",      "7g",    "7g7",   "7g7z",  "0a1b",  "7g7f++", "7g7f+", "7g7fx", "7j7f",  "5e5d",
        "P*5",   "P5e",   "P*5ee", "R*5e",  "P*5g",  "P*0e",   "Resign", "2h2b",
    };
    for (const char* text : refused)
        EXPECT_EQ(0, m.SetFromUSI(text, even)) << text;
    EXPECT_EQ(0, m.SetFromUSI("P*5e", even)) << "no pawn in hand";
    EXPECT_EQ(0, m.SetFromUSI("P*5d", FromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPP1/1B5R1/LNSGKGSNL b P 1")))
        << "a second pawn on file 5";
    EXPECT_EQ(0, m.SetFromUSI("P*5e", FromSfen("lnsgkgsnl/1r5b1/pppp1pppp/9/4p4/9/PPPP1PPPP/1B5R1/LNSGKGSNL b P 1")))
        << "the destination holds a piece";
    // None of the refusals above logs.
    EXPECT_EQ("", TakeLog());

    // An unknown hand letter, a king letter, a lower-case letter or a status word with a trailing
    // space each log the same error line in the error colour.
    for (const char* text : {"K*5e", "X*5e", "p*5e", "resign "}) {
        EXPECT_EQ(0, m.SetFromUSI(text, hand)) << text;
        EXPECT_EQ(0x000080u, FirstColour());
        EXPECT_EQ("持ち駒 不明な駒\r\n", TakeLog()) << text;
    }
}

TEST_F(NotationTest, LogFormReader)
{
    const CBoard even = FromSfen(EVEN);
    CSST m;
    ASSERT_EQ(1, m.SetFromString("パス", even));
    EXPECT_EQ(SST_PASS, m.m_nStatus);
    // The reader stops after the move, so suffixes written by GetString are ignored.
    ASSERT_EQ(1, m.SetFromString("歩76-77   ,--", even)) << "suffixes are ignored";
    EXPECT_EQ(Sq(7, 6), m.m_nAfterPos);

    const char* refused[] = {
        "",        "X",        "歩",      "歩7",       "歩76",     "歩76-",    "歩76-7",  "歩76+77",
        "歩06-07", "歩76-打",  "と76-打", "歩75-77",   "歩76-78",  "歩34-33",  "歩7６-77", "金58-打",
    };
    for (const char* text : refused)
        EXPECT_EQ(0, m.SetFromString(text, even)) << text;
    // All these refusals are silent.
    EXPECT_EQ("", TakeLog()) << "only a name that does not fit the piece is logged";
    EXPECT_EQ(0, m.SetFromString("金76-77  ", even));
    // This log line comes in a different colour from the reader errors above.
    EXPECT_EQ(0x000000u, FirstColour());
    EXPECT_EQ("指し手が不正:金76-77  \r\n", TakeLog());
}

// Every legal move of random positions survives the log form, CSA and USI; KIF always fills 14 columns.
TEST_F(NotationTest, RoundTripsOverEveryLegalMove)
{
    std::mt19937 rng(20261212);
    CSST storage[SST_LIST_MAX];
    CSSTBase list(storage, SST_LIST_MAX);
    int nChecked = 0;
    for (int n = 0; n < 200; n++) {
        CBoard b;
        std::memset(static_cast<void*>(&b), 0, sizeof b);
        // Positions the generator gives up on, those where IsOute holds for the side to move, and
        // those where that side has no king are skipped.
        if (!MakeRandomPosition(b, rng) || b.IsOute(b.m_nSide) || b.m_nOuIndex[b.m_nSide] == NO_INDEX)
            continue;
        list.GenAll(b, b.m_nSide, 0, 0);
        for (int i = 0; i < list.m_nSize; i++) {
            CSST move = list[i];
            // GenAll may produce illegal moves; only those IsValid accepts are checked.
            if (!move.IsValid(b))
                continue;
            nChecked++;
            // The reread move must match the generated one in every field that names the piece,
            // squares, capture and promotion.
            auto same = [&](const CSST& r, const std::string& text) {
                EXPECT_EQ(move.m_nSrcIndex, r.m_nSrcIndex) << text;
                EXPECT_EQ(move.m_nSrcKind, r.m_nSrcKind) << text;
                EXPECT_EQ(move.m_nSrcOwner, r.m_nSrcOwner) << text;
                EXPECT_EQ(move.m_nSrcPos, r.m_nSrcPos) << text;
                EXPECT_EQ(move.m_nAfterPos, r.m_nAfterPos) << text;
                EXPECT_EQ(move.m_nGetIndex, r.m_nGetIndex) << text;
                EXPECT_EQ(move.m_nGetKind, r.m_nGetKind) << text;
                EXPECT_EQ(move.m_bSrcNari, r.m_bSrcNari) << text;
                EXPECT_EQ(move.m_bAfterNari, r.m_bAfterNari) << text;
                EXPECT_EQ(move.m_bGetNari, r.m_bGetNari) << text;
                EXPECT_EQ(SST_MOVE, r.m_nStatus) << text;
            };
            CSST r;
            int seconds = -1;
            const std::string csa = Csa(move);
            // On failure the SFEN is printed so the position can be rebuilt.
            ASSERT_EQ(1, r.SetFromCSA(csa, b, &seconds)) << csa << "\n" << b.GetSFENString(1);
            same(r, csa);
            const std::string usi = Usi(move);
            ASSERT_EQ(1, r.SetFromUSI(usi, b)) << usi << "\n" << b.GetSFENString(1);
            same(r, usi);
            // The log form is written with all suffixes on, which the reader must ignore.
            const std::string text = Text(move, 1, 1, 1);
            ASSERT_EQ(1, r.SetFromString(text, b)) << text << "\n" << b.GetSFENString(1);
            same(r, text);
            EXPECT_EQ(14, DisplayWidth(Kif(move))) << Kif(move);
            const std::string ki2 = Ki2(move, b, nullptr, 1);
            // The padded KI2 text may grow past 12 columns when relative words or 同 are added.
            EXPECT_LE(12, DisplayWidth(ki2)) << ki2;
            // rfind from position 0 returns 0 only when the text starts with the mover's mark.
            EXPECT_EQ(0, ki2.rfind(move.m_nSrcOwner == 0 ? "▲" : "△", 0)) << ki2;
        }
    }
    // Over 5000 checked moves keeps skipped positions from hollowing the test.
    EXPECT_GT(nChecked, 5000);
    EXPECT_EQ("", TakeLog());
}

}  // namespace
