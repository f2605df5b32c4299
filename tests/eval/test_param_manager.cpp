#include "eval/param_manager.h"

#include "log_capture.h"
#include "shared/utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using PM = CShogiParamManager;

constexpr std::size_t P0_FILE_BYTES = 39478;
constexpr std::size_t PC_FILE_BYTES = 10904860;

std::unique_ptr<PM> MakeEmpty()
{
    return std::make_unique<PM>(PM::NoLoad{});
}

// A value for every word that differs from its neighbours and takes both signs.
void FillPattern(std::int16_t* pSet, int nWords)
{
    for (int w = 1; w < nWords; w++)
        pSet[w] = static_cast<std::int16_t>(static_cast<std::uint32_t>(w) * 40503u >> 3);
}

// The bytes this process has read from files so far (rchar of /proc/self/io); -1 when that is not known.
long long BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long nValue = -1;
    while (io >> key >> nValue) {
        if (key == "rchar:")
            return nValue;
    }
    return -1;
}

bool AllZero(const std::int16_t* pSet, int nWords)
{
    return std::all_of(pSet, pSet + nWords, [](std::int16_t v) { return v == 0; });
}

}  // namespace

// Every block starts at the word the layout documents: one value written at a documented word index
// lands at byte 2 * (index - 1) of the saved file, as its little-endian 16 bits, and nowhere else.
TEST(ParamManager, WordIndexesLandAtTheirFileOffsets)
{
    struct Case {
        bool bPC;
        int nWord;          // from the layout, by constant and shape
        int nDocumented;    // the documented word index
        std::size_t nOffset;
    };
    const Case cases[] = {
        {false, PM::KOMA_KOKAN_K, 1, 0},
        {false, PM::KEIMA_NOT_MOVABLE, 45, 88},
        {false, PM::MOCHIGOMA_VAL + 7 * 18 + 17, 189, 376},  // 歩, 18 in hand
        {false, PM::MOCHIGOMA_FU_COUNT, 190, 378},
        {false, PM::GROUP_OU_POS + (5 * 9 + 8) * 9 + 8, 733, 1464},
        {false, PM::OU_KIKI_SUM_ENEMY + 31 * 32 + 31, 3879, 7756},
        {false, PM::NYUUGYOKU_Y_SCORE, 4015, 8028},
        {false, PM::KAKU_HEAD_DEFENCE, 4168, 8334},
        {false, PM::KAKU_BACK_KOMA + (4 * 2 + 1) * 2 + 1, 19739, 39476},
        {true, PM::KOMA_VAL + 7 * 2 + 1, 16, 30},  // promoted pawn
        {true, PM::KP_REL_OWN + (((12 * 9 + 8) * 17 + 16) * 2 + 1) * 2 + 1, 7972, 15942},
        {true, PM::KP_REL_ENEMY, 7973, 15944},
        {true, PM::KK_ABS + 80 * 81 + 80, 208987, 417972},
        {true, PM::KM, 208988, 417974},
        {true, PM::KKP_ABS + 4782968, 4997626, 9995250},
        {true, PM::KKiki, 5324219, 10648436},
        {true, PM::OU_KIKI_PATTERN + 255, 5429869, 10859736},
        {true, PM::KOMA_POS, 5430950, 10861898},
        {true, PM::FU_DROP_FILE + 9 + 8, 5452430, 10904858},
    };
    CTempDir dir;
    auto pm = MakeEmpty();
    const int nCases = static_cast<int>(std::size(cases));
    auto valueOf = [](int i) {
        const int magnitude = 0x1101 + i * 0x0102;  // both bytes non-zero
        return static_cast<std::int16_t>(i % 2 ? -magnitude : magnitude);
    };
    for (int i = 0; i < nCases; i++) {
        EXPECT_EQ(cases[i].nWord, cases[i].nDocumented) << "case " << i;
        (cases[i].bPC ? pm->PC : pm->P0)[cases[i].nWord] = valueOf(i);
    }
    ASSERT_EQ(pm->SaveP0File(dir.Path("p0.dat")), 1);
    ASSERT_EQ(pm->SavePCFile(dir.Path("pc.dat")), 1);
    const std::string p0 = dir.Read("p0.dat");
    const std::string pc = dir.Read("pc.dat");
    ASSERT_EQ(p0.size(), P0_FILE_BYTES);
    ASSERT_EQ(pc.size(), PC_FILE_BYTES);

    int nNonZero[2] = {};
    for (int i = 0; i < nCases; i++) {
        const std::string& file = cases[i].bPC ? pc : p0;
        const auto value = static_cast<std::uint16_t>(valueOf(i));
        EXPECT_EQ(static_cast<std::uint8_t>(file[cases[i].nOffset]), value & 0xFF) << "case " << i;
        EXPECT_EQ(static_cast<std::uint8_t>(file[cases[i].nOffset + 1]), value >> 8) << "case " << i;
        nNonZero[cases[i].bPC] += 2;
    }
    EXPECT_EQ(std::count_if(p0.begin(), p0.end(), [](char c) { return c != 0; }), nNonZero[0]);
    EXPECT_EQ(std::count_if(pc.begin(), pc.end(), [](char c) { return c != 0; }), nNonZero[1]);
}

