// Record files of the document: opening by extension, saving through the dialogs, the encodings.
#include <filesystem>
#include <fstream>

#include "records_test_util.h"

namespace {

namespace fs = std::filesystem;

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
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
        m_pDoc = MakeDoc();
        m_pDoc->m_pFileUi = &m_Ui;
    }
    std::string Path(const char* szName) const { return (m_Dir / szName).string(); }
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
    EXPECT_EQ(m_Ui.m_LastSpec.m_strFileName.size(), std::string("Tavrine_20261213_0238.kif").size());
    const std::string bytes = ReadBytes(m_Ui.m_strPath);
    std::string cp932;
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
    EXPECT_EQ(back->SaveKifFile(), 0);
    EXPECT_EQ(m_Ui.m_LastSpec.m_strFileName, Path("game.kif"));
    EXPECT_TRUE(m_Ui.m_Messages.empty());
}

TEST_F(DocFiles, CharacterCp932LacksIsNeverDropped)
{
    ASSERT_EQ(m_pDoc->LoadKifText(KIF_KIND_KIF, kGame), 1);
    const std::string old = "old file\r\n";
    std::ofstream(Path("game.kif"), std::ios::binary) << old;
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
    m_Ui.m_strPath = Path("missing/game.kif");
    EXPECT_EQ(m_pDoc->SaveKifFile(), 0);
    ASSERT_EQ(m_Ui.m_Messages.size(), 1u);
    EXPECT_NE(m_Ui.m_Messages[0].find("missing/game.kifが開けません。"), std::string::npos);
    // A folder in the file's place stays as it was.
    fs::create_directories(Path("taken.kif"));
    m_Ui.m_strPath = Path("taken.kif");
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
    const Row kRows[] = {
        {"game.kif", 1, 0}, {"GAME.KIF", 1, 0}, {"game.Kif", 1, 0}, {"game.kifu", 1, 0},
        {"game.txt", 0, 0}, {"none.kif", 0, 1}, {"game.ki2", 0, 1},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        if (std::string(row.m_szName) != "none.kif")
            std::ofstream(Path(row.m_szName), std::ios::binary) << kGame;
        auto doc = MakeDoc();
        CTestFileUi ui;
        doc->m_pFileUi = &ui;
        const std::string before = DocSnapshot(*doc);
        EXPECT_EQ(doc->LoadKifFile(Path(row.m_szName).c_str()), row.m_bLoaded);
        EXPECT_EQ(static_cast<int>(ui.m_Messages.size()), row.m_nMessages);
        if (!row.m_bLoaded) {
            EXPECT_EQ(DocSnapshot(*doc), before);
        }
    }
    // The open dialog hands its path over; cancelled, nothing happens.
    m_Ui.m_strPath = Path("game.kif");
    EXPECT_EQ(m_pDoc->OpenKifFile(), 1);
    EXPECT_EQ(m_pDoc->m_strFileName, Path("game.kif"));
    m_Ui.m_strPath.clear();
    EXPECT_EQ(m_pDoc->OpenKifFile(), 0);
}

}  // namespace
