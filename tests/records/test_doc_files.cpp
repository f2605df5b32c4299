// Record files of the document: opening by extension, saving through the dialogs, the encodings.
#include <filesystem>
#include <fstream>

#include "records/record_text.h"
#include "records_test_util.h"

namespace {

namespace fs = std::filesystem;

// A short KIF game with event and opening keys, a comment after move 1, and 投了 as entry 3, which
// the loads below count as m_nLastMove 3.
const std::string kGame =
    "棋戦：練習対局\r\n戦型：矢倉\r\n手合割：平手\r\n先手：甲\r\n後手：乙\r\n手数----指手---------消費時間--\r\n"
    "   1 ７六歩(77)   ( 0:01/00:00:01)\r\n*一手目の感想\r\n   2 ８四歩(83)   ( 0:02/00:00:02)\r\n"
    "   3 投了\r\nまで2手で後手の勝ち\r\n";

class DocFiles : public RecordsTest {
protected:
    void SetUp() override
    {
        // One folder per test: ctest runs the tests of this file side by side.
        m_Dir = fs::path(::testing::TempDir()) / "tavrine_doc_files" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removing the folder first lets each run start without files left by an earlier one.
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
        m_pDoc = MakeDoc();
        // Every dialog and message of m_pDoc goes through m_Ui. The tests set m_strPath as the
        // dialog's answer and read m_Messages and m_LastSpec afterwards.
        m_pDoc->m_pFileUi = &m_Ui;
    }
    std::string Path(const char* szName) const { return (m_Dir / szName).string(); }
    // A failed read is flagged by the EXPECT and returns whatever bytes holds, so the caller's
    // checks fail on it too.
    static std::string ReadBytes(const std::string& path)
    {
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(path, bytes));
        return bytes;
    }

    fs::path m_Dir;
    CTestFileUi m_Ui;
    std::unique_ptr<CTavrineDoc> m_pDoc;
};

TEST_F(DocFiles, SavedFileIsCp932AndLoadsBack)
{
    ASSERT_EQ(m_pDoc->LoadKifText(KIF_KIND_KIF, kGame), 1);
    m_Ui.m_strPath = Path("game.kif");
    ASSERT_EQ(m_pDoc->SaveKifFile(), 1);
    // Nothing loaded from a file: the name proposed is made of the date.
    EXPECT_EQ(m_Ui.m_LastSpec.m_strFileName.substr(0, 8), "Tavrine_");
    // Only the length of the proposed name is fixed, against a sample name of the same shape,
    // since its digits come from the clock.
    EXPECT_EQ(m_Ui.m_LastSpec.m_strFileName.size(), std::string("Tavrine_20261213_0238.kif").size());
    const std::string bytes = ReadBytes(m_Ui.m_strPath);
    std::string cp932;
    // The expected line is converted to CP932 first, so finding it among the file's bytes shows
    // that the file was written in CP932.
    ASSERT_TRUE(Utf8ToCp932("棋戦：練習対局\r\n", cp932));
    EXPECT_NE(bytes.find(cp932), std::string::npos);

    auto back = MakeDoc();
    ASSERT_EQ(back->LoadKifFile(m_Ui.m_strPath.c_str()), 1);
    EXPECT_EQ(back->m_nLastMove, 3);
    EXPECT_EQ(back->m_strComment[1], "一手目の感想");
    EXPECT_EQ(back->m_strEvent, "練習対局");
    EXPECT_EQ(back->m_strOpening, "矢倉");
    // Loaded from a file, the file's own name is proposed.
    back->m_pFileUi = &m_Ui;
    m_Ui.m_strPath.clear();
    // An empty path means the dialog was cancelled. The save returns 0 with no message, yet
    // m_LastSpec shows that the name offered was the loaded file's own path.
    EXPECT_EQ(back->SaveKifFile(), 0);
    EXPECT_EQ(m_Ui.m_LastSpec.m_strFileName, Path("game.kif"));
    EXPECT_TRUE(m_Ui.m_Messages.empty());
}

TEST_F(DocFiles, CharacterCp932LacksIsNeverDropped)
{
    ASSERT_EQ(m_pDoc->LoadKifText(KIF_KIND_KIF, kGame), 1);
    const std::string old = "old file\r\n";
    std::ofstream(Path("game.kif"), std::ios::binary) << old;
    // 𠮷 has no CP932 code, so the .kif save must be refused. It gives one message naming the
    // character and pointing to .kifu, and the file already there keeps its old bytes.
    m_pDoc->m_strName[0] = "𠮷田";
    m_Ui.m_strPath = Path("game.kif");
    EXPECT_EQ(m_pDoc->SaveKifFile(), 0);
    ASSERT_EQ(m_Ui.m_Messages.size(), 1u);
    EXPECT_NE(m_Ui.m_Messages[0].find("𠮷"), std::string::npos) << m_Ui.m_Messages[0];
    EXPECT_NE(m_Ui.m_Messages[0].find(".kifu"), std::string::npos);
    EXPECT_EQ(ReadBytes(Path("game.kif")), old);
    // A .kifu file is UTF-8 and keeps the character.
    m_Ui.m_strPath = Path("game.kifu");
    ASSERT_EQ(m_pDoc->SaveKifFile(), 1);
    auto back = MakeDoc();
    ASSERT_EQ(back->LoadKifFile(Path("game.kifu").c_str()), 1);
    EXPECT_EQ(back->m_strName[0], "𠮷田");
}