// A set saved and loaded back is the same set, and saving it again gives the same bytes; the king's
// words read 9999 whatever the file holds there.
TEST(ParamManager, SaveAndLoadRoundTrip)
{
    CLogCapture log;
    CTempDir dir;
    auto src = MakeEmpty();
    FillPattern(src->P0, PM::P0_NUM);
    FillPattern(src->PC, PM::PC_NUM);
    src->P0[PM::MOCHIGOMA_VAL] = 5;
    src->PC[PM::KOMA_VAL + 1] = -7;
    ASSERT_EQ(src->SaveP0File(dir.Path("a_p0.dat")), 1);
    ASSERT_EQ(src->SavePCFile(dir.Path("a_pc.dat")), 1);

    auto dst = MakeEmpty();
    ASSERT_TRUE(dst->LoadP0File(dir.Path("a_p0.dat")));
    ASSERT_TRUE(dst->LoadPCFile(dir.Path("a_pc.dat")));
    EXPECT_FALSE(log.Contains("★★★"));
    // The loads leave the derived copies in step with the new words; a word written without a rebuild is
    // seen, and the rebuild takes it in.
    EXPECT_TRUE(dst->DerivedMatchSets());
    auto stale = MakeEmpty();
    ASSERT_TRUE(stale->LoadPCFile(dir.Path("a_pc.dat")));
    for (int w : {PM::KP_REL_ENEMY + 5, PM::KP_REL_ENEMY + PM::KP_REL_BLOCK + 77,
                  PM::KP_REL_ENEMY + 3 * PM::KP_REL_BLOCK - 1, PM::ADJ_OWN + 7, PM::ADJ_ENEMY - 1,
                  PM::ADJ_ENEMY + 1000, PM::OU_ATTACKED_SPACE + 2 * 45 + 3, PM::OU_CANNOT_MOVE + 9 + 4,
                  PM::OU_KIKI_LOSE + 2 * 15 + 14, PM::OU24_OWN + 89, PM::OU24_ENEMY + 0, PM::OU24_BOTH + 400,
                  PM::OU24_STATE + 2 * 120 + 119}) {
        stale->PC[w] = static_cast<std::int16_t>(stale->PC[w] + 1);
        EXPECT_FALSE(stale->DerivedMatchSets()) << "word " << w;
        stale->RebuildDerived();
        EXPECT_TRUE(stale->DerivedMatchSets()) << "word " << w;
    }
    for (int w : {PM::MOCHIGOMA_VAL + 18, PM::MOCHIGOMA_VAL + 8 * 18 - 1}) {
        stale->P0[w] = static_cast<std::int16_t>(stale->P0[w] + 1);
        EXPECT_FALSE(stale->DerivedMatchSets()) << "P0 word " << w;
        stale->RebuildDerived();
        EXPECT_TRUE(stale->DerivedMatchSets()) << "P0 word " << w;
    }
    for (int w : {int{PM::MOCHIGOMA_VAL}, PM::MOCHIGOMA_VAL + 1})
        EXPECT_EQ(dst->P0[w], PM::KING_VALUE);
    for (int w : {int{PM::KOMA_VAL}, PM::KOMA_VAL + 1})
        EXPECT_EQ(dst->PC[w], PM::KING_VALUE);

    // Apart from the king's words, every word came back.
    src->P0[PM::MOCHIGOMA_VAL] = src->P0[PM::MOCHIGOMA_VAL + 1] = PM::KING_VALUE;
    src->PC[PM::KOMA_VAL] = src->PC[PM::KOMA_VAL + 1] = PM::KING_VALUE;
    EXPECT_TRUE(std::equal(src->P0, src->P0 + PM::P0_NUM, dst->P0));
    EXPECT_TRUE(std::equal(src->PC, src->PC + PM::PC_NUM, dst->PC));

    ASSERT_EQ(src->SaveP0File(dir.Path("b_p0.dat")), 1);
    ASSERT_EQ(dst->SaveP0File(dir.Path("c_p0.dat")), 1);
    ASSERT_EQ(dst->SavePCFile(dir.Path("c_pc.dat")), 1);
    EXPECT_EQ(dir.Read("b_p0.dat"), dir.Read("c_p0.dat"));
    auto again = MakeEmpty();
    ASSERT_TRUE(again->LoadPCFile(dir.Path("c_pc.dat")));
    ASSERT_EQ(again->SavePCFile(dir.Path("d_pc.dat")), 1);
    EXPECT_EQ(dir.Read("c_pc.dat"), dir.Read("d_pc.dat"));
}

