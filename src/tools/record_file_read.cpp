/*
 * Reads a game record file in three steps: raw bytes, decoded text, then the parsed record. A file
 * that cannot be opened gets its own code, apart from a record that does not decode or parse. The
 * file also holds the start-position test, the log entry for a wrong-side move, and the packed
 * form that stores a position compactly.
 */
#include "tools/record_file_read.h"

#include "platform/file_io.h"
#include "records/csa.h"
#include "records/kif.h"
#include "records/record_text.h"
#include "shared/info_window.h"

int ReadRecordFile(const std::string& path, bool bCsa, CRecordData& record)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return RECORD_FILE_NOT_OPENED;
    std::string text;
    std::string error;
    // The decoder's error text is not kept; a decoding failure and a parse failure both return
    // RECORD_FILE_REFUSED.
    if (!(bCsa ? DecodeCsaBytes(bytes, text, error) : DecodeRecordBytes(bytes, text, error)))
        return RECORD_FILE_REFUSED;
    if (!(bCsa ? ReadCSA(text, record) : ReadKIF(text, record)))
        return RECORD_FILE_REFUSED;
    return RECORD_FILE_READ;
}

bool IsFullStart(const CRecordData& record)
{
    return record.m_nStartIdx == TEAI_HIRATE || record.m_nStartIdx == TEAI_CURRENT;
}

void LogWrongSideMove(const CBoard& board, const CSST& move)
{
    OutputLog("### 局面と指し手の手番が違う？\r\n", 0x000000, 0);
    OutputLog(board.GetBODString(TEAI_HIRATE, 0), 0x000000, 0);
    move.LogText();
}

CPackedPosition CPackedPosition::Of(const CBoard& board)
{
    CPackedPosition packed;
    board.Pack(packed.m_Bytes);
    return packed;
}

bool CPackedPosition::Unpack(CBoard& board, int nTesu) const
{
    // CBoard::Unpack reports success as a nonzero value, which is turned into a bool here.
    return board.Unpack(m_Bytes, nTesu) != 0;
}
