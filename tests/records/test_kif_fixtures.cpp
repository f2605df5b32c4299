// Files as other programs write them, each showing one quirk of real KIF files, loaded through the
// document as the program opens them.
#include "records/ki2.h"
#include "records_test_util.h"

namespace {

struct FixtureRow {
    const char* m_szFile;
    int m_nStartIdx;
    int m_nLastMove;
    int m_nLastStatus;   // m_nStatus of the last entry
    const char* m_szName0;
    const char* m_szName1;
    int m_nTimeIndex;    // an entry whose cumulative time is checked
    int m_nTime;
    const char* m_szComment0;
};

const FixtureRow kFixtures[] = {
    // CP932 with CR LF, a handicap whose first move is the upper hand's, a name after an ASCII colon,
    // an unknown key, a comment on the game and one on a move, a "下手の勝ち" summary.
    {"kif_handicap_cp932.kif", TEAI_KAKU, 5, SST_RESIGN, "下手 花子", "上手 次郎", 2, 70, "上手が角を落とした対局"},
    // UTF-8 with a BOM, a BOD diagram of a mate problem, blanks around the time fields' slashes and
    // inside them, a "詰み" entry and a "まで…で詰み" summary.
    {"kif_diagram_spaced_times.kifu", TEAI_OTHER, 2, SST_TSUMI, "攻め方", "玉方", 1, 3, ""},
    // UTF-8 without a BOM, LF line ends, moves without times, a variation: the main line ends there.
    {"kif_variation.kif", TEAI_HIRATE, 4, SST_MOVE, "甲", "乙", 3, 0, ""},
};

class KifFixtures : public RecordsTest {};

TEST_F(KifFixtures, RealFileQuirksLoad)
{
    for (const FixtureRow& row : kFixtures) {
        SCOPED_TRACE(row.m_szFile);
        auto doc = MakeDoc();
        CTestFileUi ui;
        doc->m_pFileUi = &ui;
        const std::string path = std::string(TAVRINE_FIXTURES) + "/" + row.m_szFile;
        ASSERT_EQ(doc->LoadKifFile(("\"" + path + "\"").c_str()), 1) << (ui.m_Messages.empty() ? "" : ui.m_Messages[0]);
        EXPECT_EQ(doc->m_strFileName, path);
        EXPECT_EQ(doc->m_nStartIdx, row.m_nStartIdx);
        EXPECT_EQ(doc->m_nLastMove, row.m_nLastMove);
        EXPECT_EQ(doc->m_nCurrentMove, 0);
        EXPECT_EQ(doc->m_Kifu[doc->m_nLastMove - 1].m_nStatus, row.m_nLastStatus);
        EXPECT_EQ(doc->m_strName[0], row.m_szName0);
        EXPECT_EQ(doc->m_strName[1], row.m_szName1);
        EXPECT_EQ(doc->m_nTime[row.m_nTimeIndex], row.m_nTime);
        EXPECT_EQ(doc->m_strComment[0], row.m_szComment0);
        EXPECT_EQ(doc->m_nPlayerKind[0], PLAYER_HUMAN);
        EXPECT_EQ(doc->m_nPlayerKind[1], PLAYER_ENGINE);
        // The history holds every position, the one after the last move too.
        CBoard board = doc->m_StartBoard;
        for (int i = 0; i < doc->m_nLastMove; i++) {
            CBoardUndo undo;
            undo.ClearLog();
            board.Move(doc->m_Kifu[i], undo);
        }
        CBoardKey key;
        MakeHistoryKey(board, key);
        EXPECT_EQ(doc->m_History[doc->m_nLastMove].m_nHash, key.m_nHash);
        EXPECT_EQ(doc->m_History[doc->m_nLastMove].m_nSide, key.m_nSide);
    }
}

TEST_F(KifFixtures, CommentOfAMoveAndTheWinner)
{
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(std::string(TAVRINE_FIXTURES) + "/kif_handicap_cp932.kif", bytes));
    std::string text, error;
    ASSERT_TRUE(DecodeExternalText(bytes, text));
    CRecordData rec;
    ASSERT_EQ(ReadKIF(text, rec), 1) << rec.m_strError;
    EXPECT_EQ(rec.Comment(2), "下手の一手目");
    EXPECT_EQ(rec.m_nWinner, WINNER_SENTE);
    EXPECT_EQ(rec.m_strStartTime, "2024/03/01 10:00:00");

