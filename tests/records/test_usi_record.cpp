// The USI record line: what the writer makes reads back to the same start and moves, and the reader
// refuses what it cannot hold with a reason, never reading past the text or writing past a record.
#include "records/usi_record.h"
#include "records_test_util.h"

namespace {

// Fixture for the USI record tests; it adds nothing to RecordsTest.
class UsiRecord : public RecordsTest {};

// Renders the record's entries as one blank-separated string. A move appears as its USI text, and
// any other entry appears as "#" and its status number. So reading "7g7f resign" compares as "7g7f
// #2" in the reader table, and an empty record gives an empty string.
std::string UsiMoves(const CRecordData& rec)
{
    std::string out;
    for (const CSST& sst : rec.m_Moves) {
        std::string usi;
        sst.GetUSI(usi);
        out += (out.empty() ? "" : " ") + (sst.m_nStatus == SST_MOVE ? usi : "#" + std::to_string(sst.m_nStatus));
    }
    return out;
}

// "5i4h 5a4b 4h5i 4b5a ..." n moves long.
std::string KingShuffle(int n)
{
    // Each cycle of four moves steps both kings aside and back, so the board is back at the start
    // after every fourth move and the cycle can repeat to any length. For example, n = 6 gives
    // "5i4h 5a4b 4h5i 4b5a 5i4h 5a4b".
    static const char* const s_szCycle[4] = {"5i4h", "5a4b", "4h5i", "4b5a"};
    std::string usi;
    for (int i = 0; i < n; i++)
        usi += std::string(i ? " " : "") + s_szCycle[i % 4];
    return usi;
}

// One round-trip case. A record is built from these fields and written. The line is compared with
// m_szText when one is given, then read back and checked against the start board, the moves and
// m_nReadIdx.
struct WriteRow {
    const char* m_szName;
    // Passed to MakeRecord when positive. Otherwise the record starts as an even game, and this
    // value becomes the start index only after m_szSfen has been loaded.
    int m_nStartIdx;
    const char* m_szSfen;  // a given start position (index -1 or -2), or null
    const char* m_szMoves;
    int m_nSpecial;        // a closing entry, or SST_MOVE for none
    const char* m_szText;  // the line expected, or null to check the read-back only
    int m_nReadIdx;        // the start index read back
};

// Handicap starts are written as an sfen line, so they read back as TEAI_OTHER, as the kaku row's
// text shows. The two rows with a given position read back with the index they were given. The
// last row's null moves mean a king shuffle exactly KIFU_MOVE_MAX long.
const WriteRow kWriteRows[] = {
    {"even game", TEAI_HIRATE, nullptr, "7g7f 3c3d", SST_MOVE, "position startpos moves 7g7f 3c3d", TEAI_HIRATE},
    {"even game, no moves", TEAI_HIRATE, nullptr, "", SST_MOVE, "position startpos", TEAI_HIRATE},
    {"promotion and drop", TEAI_HIRATE, nullptr, "7g7f 3c3d 8h2b+ 3a2b B*4e", SST_MOVE,
     "position startpos moves 7g7f 3c3d 8h2b+ 3a2b B*4e", TEAI_HIRATE},
    {"resignation", TEAI_HIRATE, nullptr, "7g7f", SST_RESIGN, "position startpos moves 7g7f resign", TEAI_HIRATE},
    {"suspended: no word, no trailing blank", TEAI_HIRATE, nullptr, "7g7f", SST_SUSPEND, "position startpos moves 7g7f",
     TEAI_HIRATE},
    {"suspended at once", TEAI_HIRATE, nullptr, "", SST_SUSPEND, "position startpos", TEAI_HIRATE},
    {"kaku handicap, no moves", TEAI_KAKU, nullptr, "", SST_MOVE,
     "position sfen lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", TEAI_OTHER},
    {"nimai handicap", TEAI_NIMAI, nullptr, "5a5b 7g7f", SST_MOVE, nullptr, TEAI_OTHER},
    {"kyumai handicap", TEAI_KYUMAI, nullptr, "5a5b 7g7f", SST_MOVE, nullptr, TEAI_OTHER},
    {"mate problem", TEAI_OTHER, "sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "G*5b", SST_MOVE,
     "position sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1 moves G*5b", TEAI_OTHER},
    {"full set, second player to move", TEAI_CURRENT,
     "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2", "3c3d", SST_MOVE, nullptr,
     TEAI_CURRENT},
    {"at capacity", TEAI_HIRATE, nullptr, nullptr, SST_MOVE, nullptr, TEAI_HIRATE},
};

TEST_F(UsiRecord, WrittenRecordsReadBack)
{
    for (const WriteRow& row : kWriteRows) {
        SCOPED_TRACE(row.m_szName);
        // A null m_szMoves means a record of exactly KIFU_MOVE_MAX moves, which must still write
        // and read back whole.
        const std::string moves = row.m_szMoves ? row.m_szMoves : KingShuffle(KIFU_MOVE_MAX);
        CRecordData rec = MakeRecord(row.m_nStartIdx > 0 ? row.m_nStartIdx : TEAI_HIRATE, "");
        // A given position replaces the even-game board. The start index and the start diagram are
        // then set from it, so the record agrees with itself before it is written.
        if (row.m_szSfen) {
            ASSERT_TRUE(rec.m_StartBoard.InitSFEN(row.m_szSfen));
            rec.m_nStartIdx = row.m_nStartIdx;
            rec.m_strStartDiagram = rec.m_StartBoard.GetBODString(row.m_nStartIdx, 0);
        }
        AddUsiMoves(rec, moves);
        // The closing entry goes after the moves. A suspension adds an entry that the writer
        // leaves out of the line, as the suspended rows' texts show.
        if (row.m_nSpecial != SST_MOVE)
            AddSpecial(rec, row.m_nSpecial);
        std::string text;
        WriteUSI(text, rec);
        if (row.m_szText) {
            EXPECT_EQ(text, row.m_szText);
        }
        CRecordData back;
        // Every written line must read back. On failure the reader's reason is printed.
        ASSERT_EQ(ReadUSI(text, back), 1) << back.m_strError;
        EXPECT_EQ(back.m_nStartIdx, row.m_nReadIdx);
        // Start boards are compared as sfen text, which also holds for handicaps although their
        // index comes back as TEAI_OTHER.
        EXPECT_EQ(back.m_StartBoard.GetSFENString(0), rec.m_StartBoard.GetSFENString(0));
        // A resignation comes back; a suspended game has no USI word.
        const bool bWord = row.m_nSpecial != SST_MOVE && row.m_nSpecial != SST_SUSPEND;
        // A resignation reappears as a "#n" entry after the moves. With no closing word, the moves
        // alone must match.
        EXPECT_EQ(UsiMoves(back), bWord ? moves + " #" + std::to_string(row.m_nSpecial) : moves);
        // The reader leaves one comment slot more than there are entries, whatever the record's
        // length.
        EXPECT_EQ(back.m_strComment.size(), back.m_Moves.size() + 1);
    }
}

// One reader case. m_nResult is the expected return of ReadUSI: 1 for an accepted text, 0 for a
// refused one.
struct ReadRow {
    const char* m_szName;
    std::string m_strText;
    int m_nResult;
    const char* m_szMoves;  // read moves (#n a closing entry of status n) or the reason's part
};

// A token of 8 bytes is refused as too long before any move reading, while a 7-byte token reaches
// the move reader and fails there. The "capacity" row shows that a closing word needs a slot too:
// KIFU_MOVE_MAX moves alone read back in the write table, but are refused once "resign" follows.
std::vector<ReadRow> ReadRows()
{
    return {
        {"nothing after moves", "position startpos moves", 1, ""},
        {"blank after moves", "position startpos moves ", 1, ""},
        {"line end after moves", "position startpos moves\r\n", 1, ""},
        {"moves over several lines", "position startpos moves 7g7f\r\n3c3d\n", 1, "7g7f 3c3d"},
        {"resignation ends the record", "position startpos moves 7g7f 3c3d resign 2g2f", 1, "7g7f 3c3d #2"},
        {"declaration", "position startpos moves 7g7f win", 1, "7g7f #9"},
        {"pass between moves", "position startpos moves 7g7f pass 2g2f", 1, "7g7f #1 2g2f"},
        {"pass, then the side that passed moves again", "position startpos moves pass 3c3d", 1, "#1 3c3d"},
        {"without position", "startpos moves 7g7f", 1, "7g7f"},
        {"sfen of the even game", "position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
                                  " moves 7g7f", 1, "7g7f"},
        {"token of 8 bytes", "position startpos moves 7g7f7g7f", 0, "長すぎる指し手"},
        {"token of 7 bytes goes to the move reader", "position startpos moves 7g7f+ab", 0, "指し手エラー [7g7f+ab]"},
        {"illegal move", "position startpos moves 7g7f 7g7f", 0, "指し手エラー [7g7f]"},
        {"move of the wrong side", "position startpos moves 3c3d", 0, "指し手エラー"},
        {"unreadable position", "position sfen lnsgkgsnl/9/9 b - 1 moves 7g7f", 0, "局面エラー"},
        {"empty text", "", 0, "局面エラー"},
        {"capacity", "position startpos moves " + KingShuffle(KIFU_MOVE_MAX) + " resign", 0, "手数が多すぎる"},
        {"over capacity", "position startpos moves " + KingShuffle(KIFU_MAX + 1), 0, "手数が多すぎる"},
    };
}

TEST_F(UsiRecord, ReaderTable)
{
    for (const ReadRow& row : ReadRows()) {
        SCOPED_TRACE(row.m_szName);
        CRecordData rec;
        // DetectSFEN must give the same verdict as ReadUSI on each row.
        ASSERT_EQ(ReadUSI(row.m_strText, rec), row.m_nResult) << rec.m_strError;
        EXPECT_EQ(DetectSFEN(row.m_strText), row.m_nResult);
        if (row.m_nResult)
            EXPECT_EQ(UsiMoves(rec), row.m_szMoves);
        else
            EXPECT_NE(rec.m_strError.find(row.m_szMoves), std::string::npos) << rec.m_strError;
        // Even a refused text must not leave more than KIFU_MOVE_MAX entries in the record.
        EXPECT_LE(rec.m_Moves.size(), static_cast<std::size_t>(KIFU_MOVE_MAX));
    }
}

// A pass is written as "pass" and reads back in its place, the moves after it with it.
TEST_F(UsiRecord, PassReadsBackAsWritten)
{
    // WithPass comes from the shared test helpers. The expected line shows its three entries, with
    // the pass written as a word between the moves.
    const CRecordData rec = WithPass();
    std::string text;
    WriteUSI(text, rec);
    EXPECT_EQ(text, "position startpos moves 7g7f pass 2g2f");
    CRecordData back;
    ASSERT_EQ(ReadUSI(text, back), 1) << back.m_strError;
    ASSERT_EQ(back.m_Moves.size(), rec.m_Moves.size());
    for (std::size_t i = 0; i < rec.m_Moves.size(); i++)
        ExpectSameMove(rec.m_Moves[i], back.m_Moves[i], static_cast<int>(i));
}

// The document's text of a loaded record is the text it loaded, handicaps included; a refused text
// leaves the game as it was.
TEST_F(UsiRecord, DocumentLoadsAndWritesTheSameLine)
{
    // The handicap line is produced by the writer itself, so this case checks load and rewrite
    // rather than a handicap sfen typed into the test.
    const std::string kyumai = [] {
        CRecordData rec = MakeRecord(TEAI_KYUMAI, "5a5b 7g7f");
        std::string text;
        WriteUSI(text, rec);
        return text;
    }();
    // An even game with a promotion, a handicap start, and a given position with a drop must each
    // load and be written back unchanged.
    for (const std::string& text : {std::string("position startpos moves 7g7f 3c3d 8h2b+"), kyumai,
                                    std::string("position sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1 moves G*5b")}) {
        SCOPED_TRACE(text);
        auto doc = MakeDoc();
        CTestFileUi ui;
        // The document reports refusals through m_pFileUi, and the test's ui collects them.
        doc->m_pFileUi = &ui;
        ASSERT_EQ(doc->LoadKifText(KIF_KIND_USI, text), 1);
        std::string written;
        doc->GetSfenText(&written);
        EXPECT_EQ(written, text);
        // The snapshot taken after the good load is compared after the refused load, which must
        // leave the document as it was.
        const std::string before = DocSnapshot(*doc);
        EXPECT_EQ(doc->LoadKifText(KIF_KIND_USI, "position startpos moves 7g7f 7g7f"), 0);
        EXPECT_EQ(DocSnapshot(*doc), before);
        // Exactly one message is shown for the refusal, and it names the offending move.
        ASSERT_EQ(ui.m_Messages.size(), 1u);
        EXPECT_NE(ui.m_Messages[0].find("指し手エラー [7g7f]"), std::string::npos);
    }
}

}  // namespace
