// tavrine-cli run as a user runs it: a refused position or number is reported on standard error with its
// reason and a non-zero exit, eval, perft and book play the moves of a position text, and a mate search
// says whether it found a mate; the record-folder tools write their files under a root.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "cli_run.h"
#include "../tools/book_test_util.h"
#include "../tools/record_fixture.h"
#include "platform/codepage.h"

namespace {

const char* const kSfenAfter7g7f = "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2";

int CountOf(const std::string& text, const std::string& word)
{
    int n = 0;
    for (std::size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + word.size()))
        n++;
    return n;
}

}  // namespace

TEST(CliCommands, RefusedInputIsReportedWithItsReason)
{
    struct Case {
        std::vector<std::string> args;
        const char* szError;  // on standard error
    } const cases[] = {
        {{"perft", "1", "startposXYZ"}, "perft: refused position 'startposXYZ'"},
        {{"book", "startposXYZ"}, "book: refused position 'startposXYZ'"},
        {{"perft", "1", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL", "x", "-", "1"},
         "手番の指定が不正"},
        {{"think", "position sfen 4k4/9/9/9/9/9/9/9/9/4K4 b - 1"}, "think: refused position"},
        {{"eval", "position startpos moves 7g7f 7g7f"}, "eval: move 2 '7g7f' is not legal here"},
        {{"book", "startpos", "12"}, "INDEX must be a whole number from 0 to 11"},
        {{"think", "--level", "5abc", "position startpos"}, "--level must be a whole number from 1 to 47 (not '5abc')"},
        {{"think", "--seconds", "1e308", "position startpos"}, "--seconds must be a decimal number"},
        {{"think", "--threads", "abc", "position startpos"}, "--threads must be a whole number"},
        {{"movebench", "200000000"}, "POSITIONS must be a whole number from 1 to"},
        {{"evalbench", "1", "1", "99"}, "LEVEL must be a whole number from 12 to 47"},
        {{"selfplay", "--games", "0"}, "--games must be a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const CRun run = RunCli(c.args);
        EXPECT_EQ(run.nExit, 2);
        EXPECT_NE(run.err.find(c.szError), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(CliCommands, PositionMovesArePlayed)
{
    // perft 1 after two moves: the bishop's diagonal is open.
    const CRun perft = RunCli({"perft", "1", "position startpos moves 7g7f 3c3d"});
    EXPECT_EQ(perft.nExit, 0);
    EXPECT_NE(perft.out.find("total: 39\n"), std::string::npos) << perft.out;
    // eval and book of a position with moves are those of the position the moves reach.
    for (const char* szCommand : {"eval", "book"}) {
        SCOPED_TRACE(szCommand);
        const CRun played = RunCli({szCommand, "position startpos moves 7g7f"});
        const CRun given = RunCli({szCommand, kSfenAfter7g7f});
        EXPECT_EQ(played.nExit, given.nExit);
        EXPECT_EQ(played.out, given.out);
        EXPECT_NE(played.out, RunCli({szCommand, "startpos"}).out);
    }
}

// "no mate" only for a proven result. The searches are given time beyond any need (600 s): they end when
// the result is proved, within their iteration limit, whatever the load of the machine. Level 1 allows two
// iterations, too few to prove anything about the last positions: undecided, however fast the machine.
TEST(CliCommands, MateSearchSaysWhetherItFoundAMate)
{
    struct Case {
        const char* szKind;
        const char* szLevel;  // nullptr: the 600 seconds
        const char* szPosition;
        const char* szOut;  // the start of the output
    } const cases[] = {
        {"tsume", nullptr, "position sfen 4k4/9/4P4/9/9/9/9/9/9 b G 1", "mate found 1\nbestmove G*5b\npv G*5b\n"},
        {"tsume", nullptr, "position sfen 4k4/9/9/9/9/9/9/9/4K4 b G 1", "no mate\nnodes/s"},
        // The king missing: nothing to mate, however much is in hand.
        {"tsume", nullptr, "position sfen 9/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1", "no mate\nnodes/s"},
        // The defence: mated after its longest defence, mated already, or escaping.
        {"tsume_uke", nullptr, "position sfen 8k/9/7PP/9/9/9/9/9/9 w GR 1", "mate found 2\nbestmove 1a2a\npv 1a2a G*2b\n"},
        {"tsume_uke", nullptr, "position sfen 8k/8G/8P/9/9/9/9/9/9 w G 1", "mate found 0\nnodes/s"},
        {"tsume_uke", nullptr, "position sfen 4k4/9/4P4/9/9/9/9/9/4K4 w G 1", "no mate\nbestmove 5a4a\n"},
        {"tsume_uke", nullptr, "position sfen 4k4/4P4/9/9/9/9/9/9/9 w G 1", "no mate\nbestmove 5a5b\n"},
        // Undecided: neither the attack's nor the defence's answer is "no mate", and no move is given.
        {"tsume", "1", "position sfen 3gkg3/9/4P4/9/9/9/9/9/9 b GS 1", "mate unknown\nnodes/s"},
        {"tsume_uke", "1", "position sfen 4k4/9/4P4/9/9/9/9/9/4K4 w G 1", "mate unknown\nnodes/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.szKind) + " " + c.szPosition);
        const CRun run = c.szLevel ? RunCli({"think", "--kind", c.szKind, "--level", c.szLevel, c.szPosition})
                                   : RunCli({"think", "--kind", c.szKind, "--seconds", "600", c.szPosition});
        EXPECT_EQ(run.nExit, 0);
        EXPECT_EQ(run.out.rfind(c.szOut, 0), 0u) << run.out;
    }
}

// A bare start position, with or without moves, is the position the "position" text gives.
TEST(CliCommands, ThinkTakesABarePosition)
{
    for (const char* szPosition : {"startpos", "startpos moves 7g7f", kSfenAfter7g7f + 5}) {
        SCOPED_TRACE(szPosition);
        const CRun run = RunCli({"think", "--level", "1", szPosition});
        EXPECT_EQ(run.nExit, 0) << run.err;
        EXPECT_EQ(run.out.rfind("bestmove ", 0), 0u) << run.out;
    }
}

TEST(CliCommands, BookRegisterWritesTheBooksOfARoot)
{
    CTempDir root;
    std::filesystem::create_directories(root.Path("BOOK00_1"));
    root.Write("BOOK00_1/line.kif", "手合割：平手\n手数----指手---------消費時間--\n   1 ２六歩(27)\n   2 ８四歩(83)\n");
    const std::string folder = root.Path("").substr(0, root.Path("").size() - 1);
    const CRun run = RunCli({"book-register", folder});
    EXPECT_EQ(run.nExit, 0) << run.err;
    EXPECT_NE(run.out.find("定跡の登録 定跡:00 [平手]\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("    1/  1 " + folder + "/BOOK00_1/line.kif\n [不明] "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("registered 1 files, 0 failed"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(root.Path("Data/Book00_.dat")));
    EXPECT_TRUE(std::filesystem::exists(root.Path("Data/Book11_.dat")));

    // Nothing to register: the books are written as loaded, which is no failure.
    std::filesystem::remove(root.Path("BOOK00_1/line.kif"));
    const CRun empty = RunCli({"book-register", folder});
    EXPECT_EQ(empty.nExit, 0);
    EXPECT_NE(empty.err.find("nothing was registered"), std::string::npos) << empty.err;

    // A book file that cannot be written is a failure with its reason, never "saved".
    std::filesystem::remove(root.Path("Data/Book00_.dat"));
    std::filesystem::create_directory(root.Path("Data/Book00_.dat"));
    const CRun blocked = RunCli({"book-register", folder});
    EXPECT_EQ(blocked.nExit, 1);
    EXPECT_NE(blocked.err.find("not saved: " + root.Path("Data/Book00_.dat") + ": not a regular file"),
              std::string::npos)
        << blocked.err;
    EXPECT_TRUE(std::filesystem::is_directory(root.Path("Data/Book00_.dat")));

    // A folder skipped for lack of book space is a failure: the size that would hold it, and exactly
    // which book files were written.
    std::filesystem::remove(root.Path("Data/Book00_.dat"));
    std::filesystem::remove(root.Path("Data/Book03_.dat"));
    std::filesystem::create_directories(root.Path("BOOK03_1"));
    for (int i = 0; i < 12; i++)
        root.Write("BOOK03_1/line" + std::to_string(i) + ".kif", "");
    const CRun skipped = RunCli({"book-register", folder});
    EXPECT_EQ(skipped.nExit, 1);
    EXPECT_NE(skipped.err.find("定跡03の空き47KBに対し12件で59KB以上必要です"), std::string::npos) << skipped.err;
    EXPECT_NE(skipped.err.find("skipped for lack of book space: " + folder + "/BOOK03_1\n"), std::string::npos)
        << skipped.err;
    EXPECT_NE(skipped.err.find("written: " + folder + "/Data/Book00_.dat, " + folder + "/Data/Book01_.dat, " +
                               folder + "/Data/Book02_.dat, " + folder + "/Data/Book04_.dat"),
              std::string::npos)
        << skipped.err;
    EXPECT_NE(skipped.err.find("not written, as an earlier run left them: " + folder + "/Data/Book03_.dat\n"),
              std::string::npos)
        << skipped.err;
    EXPECT_EQ(skipped.err.find("saved as loaded"), std::string::npos) << skipped.err;
    EXPECT_FALSE(std::filesystem::exists(root.Path("Data/Book03_.dat")));
}

// The mate problems of a root: a won game ending in a mate in one gives its problem; a root without a
// KIF folder fails, games that give none write the empty files.
TEST(CliCommands, TsumeWritesTheProblemsOfARoot)
{
    InitHashKeyTable();
    CTempDir root;
    const std::string folder = root.Path("").substr(0, root.Path("").size() - 1);
    EXPECT_EQ(RunCli({"tsume", folder}).nExit, 1);

    const char* const szMate = "4k4/9/4P4/9/9/9/9/9/4K4 b G2r2b3g4s4n4l17p 1";
    std::filesystem::create_directories(root.Path("KIF"));
    root.Write("KIF/lost.kif", Cp932(KifText(MakeRecord(QuietMoves(22)).m_Record)));
    const CRun none = RunCli({"tsume", folder});
    EXPECT_EQ(none.nExit, 0);
    EXPECT_NE(none.err.find("no mate problem"), std::string::npos) << none.err;
    EXPECT_EQ(root.Read("Data/tsume_1.txt"), "");

    root.Write("KIF/mate.kif", Cp932(KifText(MakeRecord({"G*5b"}, TEAI_HIRATE, szMate).m_Record)));
    const CRun run = RunCli({"tsume", folder});
    EXPECT_EQ(run.nExit, 0) << run.err;
    EXPECT_EQ(root.Read("Data/tsume_1.txt"), std::string("sfen ") + szMate + "\r\n");
    EXPECT_NE(run.out.find("1手詰み idx:0 登録数:1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("[1/1] 1手詰み\n"), std::string::npos) << run.err;
}

// The start-position list of a root: ROOT/MBL_KIF read, ROOT/EvenBoard2.txt written, the seed taken.
TEST(CliCommands, EvenBoardListsThePositionsAfterMove14)
{
    InitHashKeyTable();
    CTempDir root;
    const std::string folder = root.Path("").substr(0, root.Path("").size() - 1);
    EXPECT_EQ(RunCli({"evenboard", folder}).nExit, 1);
    std::filesystem::create_directories(root.Path("MBL_KIF"));
    EXPECT_EQ(RunCli({"evenboard", folder}).nExit, 0);  // the header only
    EXPECT_EQ(root.Read("EvenBoard2.txt"), Cp932("# 対局用初期盤面リスト\r\n\r\n"));

    root.Write("MBL_KIF/a.kif", Cp932(KifText(MakeRecord(QuietMoves(20)).m_Record)));
    const CRun run = RunCli({"evenboard", folder, "--seed", "5"});
    EXPECT_EQ(run.nExit, 0) << run.err;
    EXPECT_NE(run.out.find("棋譜ファイルの読み込み終了 ファイル数:1\n"), std::string::npos) << run.out;
    std::string list;
    EXPECT_TRUE(Cp932ToUtf8(root.Read("EvenBoard2.txt"), list));
    EXPECT_EQ(list.rfind("# 対局用初期盤面リスト\r\n\r\n# NO.1\r\n<BOARD>\r\n", 0), 0u) << list;
    EXPECT_NE(list.find("手数＝14 まで\r\n</BOARD>\r\n\r\n"), std::string::npos) << list;
    EXPECT_EQ(RunCli({"evenboard", folder, "--seed", "x"}).nExit, 2);

    // A FIFO in the list's place: one story on both outputs, nothing written.
    std::filesystem::remove(root.Path("EvenBoard2.txt"));
    ASSERT_EQ(mkfifo(root.Path("EvenBoard2.txt").c_str(), 0644), 0);
    const CRun fifo = RunCli({"evenboard", folder});
    EXPECT_EQ(fifo.nExit, 1);
    EXPECT_EQ(fifo.out.find("written to"), std::string::npos) << fifo.out;
    EXPECT_NE(fifo.out.find("0 entries read; nothing written\n"), std::string::npos) << fifo.out;
    EXPECT_NE(fifo.err.find(root.Path("EvenBoard2.txt") + " was not changed: "), std::string::npos) << fifo.err;
    EXPECT_TRUE(std::filesystem::is_fifo(root.Path("EvenBoard2.txt")));
}

// measure --all checks every pattern and result file before it searches: a later file that is missing
// ends the run with nothing written, and says so.
TEST(CliCommands, MeasureAllWritesNothingWhenALaterFileIsMissing)
{
    InitHashKeyTable();
    CTempDir root;
    const std::string folder = root.Path("").substr(0, root.Path("").size() - 1);
    CBoard board{};
    board.InitHirate();
    const std::string pattern = "<NO>1\n<BEST>歩76-77\n<BOARD>\n" + board.GetBODString(0, 0) + "</BOARD>\n";
    for (int i = 0; i < 12; i++) {  // Analysis12 missing
        char name[32];
        std::snprintf(name, sizeof(name), "Analysis%02d_pat.txt", i);
        root.Write(name, pattern);
    }
    const CRun run = RunCli({"measure", "--all", folder, "--level", "1"});
    EXPECT_EQ(run.nExit, 1);
    EXPECT_NE(run.err.find(folder + "/Analysis12_pat.txt"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("measure: nothing was written\n"), std::string::npos) << run.err;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_TRUE(entry.path().filename().string().ends_with("_pat.txt")) << entry.path();
}

TEST(CliCommands, BookEvalEvaluatesTheGameMovesOfBook00)
{
    InitHashKeyTable();
    CTempDir root;
    const std::string folder = root.Path("").substr(0, root.Path("").size() - 1);
    // A missing folder, then a folder without its book.
    for (const std::string& where : {folder + "/none", folder}) {
        const CRun run = RunCli({"book-eval", where, "--level", "1"});
        EXPECT_EQ(run.nExit, 1) << where;
        EXPECT_NE(run.err.find(where == folder ? "no such book" : "no such folder"), std::string::npos) << run.err;
    }

    // 7六歩 from games, 3四歩 a preferred line below it: only the first wants an evaluation.
    {
        CBook book;
        ASSERT_TRUE(StartEvenBook(book));
        ASSERT_NE(AddBookMove(book, "", "7g7f", 2), nullptr);
        ASSERT_NE(AddBookMove(book, "7g7f", "3c3d", 1), nullptr);
        std::filesystem::create_directories(root.Path("Data"));
        ASSERT_TRUE(book.Save(root.Path("Data/Book00.dat")));
    }
    const CRun run = RunCli({"book-eval", folder, "--level", "1"});
    EXPECT_EQ(run.nExit, 0) << run.err;
    EXPECT_NE(run.err.find("[1/1] 定跡評価値:"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("evaluated 1 of 1 book moves\nsaved " + folder + "/Data/Book00.dat\n"), std::string::npos)
        << run.out;
    CBook saved;
    saved.Reset(0);
    ASSERT_TRUE(saved.Load(root.Path("Data/Book00.dat")));
    const CBookMove* pFirst = saved.m_pRoot->GetMove(0);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_NE(pFirst->m_nEvalScore, CBookMove::NOT_EVALUATED);
    EXPECT_EQ(pFirst->m_pChild->GetMove(0)->m_nEvalScore, CBookMove::NOT_EVALUATED);

    // Nothing is left: the book is not written again.
    const CRun again = RunCli({"book-eval", folder, "--level", "1"});
    EXPECT_EQ(again.nExit, 0) << again.err;
    EXPECT_EQ(again.out, "evaluated 0 of 0 book moves\n");
}

TEST(CliCommands, AnalyzeWritesTheAnalysedRecordAndRefusesWhatItCannotRead)
{
    CTempDir dir;
    std::ifstream in(std::string(TAVRINE_FIXTURES) + "/kif_short_resign_cp932.kif", std::ios::binary);
    const std::string input = dir.Write("game.kif", std::string(std::istreambuf_iterator<char>(in), {}));
    const CRun run = RunCli({"analyze", input, "--level", "1"});
    EXPECT_EQ(run.nExit, 0) << run.err;
    EXPECT_NE(run.err.find("[0/5] "), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("5 moves analysed"), std::string::npos) << run.out;
    // Beside the input, CP932 with CR LF: the person's comment kept, the analysis lines, the header on the
    // last real move, before the resignation.
    const std::string bytes = dir.Read("game_analyzed.kif");
    std::string text;
    ASSERT_TRUE(Cp932ToUtf8(bytes, text));
    EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1);
    EXPECT_NE(text.find("*一手目の感想\r\n"), std::string::npos) << text;
    EXPECT_EQ(CountOf(text, "*#指し手["), 5) << text;
    const std::size_t header = text.find("*#棋譜解析 Tavrine v.3.9.0(Win) Lv.1 ");
    ASSERT_NE(header, std::string::npos) << text;
    EXPECT_LT(text.find("   5 ７六歩(77)"), header);
    EXPECT_GT(text.find("   6 投了"), header);

    // Analysed again (to --out): one set of lines, one header.
    const CRun again = RunCli({"analyze", dir.Path("game_analyzed.kif"), "--level", "1", "--out", dir.Path("again.kif")});
    EXPECT_EQ(again.nExit, 0) << again.err;
    std::string second;
    ASSERT_TRUE(Cp932ToUtf8(dir.Read("again.kif"), second));
    EXPECT_EQ(CountOf(second, "*#指し手["), 5);
    EXPECT_EQ(CountOf(second, "#棋譜解析 "), 1);
    EXPECT_EQ(CountOf(second, "*一手目の感想\r\n"), 1);

    // A record read up to a bad third move line: the two moves before it analysed and written, the cut
    // told on standard error, and the exit status 3, as record gives for the same file.
    const std::string cut =
        dir.Write("cut.kif", Cp932("手合割：平手\r\n手数----指手---------消費時間--\r\n   1 １六歩(17)\r\n"
                                   "   2 ９四歩(93)\r\n   3 ２二角成(99)\r\n   4 同　銀(31)\r\n"));
    const CRun partial = RunCli({"analyze", cut, "--level", "1"});
    EXPECT_EQ(partial.nExit, 3) << partial.err;
    EXPECT_EQ(RunCli({"record", cut}).nExit, 3);
    EXPECT_NE(partial.out.find("2 moves analysed"), std::string::npos) << partial.out;
    EXPECT_NE(partial.err.find("analyze: 読めない行があったので、その手前までを読み込みました。\n5行目"), std::string::npos)
        << partial.err;
    EXPECT_NE(partial.err.find(dir.Path("cut_analyzed.kif") + " holds the record as it was read"),
              std::string::npos)
        << partial.err;
    std::string cutText;
    ASSERT_TRUE(Cp932ToUtf8(dir.Read("cut_analyzed.kif"), cutText));
    EXPECT_EQ(CountOf(cutText, "*#指し手["), 2) << cutText;
    EXPECT_EQ(cutText.find("同　銀"), std::string::npos) << cutText;

    // The output's name chooses its encoding: a UTF-8 record written as .kif is CP932, unless it holds a
    // character CP932 cannot hold.
    std::string utf8Record;
    ASSERT_TRUE(Cp932ToUtf8(dir.Read("game.kif"), utf8Record));
    const std::string kifu = dir.Write("game.kifu", utf8Record);
    const CRun toKif = RunCli({"analyze", kifu, "--level", "1", "--out", dir.Path("from_kifu.kif")});
    EXPECT_EQ(toKif.nExit, 0) << toKif.err;
    std::string fromKifu;
    EXPECT_TRUE(Cp932ToUtf8(dir.Read("from_kifu.kif"), fromKifu));
    EXPECT_NE(fromKifu.find("*一手目の感想\r\n"), std::string::npos) << fromKifu;
    EXPECT_EQ(CountOf(fromKifu, "*#指し手["), 5);
    std::string wideRecord = utf8Record;
    wideRecord.replace(wideRecord.find("先手の人"), std::string("先手の人").size(), "先手の人🀄");
    const std::string wide = dir.Write("wide.kifu", wideRecord);
    const CRun refusedWide = RunCli({"analyze", wide, "--level", "1", "--out", dir.Path("wide.kif")});
    EXPECT_EQ(refusedWide.nExit, 1);
    EXPECT_NE(refusedWide.err.find("の文字「🀄」はShift_JIS(CP932)で保存できません"), std::string::npos) << refusedWide.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("wide.kif")));

    // A record read without a move to analyse is said to be so, not to be missing; nothing is written.
    const std::string kifHead = "手合割：平手\r\n手数----指手---------消費時間--\r\n";
    for (const std::string& moveless : {dir.Write("none.kif", Cp932(kifHead)), dir.Write("none.csa", "V2.2\r\nPI\r\n+\r\n"),
                                        dir.Write("resigned.kif", Cp932(kifHead + "   1 投了\r\n"))}) {
        const CRun none = RunCli({"analyze", moveless, "--level", "1", "--out", dir.Path("none_out.kif")});
        EXPECT_EQ(none.nExit, 1) << moveless;
        EXPECT_EQ(none.err, "analyze: " + moveless + ": 棋譜に指し手がありません\n");
        EXPECT_FALSE(std::filesystem::exists(dir.Path("none_out.kif"))) << moveless;
    }

    dir.Write("bad.kif", "garbage\r\n");
    const struct {
        std::string path;
        const char* szError;
    } refused[] = {{dir.Path("missing.kif"), ": no such file"},
                   {dir.Path("bad.kif"), "1行目: "},  // the reader's reason, with the line
                   {dir.Path("bad.txt"), "not a record file name"}};
    dir.Write("bad.txt", "garbage\r\n");
    for (const auto& r : refused) {
        const CRun bad = RunCli({"analyze", r.path});
        EXPECT_EQ(bad.nExit, 1);
        EXPECT_NE(bad.err.find(r.szError), std::string::npos) << bad.err;
    }
}

// The move-ordering report never replaces a record it reads: refused, the record and its folder as they were.
TEST(CliCommands, MoveOrderRefusesAReportOverARecord)
{
    CTempDir dir;
    std::ifstream in(std::string(TAVRINE_FIXTURES) + "/kif_short_resign_cp932.kif", std::ios::binary);
    const std::string record(std::istreambuf_iterator<char>(in), {});
    std::filesystem::create_directories(dir.Path("root/SSTAnalysis"));
    dir.Write("root/SSTAnalysis/game.kif", record);
    const CRun run = RunCli({"move-order", dir.Path("root"), "--report", dir.Path("root/SSTAnalysis/game.kif")});
    EXPECT_EQ(run.nExit, 1);
    EXPECT_NE(run.err.find("is the record " + dir.Path("root/SSTAnalysis/game.kif") + ", which the analysis reads"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(dir.Read("root/SSTAnalysis/game.kif"), record);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("root/SSTAnalysis/game00.kif")));
}

// A record file that cannot be opened: the message gives the system's reason (the window shows the same
// message in its box).
TEST(CliCommands, ARecordThatCannotBeOpenedSaysWhy)
{
    CTempDir dir;
    std::filesystem::create_directory(dir.Path("folder.kif"));
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {{dir.Path("missing.kif"), std::strerror(ENOENT)}, {dir.Path("folder.kif"), "not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const CRun run = RunCli({"record", c.path});
        EXPECT_EQ(run.nExit, 1);
        EXPECT_NE(run.err.find(c.path + "が開けません。\n" + c.path + ": " + c.reason), std::string::npos) << run.err;
    }
}

namespace {

// A small file system of its own mounted on a folder, gone with the object: only where this process may
// mount (as root, usually); Mounted() says whether it is there.
class CSmallMount {
public:
    CSmallMount(const std::string& folder, unsigned long nFlags, const char* szOptions) : m_strFolder(folder)
    {
        std::filesystem::create_directories(folder);
        m_bMounted = geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", nFlags, szOptions) == 0;
    }
    ~CSmallMount()
    {
        if (m_bMounted)
            umount2(m_strFolder.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_bMounted; }

private:
    std::string m_strFolder;
    bool m_bMounted = false;
};

// Fills the file system of a folder to the last byte.
void FillUp(const std::string& folder)
{
    const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
}

std::string KindOf(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "nothing";
    return S_ISREG(st.st_mode) ? "file" : S_ISDIR(st.st_mode) ? "folder" : S_ISFIFO(st.st_mode) ? "fifo" : S_ISLNK(st.st_mode) ? "link" : "other";
}

// The names in a folder that a write left behind half done.
std::vector<std::string> TemporaryFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

// Where a tool writes its output: a regular file is replaced whole; a folder, a FIFO or a link to one,
// an unwritable folder or a full file system is refused with a non-zero exit, and what stood there before
// stands there after (an earlier report is not rotated away). For the move-ordering report and the
// analysed record.
TEST(CliCommands, ToolOutputPathsAreReplacedOnlyWhenTheWriteCanSucceed)
{
    InitHashKeyTable();
    CTempDir dir;
    std::ifstream in(std::string(TAVRINE_FIXTURES) + "/kif_short_resign_cp932.kif", std::ios::binary);
    const std::string record(std::istreambuf_iterator<char>(in), {});
    std::filesystem::create_directories(dir.Path("root/SSTAnalysis"));
    dir.Write("root/SSTAnalysis/game.kif", record);
    const std::string input = dir.Write("game.kif", record);

    struct Tool {
        const char* szName;
        std::function<std::vector<std::string>(const std::string& out)> fnArgs;
        const char* szWritten;  // the start of what a successful run writes (CP932 decoded)
    } const tools[] = {
        {"move-order", [&](const std::string& out) { return std::vector<std::string>{"move-order", dir.Path("root"), "--report", out}; },
         ""},
        {"analyze", [&](const std::string& out) { return std::vector<std::string>{"analyze", input, "--level", "1", "--out", out}; },
         "#"},
    };
    enum { REGULAR, FOLDER, FIFO, LINK_TO_FIFO, UNWRITABLE, FULL };
    for (const Tool& tool : tools) {
        for (const int nCase : {REGULAR, FOLDER, FIFO, LINK_TO_FIFO, UNWRITABLE, FULL}) {
            SCOPED_TRACE(std::string(tool.szName) + " case " + std::to_string(nCase));
            const std::string place = dir.Path("place" + std::to_string(nCase) + tool.szName);
            std::filesystem::create_directories(place);
            std::string out = place + "/out.kif";
            std::string prefix;
            std::unique_ptr<CSmallMount> pMount;
            std::string expectedKind = "file";
            switch (nCase) {
            case REGULAR:
                dir.Write(out.substr(dir.Path("").size()), "earlier\r\n");
                break;
            case FOLDER:
                std::filesystem::create_directory(out);
                expectedKind = "folder";
                break;
            case FIFO:
                ASSERT_EQ(mkfifo(out.c_str(), 0644), 0);
                expectedKind = "fifo";
                break;
            case LINK_TO_FIFO:
                ASSERT_EQ(mkfifo((place + "/pipe").c_str(), 0644), 0);
                std::filesystem::create_symlink(place + "/pipe", out);
                expectedKind = "link";
                break;
            case UNWRITABLE:
                dir.Write(out.substr(dir.Path("").size()), "earlier\r\n");
                if (geteuid() == 0) {
                    pMount = std::make_unique<CSmallMount>(place + "/ro", MS_RDONLY, "size=64k");
                    if (!pMount->Mounted())
                        continue;  // neither permissions nor a mount can make a folder root cannot write
                    out = place + "/ro/out.kif";
                    expectedKind = "nothing";
                } else {
                    std::filesystem::permissions(place, std::filesystem::perms::owner_write,
                                                 std::filesystem::perm_options::remove);
                }
                break;
            case FULL:
                pMount = std::make_unique<CSmallMount>(place + "/small", 0, "size=256k");
                if (pMount->Mounted()) {
                    out = place + "/small/out.kif";
                    std::ofstream(out) << "earlier\r\n";
                    FillUp(place + "/small");
                } else {
                    // Without a file system of its own, a file-size limit makes the writes fail the same way.
                    dir.Write(out.substr(dir.Path("").size()), "earlier\r\n");
                    prefix = "trap '' XFSZ; ulimit -f 1; ";
                }
                break;
            }
            const CRun run = RunCli(tool.fnArgs(out), prefix);
            if (nCase == UNWRITABLE && geteuid() != 0)
                std::filesystem::permissions(place, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
            EXPECT_EQ(run.nExit, nCase == REGULAR ? 0 : 1) << run.err;
            if (nCase != REGULAR && nCase != FULL)
                EXPECT_NE(run.err.find(nCase == UNWRITABLE ? std::strerror(geteuid() == 0 ? EROFS : EACCES)
                                                           : "not a regular file"),
                          std::string::npos)
                    << run.err;
            EXPECT_EQ(KindOf(out), expectedKind);
            if (expectedKind == "file") {
                std::ifstream file(out, std::ios::binary);
                const std::string bytes(std::istreambuf_iterator<char>(file), {});
                if (nCase == REGULAR) {
                    std::string text;
                    ASSERT_TRUE(Cp932ToUtf8(bytes, text));
                    EXPECT_NE(text, "earlier\r\n");
                    EXPECT_EQ(text.rfind(tool.szWritten, 0), 0u) << text.substr(0, 200);
                } else {
                    EXPECT_EQ(bytes, "earlier\r\n");
                }
            }
            // The report of an earlier run moves aside only for a new one.
            const std::string old = place + "/out00.kif";
            EXPECT_EQ(KindOf(old), std::string(tool.szName) == "move-order" && nCase == REGULAR ? "file" : "nothing");
            EXPECT_EQ(TemporaryFiles(std::filesystem::path(out).parent_path().string()), std::vector<std::string>{});
            if (nCase == FOLDER)
                EXPECT_TRUE(std::filesystem::is_empty(out));
        }
    }
}

