// Game records for the tests of the record-folder tools, made from USI moves and written by the record
// writers, so that the fixtures stay short and always read back.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../records/records_test_util.h"  // Cp932()
#include "board/board.h"
#include "platform/codepage.h"
#include "records/csa.h"
#include "records/kif.h"
#include "records/record_data.h"

// Quiet opening moves of both sides, legal from the even start in this order.
inline const std::vector<std::string> kQuietMoves = {
    "7g7f", "3c3d", "2g2f", "8c8d", "2f2e", "8d8e", "6i7h", "4a3b", "3i3h", "7a7b",
    "5i6h", "5a4b", "4i5h", "6a5b", "9g9f", "9c9d", "1g1f", "1c1d", "4g4f", "6c6d", "3g3f", "7c7d"};

// The first n quiet moves, after the given ones.
inline std::vector<std::string> QuietMoves(std::size_t n, std::vector<std::string> before = {})
{
    before.insert(before.end(), kQuietMoves.begin(), kQuietMoves.begin() + static_cast<long>(n));
    return before;
}

struct CRecordFixture {
    CRecordData m_Record;
    std::vector<CBoard> m_Positions;  // [i]: the position before entry i, and the one after the last move
};

// A record from the start of the handicap nTeai, or, with a diagram SFEN, from that position with the
// move number nDiagramTesu; the moves, then the resignation of the side to move when bResign.
inline CRecordFixture MakeRecord(const std::vector<std::string>& moves, int nTeai = TEAI_HIRATE,
                                 const std::string& diagramSfen = "", int nDiagramTesu = 0, bool bResign = true)
{
    CRecordFixture fixture;
    CRecordData& rec = fixture.m_Record;
    rec.Reset();
    CBoard board{};
    if (diagramSfen.empty()) {
        EXPECT_TRUE(board.InitTeai(nTeai));
        rec.m_nStartIdx = nTeai;
    } else {
        EXPECT_TRUE(board.InitSFEN(diagramSfen)) << diagramSfen;
        board.m_nTesu = static_cast<std::uint16_t>(nDiagramTesu);
        rec.m_strStartDiagram = board.GetBODString(TEAI_HIRATE, 1);
        rec.m_nStartIdx = TEAI_CURRENT;
    }
    rec.m_StartBoard = board;
    for (const std::string& usi : moves) {
        fixture.m_Positions.push_back(board);
        CSST sst;
        EXPECT_TRUE(sst.SetFromUSI(usi, board)) << usi;
        rec.m_Moves.push_back(sst);
        rec.m_nTime.push_back(0);
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(sst, undo);
    }
    fixture.m_Positions.push_back(board);
    if (bResign) {
        CSST sst;
        MakeSpecialEntry(sst, board.m_nSide, SST_RESIGN);
        rec.m_Moves.push_back(sst);
        rec.m_nTime.push_back(0);
    }
    return fixture;
}

inline std::string KifText(const CRecordData& record)
{
    std::string text;
    WriteKIF(text, record);
    return text;
}

inline std::string CsaText(const CRecordData& record)
{
    std::string text;
    WriteCSA(text, record);
    return text;
}
