// Book files read into a temporary book: every file of a small folder, the main line and its
// variations entered from the right positions, bad-move marks, winners and start positions, and
// refused files with the line they stopped at.
#include <algorithm>
#include <filesystem>

#include "platform/file_io.h"
#include "records/book_import.h"
#include "records/record_text.h"
#include "records_test_util.h"

namespace {

CBoard BoardAfter(const std::string& usi, int nStartIdx)
{
    const CRecordData rec = MakeRecord(nStartIdx, usi);
    CBoard board = rec.m_StartBoard;
    for (const CSST& sst : rec.m_Moves) {
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(sst, undo);
    }
    return board;
}

// The text of a book fixture as the registration reads it (CP932 or UTF-8).
std::string BookFixture(const std::string& name)
{
    std::string bytes, text, error;
    EXPECT_TRUE(ReadFileBytes(std::string(TAVRINE_FIXTURES) + "/book/" + name, bytes));
    EXPECT_TRUE(DecodeRecordBytes(bytes, text, error)) << error;
    return text;
}

class BookImport : public RecordsTest {
protected:
    void SetUp() override { ASSERT_EQ(m_Book.Init(CBook::TEMPORARY_NODE_NUM, 1), 1); }

    // The book's entry of a USI move in the position after the USI moves given; null when none.
    const CBookMove* Entry(const std::string& before, const std::string& usi, int nStartIdx = TEAI_HIRATE)
    {
        const CBoard board = BoardAfter(before, nStartIdx);
        const CBookNode* pNode = m_Book.FindNode(board);
        CSST sst;
        if (!pNode || !sst.SetFromUSI(usi, board))
            return nullptr;
        for (int i = 0; i < pNode->GetCount(); i++) {
            const CBookMove* pMove = pNode->GetMove(i);
            if (pMove->m_nFrom == sst.m_nSrcPos && pMove->m_nTo == sst.m_nAfterPos && pMove->m_nKind == sst.m_nSrcKind)
                return pMove;
        }
        return nullptr;
    }
    int CountAt(const std::string& before)
    {
        const CBookNode* pNode = m_Book.FindNode(BoardAfter(before, TEAI_HIRATE));
        return pNode ? pNode->GetCount() : -1;
    }

    CBook m_Book;
};

struct FileRow {
    const char* m_szName;
    int m_nResult;
    int m_nWinner;
    int m_nStartIdx;
    int m_nNodes;            // nodes of the book after the file (root included)
    const char* m_szReason;  // part of the reason of a refused file
};

const FileRow kFiles[] = {
    {"bad_main_line.kif", 0, 0, 0, 0, "6行目: 指し手エラー [   2 ７五歩(76)]"},
    {"bad_move_mark.kif", 1, WINNER_UNKNOWN, TEAI_HIRATE, 6, ""},
    {"bad_variation.kif", 0, 0, 0, 0, "8行目: 指し手エラー [   2 ３四歩(34)]"},
    {"kaku_handicap.kif", 1, WINNER_UNKNOWN, TEAI_KAKU, 3, ""},
    {"main_with_variation.kif", 1, WINNER_UNKNOWN, TEAI_HIRATE, 16, ""},
    {"opening.ki2", 1, WINNER_UNKNOWN, TEAI_HIRATE, 3, ""},
    {"resign_cp932.kif", 1, WINNER_SENTE, TEAI_HIRATE, 2, ""},
};

TEST_F(BookImport, FolderOfBookFiles)
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TAVRINE_FIXTURES) + "/book"))
        paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    ASSERT_EQ(paths.size(), std::size(kFiles));
    for (std::size_t i = 0; i < paths.size(); i++) {
        const FileRow& row = kFiles[i];
        SCOPED_TRACE(row.m_szName);
        ASSERT_EQ(paths[i].filename().string(), row.m_szName);
        const std::string text = BookFixture(row.m_szName);
        CBookFileResult result;
        const bool bKi2 = UpperExtension(paths[i].string()) == "KI2";
        const int nRead = bKi2 ? ReadKI2ForBook(m_Book, text, result) : ReadKIFForBook(m_Book, text, result);
        ASSERT_EQ(nRead, row.m_nResult) << result.m_strError;
        if (!nRead) {
            EXPECT_NE(result.m_strError.find(row.m_szReason), std::string::npos) << result.m_strError;
            continue;
        }
        EXPECT_EQ(result.m_nWinner, row.m_nWinner);
        EXPECT_EQ(result.m_nStartIdx, row.m_nStartIdx);
        EXPECT_EQ(m_Book.GetNodeNum(), row.m_nNodes);
    }
}

TEST_F(BookImport, VariationGoesOnFromItsMove)
{
    CBookFileResult result;
    ASSERT_EQ(ReadKIFForBook(m_Book, BookFixture("main_with_variation.kif"), result), 1) << result.m_strError;
    const std::string six = "7g7f 3c3d 2g2f 8c8d 2f2e 8d8e";
    EXPECT_EQ(CountAt(six), 2);
    EXPECT_NE(Entry(six, "6i7h"), nullptr);
    EXPECT_NE(Entry(six, "2e2d"), nullptr);
    EXPECT_NE(Entry(six + " 2e2d 2c2d 2h2d", "8e8f"), nullptr);
    EXPECT_NE(Entry(six + " 6i7h 4a3b 2e2d 2c2d", "2h2d"), nullptr);
}

TEST_F(BookImport, BadMoveMarksGiveFlagZero)
{
    CBookFileResult result;
    ASSERT_EQ(ReadKIFForBook(m_Book, BookFixture("bad_move_mark.kif"), result), 1) << result.m_strError;
    struct {
        const char* m_szBefore;
        const char* m_szMove;
        int m_nFlag;
    } const kMoves[] = {
        {"", "7g7f", 1}, {"7g7f", "3c3d", 0}, {"7g7f 3c3d", "2g2f", 1}, {"7g7f 3c3d", "6g6f", 0},
        {"7g7f 3c3d 6g6f", "8c8d", 1},
    };
    for (const auto& move : kMoves) {
        SCOPED_TRACE(move.m_szMove);
        const CBookMove* pMove = Entry(move.m_szBefore, move.m_szMove);
        ASSERT_NE(pMove, nullptr);
        EXPECT_EQ(pMove->m_nFlag, move.m_nFlag);
    }
}

// A diagram equal to a handicap set-up counts as that handicap; 九枚落ち comes no other way.
TEST_F(BookImport, KyumaiDiagramGivesItsIndex)
{
    const std::string text = GetTeaiBOD(TEAI_KYUMAI) + "\r\n手数----指手---------消費時間--\r\n   1 ５二玉(51)\r\n";
    CBookFileResult result;
    ASSERT_EQ(ReadKIFForBook(m_Book, text, result), 1) << result.m_strError;
    EXPECT_EQ(result.m_nStartIdx, TEAI_KYUMAI);
    EXPECT_NE(Entry("", "5a5b", TEAI_KYUMAI), nullptr);
}

}  // namespace