    ASSERT_TRUE(ReadFileBytes(std::string(TAVRINE_FIXTURES) + "/kif_diagram_spaced_times.kifu", bytes));
    ASSERT_TRUE(DecodeExternalText(bytes, text));
    ASSERT_EQ(ReadKIF(text, rec), 1) << rec.m_strError;
    EXPECT_EQ(rec.m_nWinner, WINNER_SENTE);
    EXPECT_EQ(rec.m_nTime[0], 5);
}

// The end words that other programs write in a move line, read as the matching entries.
TEST_F(KifFixtures, MoveWordsOfOtherPrograms)
{
    struct WordRow {
        const char* m_szWord;
        int m_nStatus;
    };
    const WordRow kWords[] = {
        {"パス", SST_PASS},         {"引き分け", SST_DRAW},       {"詰み", SST_TSUMI},
        {"不詰", SST_SUSPEND},      {"入玉勝ち", SST_NYUGYOKU_WIN}, {"不戦勝", SST_FOUL_WIN},
        {"不戦敗", SST_FOUL_LOSS},  {"封じ手", SST_SUSPEND},       {"切れ負け", SST_TIME_LOSS},
    };
    for (const WordRow& row : kWords) {
        SCOPED_TRACE(row.m_szWord);
        const std::string text = std::string("手数----指手---------消費時間--\r\n   1 ７六歩(77)\r\n   2 ") +
                                 row.m_szWord + "   ( 0:01/00:00:01)\r\n";
        CRecordData rec;
        ASSERT_EQ(ReadKIF(text, rec), 1) << rec.m_strError;
        ASSERT_EQ(rec.m_Moves.size(), 2u);
        EXPECT_EQ(rec.m_Moves[1].m_nStatus, row.m_nStatus);
        EXPECT_EQ(rec.m_Moves[1].m_nSrcOwner, 1);
    }
}

// The handicap names under 手合割: every start the program knows by its name (also with the blanks
// other programs pad it with), その他 and a name the program does not know with the diagram that gives
// the start, and no name at all, read by KIF and KI2 alike. A name the program does not know without a
// diagram is refused at its line (KifMalformed, Ki2Files), never read as the even game.
TEST_F(KifFixtures, HandicapNamesGiveTheirStart)
{
    const std::string diagram = GetTeaiBOD(TEAI_NIMAI);
    struct NameRow {
        std::string m_strLines;  // the 手合割 line and what follows it before the moves
        int m_nStartIdx;
        int m_nSetUp;  // the set-up the start must be
    };
    std::vector<NameRow> rows;
    for (int i = TEAI_HIRATE; i <= TEAI_KYUMAI; i++)
        rows.push_back({std::string("手合割：") + g_szTeaiName[i] + "\r\n", i, i});
    rows.push_back({"手合割：平手　　\r\n", TEAI_HIRATE, TEAI_HIRATE});
    rows.push_back({"手合割： 香落ち \r\n", TEAI_KYO, TEAI_KYO});
    rows.push_back({"手合割：\r\n", TEAI_HIRATE, TEAI_HIRATE});
    rows.push_back({"手合割：その他\r\n" + diagram, TEAI_CURRENT, TEAI_NIMAI});
    rows.push_back({"手合割：左七枚落ち\r\n" + diagram, TEAI_CURRENT, TEAI_NIMAI});
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.m_strLines);
        CBoard want{};
        if (row.m_nSetUp == TEAI_HIRATE)
            want.InitHirate();
        else
            ASSERT_TRUE(want.Init(GetTeaiBOD(row.m_nSetUp)));
        for (bool bKi2 : {false, true}) {
            CRecordData rec;
            const int bRead = bKi2 ? ReadKI2(row.m_strLines + "先手：甲\r\n", rec)
                                   : ReadKIF(row.m_strLines + "手数----指手---------消費時間--\r\n", rec);
            ASSERT_EQ(bRead, 1) << rec.m_strError;
            EXPECT_EQ(rec.m_StartBoard.m_nHash, want.m_nHash);
            EXPECT_EQ(rec.m_StartBoard.m_nSide, want.m_nSide);
            if (row.m_nStartIdx != TEAI_CURRENT)
                EXPECT_EQ(rec.m_nStartIdx, row.m_nStartIdx);
            else
                EXPECT_LT(rec.m_nStartIdx, 0);
        }
    }
}

}  // namespace