TEST_F(DocFiles, FailedSaveSaysSoAndKeepsTheOldFile)
{
    ASSERT_EQ(m_pDoc->LoadKifText(KIF_KIND_KIF, kGame), 1);
    // The folder "missing" does not exist, so the file cannot be opened and the message names the
    // path.
    m_Ui.m_strPath = Path("missing/game.kif");
    EXPECT_EQ(m_pDoc->SaveKifFile(), 0);
    ASSERT_EQ(m_Ui.m_Messages.size(), 1u);
    EXPECT_NE(m_Ui.m_Messages[0].find("missing/game.kifが開けません。"), std::string::npos);
    // A folder in the file's place stays as it was.
    fs::create_directories(Path("taken.kif"));
    m_Ui.m_strPath = Path("taken.kif");
    // A directory at the path also makes the save fail, and the directory is left in place.
    EXPECT_EQ(m_pDoc->SaveKifFile(), 0);
    EXPECT_TRUE(fs::is_directory(Path("taken.kif")));
}

TEST_F(DocFiles, OpeningByExtension)
{
    struct Row {
        const char* m_szName;
        int m_bLoaded;
        int m_nMessages;
    };
    // The extension is matched without regard to case and .kifu is read too. A .txt file is
    // refused without a message, a missing file gives one, and a .ki2 file holding KIF text is
    // refused with one.
    const Row kRows[] = {
        {"game.kif", 1, 0}, {"GAME.KIF", 1, 0}, {"game.Kif", 1, 0}, {"game.kifu", 1, 0},
        {"game.txt", 0, 0}, {"none.kif", 0, 1}, {"game.ki2", 0, 1},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        // none.kif is never written; it is the missing-file row.
        if (std::string(row.m_szName) != "none.kif")
            std::ofstream(Path(row.m_szName), std::ios::binary) << kGame;
        auto doc = MakeDoc();
        CTestFileUi ui;
        doc->m_pFileUi = &ui;
        const std::string before = DocSnapshot(*doc);
        EXPECT_EQ(doc->LoadKifFile(Path(row.m_szName).c_str()), row.m_bLoaded);
        EXPECT_EQ(static_cast<int>(ui.m_Messages.size()), row.m_nMessages);
        // Any refused load must leave the document as the snapshot found it.
        if (!row.m_bLoaded) {
            EXPECT_EQ(DocSnapshot(*doc), before);
        }
    }
    // The open dialog hands its path over; cancelled, nothing happens.
    m_Ui.m_strPath = Path("game.kif");
    // OpenKifFile takes its path from m_Ui and keeps it as m_strFileName; an empty path is a
    // cancel and returns 0.
    EXPECT_EQ(m_pDoc->OpenKifFile(), 1);
    EXPECT_EQ(m_pDoc->m_strFileName, Path("game.kif"));
    m_Ui.m_strPath.clear();
    EXPECT_EQ(m_pDoc->OpenKifFile(), 0);
}

