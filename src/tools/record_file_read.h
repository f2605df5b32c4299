// What the mate-problem and start-position tools share: reading one game record file of a folder, and the
// log entry of a move that does not belong to the side to move.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/record_data.h"

enum {
    RECORD_FILE_READ = 0,       // the record was read
    RECORD_FILE_NOT_OPENED,     // the file could not be opened
    RECORD_FILE_REFUSED,        // the bytes did not decode or the reader refused the text
};

// Reads a KIF (bCsa false) or CSA record file, CP932 or UTF-8, into record.
int ReadRecordFile(const std::string& path, bool bCsa, CRecordData& record);
// True for the start positions the tools take: the even game, or a start diagram the reader counts as a
// full set of pieces.
bool IsFullStart(const CRecordData& record);
// "### 局面と指し手の手番が違う？", the position's diagram and the move.
void LogWrongSideMove(const CBoard& board, const CSST& move);

// A position in its packed form (CBoard::Pack): the side to move, the piece count, two bytes a piece.
struct CPackedPosition {
    std::uint8_t m_Bytes[2 + 2 * KOMA_MAX] = {};

    static CPackedPosition Of(const CBoard& board);
    // The position with the given ply; false when the bytes make none (the board is then unchanged).
    bool Unpack(CBoard& board, int nTesu) const;
    // The key two equal positions share: the first player's hand packed, XOR the position's hash.
    static std::uint64_t SeenKey(const CBoard& board) { return board.MochigomaPack ^ board.m_nHash; }
};