// A file of the wrong size, short or long, or a missing one is a failure: logged, and the set is left all
// zero (no 9999 words, no half set, no stranger's bytes), even where it held values before. A file with a
// large appendix is refused on its size, without reading the appendix.
TEST(ParamManager, WrongSizeOrMissingFileFailsAndLeavesZeros)
{
    CTempDir dir;
    auto full = MakeEmpty();
    FillPattern(full->P0, PM::P0_NUM);
    FillPattern(full->PC, PM::PC_NUM);
    ASSERT_EQ(full->SaveP0File(dir.Path("p0.dat")), 1);
    ASSERT_EQ(full->SavePCFile(dir.Path("pc.dat")), 1);
    const std::string p0 = dir.Read("p0.dat");
    const std::string pc = dir.Read("pc.dat");

    struct Case {
        bool bPC;
        std::size_t nBytes;  // SIZE_MAX: no file
        const char* szMessage;
    };
    constexpr std::size_t LARGE_APPENDIX = std::size_t{300} << 20;
    const Case cases[] = {
        {false, 0, "★★★ファイルサイズが想定外\r\n"},
        {false, 100, "★★★ファイルサイズが想定外\r\n"},
        {false, P0_FILE_BYTES - 1, "★★★ファイルサイズが想定外\r\n"},
        {true, PC_FILE_BYTES - 1, "★★★ファイルサイズが想定外\r\n"},
        {false, P0_FILE_BYTES + 1, "★★★ファイルサイズが想定外\r\n"},
        {true, PC_FILE_BYTES + 1, "★★★ファイルサイズが想定外\r\n"},
        {false, P0_FILE_BYTES + LARGE_APPENDIX, "★★★ファイルサイズが想定外\r\n"},
        {true, PC_FILE_BYTES + LARGE_APPENDIX, "★★★ファイルサイズが想定外\r\n"},
        {false, SIZE_MAX, " が開けませんでした\r\n"},
        {true, SIZE_MAX, " が開けませんでした\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bPC ? "PC " : "P0 ") << c.nBytes);
        CLogCapture log;
        const std::string path = dir.Path("cut.dat");
        std::filesystem::remove(path);
        if (c.nBytes != SIZE_MAX) {
            // The set's own bytes, then (for a longer file) a zero appendix that is a hole on the disk.
            dir.Write("cut.dat", (c.bPC ? pc : p0).substr(0, c.nBytes));
            std::filesystem::resize_file(path, c.nBytes);
        }
        const long long nReadBefore = BytesReadSoFar();
        auto pm = MakeEmpty();
        FillPattern(pm->P0, PM::P0_NUM);
        FillPattern(pm->PC, PM::PC_NUM);
        pm->RebuildDerived();
        std::string reason;
        if (c.bPC) {
            EXPECT_FALSE(pm->LoadPCFile(path, &reason));
            EXPECT_TRUE(AllZero(pm->PC, PM::PC_NUM));
            EXPECT_TRUE(pm->DerivedMatchSets());  // the derived copies are zero as well
            EXPECT_TRUE(log.Contains("局面評価パラメータ(PC)読み込み\r\n"));
        } else {
            EXPECT_FALSE(pm->LoadP0File(path, &reason));
            EXPECT_TRUE(AllZero(pm->P0, PM::P0_NUM));
            EXPECT_TRUE(log.Contains("局面評価パラメータ(P0)読み込み\r\n"));
        }
        EXPECT_EQ(log.Count(c.szMessage), 1);
        // The reason told to the person using the program, with the file's size and the size it must have.
        const std::size_t nFileBytes = c.bPC ? PC_FILE_BYTES : P0_FILE_BYTES;
        EXPECT_EQ(reason, c.nBytes == SIZE_MAX ? "ファイルがありません"
                                               : "ファイルサイズが想定外です (" + std::to_string(c.nBytes) +
                                                     "バイト、正しくは" + std::to_string(nFileBytes) + "バイト)");
        // Refused on its size: not even the set's own bytes were read.
        if (nReadBefore >= 0) {
            EXPECT_LT(BytesReadSoFar() - nReadBefore, 4096);
        }
        if (c.nBytes == SIZE_MAX) {
            EXPECT_TRUE(log.Contains(path + " が開けませんでした\r\n"));
        }
    }
}

TEST(ParamManager, SaveNamesTheDataFileAndReportsFailure)
{
    CLogCapture log;
    auto pm = MakeEmpty();
    pm->P0[PM::KOMA_KOKAN_K] = 0x0102;
    const std::string path = GetDataPath("ShogiParam_TEST_P0_.dat");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(pm->SaveP0("TEST_P0_"), 1);
    EXPECT_EQ(std::filesystem::file_size(path), P0_FILE_BYTES);
    std::filesystem::remove(path);

    const std::string bad = "/nonexistent-tavrine-dir/ShogiParam_P0_.dat";
    EXPECT_EQ(pm->SaveP0File(bad), 0);
    EXPECT_TRUE(log.Contains(bad + " が開けませんでした\r\n"));
}

// The dump names every scalar, marks the unused ones, and labels the KM blocks by file and rank.
TEST(ParamManager, DumpLinesAndLabels)
{
    CLogCapture log;
    auto pm = MakeEmpty();
    pm->P0[PM::KOMA_KOKAN_K] = 123;
    pm->P0[PM::KEIMA_NOT_MOVABLE] = -4;
    pm->PC[PM::KM + ((1 * 2 + 0) * 7 + 0) * 5 + 4] = 4321;  // block 1, own hand, 飛, 4 in hand
    pm->Dump();
    const std::string text = log.Text();

    for (const char* line : {"KOMA_KOKAN_K:123.0\r\n", "KAKOI_K:0.0 (未使用:固定値)\r\n", "KAKOI_BASE:0.0 (未使用)\r\n",
                             "OPENING_TPT_FREQ:0.0\r\n", "NYUGYOKU_OU_Y:0.0 (未使用)\r\n", "KEIMA_NOT_MOVABLE:-4.0\r\n",
                             "■パラメータ名 : P0\r\n", "■パラメータ名 : PC\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.rfind(std::string(53, '-') + "\r\n■思考ルーチンパラメータ\r\n", 0), 0u);

    const std::size_t km = text.find("\r\n■KM\r\n");
    ASSERT_NE(km, std::string::npos);
    const std::size_t block0 = text.find("●玉位置: ", km);
    const std::size_t block1 = text.find("●玉位置: ", block0 + 1);
    const std::size_t block2 = text.find("●玉位置: ", block1 + 1);
    EXPECT_EQ(text.compare(block0, std::string("●玉位置: 91\r\n").size(), "●玉位置: 91\r\n"), 0);
    EXPECT_EQ(text.compare(block1, std::string("●玉位置: 81\r\n").size(), "●玉位置: 81\r\n"), 0);
    const std::size_t value = text.find("  4321 ", km);
    EXPECT_GT(value, block1);
    EXPECT_LT(value, block2);
}