// Whatever name the save dialog answers, the file written opens again by that name with every move, the
// result, the start position, the names and (where the format has them) the times and comments.
TEST_F(DocFiles, SavedFileOpensAgainInTheFormatOfItsName)
{
    // A name with a known extension, in any case, is kept. Any other name gains ".kif", and the
    // dot in the folder "v1.0" is not taken for an extension.
    struct NameRow {
        const char* m_szTyped;
        const char* m_szWritten;  // the path the file ends up under
        int m_nKind;              // the format the file must hold
        bool m_bUtf8;
        bool m_bTimes;            // the format keeps times and move comments
    };
    const NameRow kNames[] = {
        {"game.kif", "game.kif", KIF_KIND_KIF, false, true},
        {"game.kifu", "game.kifu", KIF_KIND_KIF, true, true},
        {"GAME.KI2", "GAME.KI2", KIF_KIND_KI2, false, false},
        {"game.ki2u", "game.ki2u", KIF_KIND_KI2, true, false},
        {"game.csa", "game.csa", KIF_KIND_CSA, false, true},
        {"game", "game.kif", KIF_KIND_KIF, false, true},
        {"game.txt", "game.txt.kif", KIF_KIND_KIF, false, true},
        {"v1.0/game", "v1.0/game.kif", KIF_KIND_KIF, false, true},
    };
    struct GameRow {
        int m_nStartIdx;
        const char* m_szMoves;
        int m_nClosing;
    };
    // Each start and closing is saved under each name; SST_MOVE marks a game with no closing
    // entry.
    const GameRow kGames[] = {
        {TEAI_HIRATE, "7g7f 3c3d 2g2f", SST_RESIGN},        {TEAI_HIRATE, "7g7f 3c3d", SST_SENNICHITE},
        {TEAI_HIRATE, "7g7f 3c3d", SST_JISHOGI},            {TEAI_HIRATE, "7g7f", SST_NYUGYOKU_WIN},
        {TEAI_HIRATE, "7g7f 3c3d", SST_SUSPEND},            {TEAI_HIRATE, "7g7f 3c3d", SST_FOUL_LOSS},
        {TEAI_HIRATE, "7g7f", SST_FOUL_WIN},                {TEAI_HIRATE, "7g7f 3c3d", SST_TIME_LOSS},
        {TEAI_KAKU, "5a5b 7g7f", SST_RESIGN},               {TEAI_NIMAI, "5a5b 7g7f 5b5a", SST_SENNICHITE},
        {TEAI_KAKU, "5a5b", SST_MOVE},
    };
    // The folder must exist for the "v1.0/game" row.
    fs::create_directories(Path("v1.0"));
    for (const GameRow& game : kGames) {
        CRecordData rec = MakeRecord(game.m_nStartIdx, game.m_szMoves);
        if (game.m_nClosing != SST_MOVE)
            AddSpecial(rec, game.m_nClosing);
        rec.m_strName[0] = "先手の人";
        rec.m_strName[1] = "後手の人";
        rec.m_strComment[1] = "初手の感想";
        for (const NameRow& name : kNames) {
            SCOPED_TRACE(std::string(name.m_szTyped) + " start " + std::to_string(game.m_nStartIdx) + " closing " +
                         std::to_string(game.m_nClosing));
            auto doc = MakeDoc();
            doc->m_pFileUi = &m_Ui;
            doc->SetRecordData(rec);
            // The file is removed first, so one left by an earlier game row cannot pass the
            // checks.
            fs::remove(Path(name.m_szWritten));
            m_Ui.m_strPath = Path(name.m_szTyped);
            ASSERT_EQ(doc->SaveKifFile(), 1);
            EXPECT_TRUE(m_Ui.m_Messages.empty());
            EXPECT_EQ(m_Ui.m_LastSpec.m_strFilter.rfind("KIF Files", 0), 0u);
            // When ".kif" is added, nothing is written under the typed name.
            if (std::string(name.m_szTyped) != name.m_szWritten) {
                EXPECT_FALSE(fs::exists(Path(name.m_szTyped)));
            }

            const std::string bytes = ReadBytes(Path(name.m_szWritten));
            // Only .kifu and .ki2u are UTF-8. The others hold the Japanese names in CP932, which
            // are not valid UTF-8.
            EXPECT_EQ(IsValidUtf8(bytes), name.m_bUtf8);
            std::string text, strError;
            ASSERT_TRUE(DecodeRecordBytes(bytes, text, strError));
            // Each format is told by a mark only it has: the KIF move header, △ in KI2 moves, and
            // CSA's leading V2.2.
            EXPECT_EQ(text.find("手数----指手") != std::string::npos, name.m_nKind == KIF_KIND_KIF) << text;
            EXPECT_EQ(text.find("△") != std::string::npos, name.m_nKind == KIF_KIND_KI2) << text;
            EXPECT_EQ(text.rfind("V2.2", 0) == 0, name.m_nKind == KIF_KIND_CSA) << text;

            auto back = MakeDoc();
            CTestFileUi ui;
            back->m_pFileUi = &ui;
            ASSERT_EQ(back->LoadKifFile(Path(name.m_szWritten).c_str()), 1)
                << (ui.m_Messages.empty() ? "" : ui.m_Messages[0]) << "\n" << text;
            // A record the program wrote must read back without a warning.
            EXPECT_TRUE(back->m_strLoadWarning.empty()) << back->m_strLoadWarning;
            ASSERT_EQ(back->m_nLastMove, static_cast<int>(rec.m_Moves.size())) << text;
            for (int i = 0; i < back->m_nLastMove; i++)
                ExpectSameMove(back->m_Kifu.m_pSST[i], rec.m_Moves[i], i);
            EXPECT_EQ(back->m_nStartIdx, game.m_nStartIdx);
            EXPECT_EQ(back->m_StartBoard.m_nHash, rec.m_StartBoard.m_nHash);
            EXPECT_EQ(back->m_StartBoard.m_nSide, rec.m_StartBoard.m_nSide);
            EXPECT_EQ(back->m_strName[0], "先手の人");
            EXPECT_EQ(back->m_strName[1], "後手の人");
            // Times are compared only where the format keeps them, so the KI2 rows skip this
            // check.
            if (name.m_bTimes) {
                EXPECT_EQ(std::vector<int>(back->m_nTime, back->m_nTime + back->m_nLastMove), rec.m_nTime);
            }
            EXPECT_EQ(back->m_strComment[1], "初手の感想");
        }
    }
}

}  // namespace
