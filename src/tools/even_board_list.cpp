/*
 * Builds the start-position list from a folder of game records: each CSA or KIF file is read in
 * name order, records that IsFullStart accepts are replayed to ply 14, and each position is kept
 * once by its seen-key. The positions are then shuffled with a seeded generator and written as
 * numbered BOD blocks in CP932. CEvenBoardList holds the state these steps share: the packed
 * positions, the set of keys met so far and the result counters. Make fixes the order: open the
 * output and write its header, read the folder, shuffle, write the blocks, then commit.
 */
#include "tools/even_board_list.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <unordered_set>
#include <vector>

#include "board/board.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "shared/info_window.h"
#include "tools/file_find.h"
#include "tools/record_file_read.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
// Reading stops once this many positions are held; each record adds at most one and the check
// comes before each file, so the list never grows past it.
constexpr std::size_t kMaxPositions = 1000000;
// The ply the positions are taken at; Walk collects them there and WriteBlocks unpacks them with
// the same ply.
constexpr int kListPly = 14;

void Log(const std::string& text) { OutputLog(text, kBlack, 0); }

// A draw in [0, nBound) without the bias of a plain remainder: draws from the top end that would
// favour the small values are thrown back.
std::uint32_t Draw(std::mt19937& generator, std::uint32_t nBound)
{
    // Example with nBound 3: 2^32 % 3 is 1, so nLimit is 2^32 - 1 and only the single top value is
    // drawn again, leaving 4294967295 values that split evenly over 0, 1 and 2.
    const std::uint64_t nRange = std::uint64_t{1} << 32;
    const std::uint64_t nLimit = nRange - nRange % nBound;
    std::uint64_t n = generator();
    while (n >= nLimit)
        n = generator();
    return static_cast<std::uint32_t>(n % nBound);
}

class CEvenBoardList {
public:
    CEvenBoardList(const CEvenBoardListHooks& hooks, const CToolRun& run) : m_Hooks(hooks), m_Run(run) {}
    CEvenBoardListResult Make(const std::string& folder, const std::string& outPath, std::uint32_t nSeed);

private:
    void ReadFolder(const std::string& folder);
    void ReadRecord(const std::string& path, bool bCsa);
    void Walk(const CRecordData& record);
    void Shuffle(std::uint32_t nSeed);
    bool WriteBlocks(CReplacementFile& out);
    void Message(const std::string& text) const;

    CEvenBoardListHooks m_Hooks;
    CToolRun m_Run;
    CEvenBoardListResult m_Result;
    std::vector<CPackedPosition> m_Positions;
    std::unordered_set<std::uint64_t> m_Seen;
};

// Without a message hook the text goes to the log, with a line break added.
void CEvenBoardList::Message(const std::string& text) const
{
    if (m_Hooks.m_fnMessage)
        m_Hooks.m_fnMessage(text);
    else
        Log(text + "\r\n");
}

// The list is written to a temporary file beside the output and put in its place only when complete:
// a stop or a failed write leaves the list of an earlier run as it was.
CEvenBoardListResult CEvenBoardList::Make(const std::string& folder, const std::string& outPath, std::uint32_t nSeed)
{
    Log("■局面作成 開始\r\n");
    // The output is opened and its header written before any record is read, so an output that
    // cannot be opened fails at once.
    CReplacementFile out;
    std::string header;
    Utf8ToCp932("# 対局用初期盤面リスト\r\n\r\n", header);
    if (!out.Open(outPath) || !out.Append(header)) {
        m_Result.m_strError = out.Error();
        Log(out.Error() + "\r\n");
        Message("結果ファイル[" + std::filesystem::path(outPath).filename().string() +
                "]が書き込みオープンできませんでした\n" + out.Error());
        return m_Result;
    }
    ReadFolder(folder);
    if (m_Result.m_bStopped) {
        Log("■中断しました 結果ファイルは書き換えていません\r\n");
        return m_Result;
    }
    Log("■局面をランダムに並び替え 開始\r\n");
    Shuffle(nSeed);
    Log("■局面をランダムに並び替え 完了\r\n");
    Log("■ファイル出力開始\r\n");
    // The && skips Commit when any block failed to append, so the replacement happens only for a
    // complete list.
    m_Result.m_bWritten = WriteBlocks(out) && out.Commit();
    Log("■ファイル 完了\r\n");
    if (!m_Result.m_bWritten) {
        m_Result.m_strError = out.Error();
        Log(out.Error() + "\r\n");
    }
    Message(m_Result.m_bWritten ? "終了しました" : "結果ファイル[" + outPath + "]に書き込めませんでした\n" + out.Error());
    return m_Result;
}

void CEvenBoardList::ReadFolder(const std::string& folder)
{
    Log("\r\n");
    Log(std::string(57, '-') + "\r\n");
    Log("CSA/KIFファイルの読み込みを開始\r\n");
    Log("対象フォルダ：" + folder + "\r\n");
    const std::vector<std::string> entries = FindFiles(folder, "*");
    for (const std::string& path : entries) {
        // The limit is tested before the stop flag, so a full list ends the reading without
        // counting as stopped.
        if (m_Positions.size() >= kMaxPositions)
            break;
        if (m_Run.Stopped()) {
            m_Result.m_bStopped = true;
            break;
        }
        m_Result.m_nEntries++;
        // The type comes from the last three characters, case-insensitively. Other files are still
        // counted as entries and reported to Progress but are not read.
        const std::string ext = LastCharsUpper(path, 3);
        if (ext == "CSA" || ext == "KIF")
            ReadRecord(path, ext == "CSA");
        m_Run.Progress(m_Result.m_nEntries, static_cast<int>(entries.size()), path);
    }
    Log("棋譜ファイルの読み込み終了 ファイル数:" + std::to_string(m_Result.m_nEntries) + "\r\n");
}

void CEvenBoardList::ReadRecord(const std::string& path, bool bCsa)
{
    CRecordData record;
    const int nRead = ReadRecordFile(path, bCsa, record);
    // Only a read that fully succeeded and starts from the full position is walked. Any other read
    // result is passed over without a line in the log.
    if (nRead == RECORD_FILE_NOT_OPENED)
        Log(path + "  ... ファイルが開けません\r\n");
    else if (nRead == RECORD_FILE_READ && IsFullStart(record))
        Walk(record);
}

// The position at ply 14 of the game, unless it ends before or was met already.
void CEvenBoardList::Walk(const CRecordData& record)
{
    CBoard board = record.m_StartBoard;
    for (const CSST& move : record.m_Moves) {
        // Any non-move entry ends the walk. The test comes before the ply check, so a position is
        // kept only when the record holds one more real move after ply 14.
        if (move.m_nStatus != SST_MOVE)
            return;
        // A move by the wrong side is logged and the whole game is dropped.
        if (move.m_nSrcOwner != board.m_nSide) {
            LogWrongSideMove(board, move);
            return;
        }
        if (board.m_nTesu == kListPly) {
            // insert reports second as true only for a key not met before, so a repeated position
            // is skipped.
            if (m_Seen.insert(CPackedPosition::SeenKey(board)).second)
                m_Positions.push_back(CPackedPosition::Of(board));
            return;
        }
        // Each move gets a fresh undo log, and the board is never taken back.
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(move, undo);
    }
}

// Fisher-Yates: every order equally likely, the same order for the same seed and input.
void CEvenBoardList::Shuffle(std::uint32_t nSeed)
{
    // For 3 positions: i = 3 swaps slot 2 with a draw from 0..2, then i = 2 swaps slot 1 with a
    // draw from 0..1. Draw never receives a bound below 2.
    std::mt19937 generator(nSeed);
    for (std::size_t i = m_Positions.size(); i > 1; i--)
        std::swap(m_Positions[i - 1], m_Positions[Draw(generator, static_cast<std::uint32_t>(i))]);
}

bool CEvenBoardList::WriteBlocks(CReplacementFile& out)
{
    // Each packed position is unpacked onto a copy of the even start board. One that fails to
    // unpack is skipped without using a number, so the block numbers stay consecutive.
    CBoard base{};
    base.InitHirate();
    for (const CPackedPosition& packed : m_Positions) {
        CBoard board = base;
        if (!packed.Unpack(board, kListPly))
            continue;
        m_Result.m_nPositions++;
        const std::string block = "# NO." + std::to_string(m_Result.m_nPositions) + "\r\n<BOARD>\r\n" +
                                  board.GetBODString(TEAI_HIRATE, 1) + "</BOARD>\r\n\r\n";
        std::string bytes;
        Utf8ToCp932(block, bytes);
        // The first failed append ends the writing, and Make then leaves the old file in place.
        if (!out.Append(bytes))
            return false;
    }
    return true;
}

}  // namespace

// Each call builds a fresh list, so no positions or keys carry over from one run to the next.
CEvenBoardListResult MakeEvenBoardList(const std::string& folder, const std::string& outPath, std::uint32_t nSeed,
                                       const CEvenBoardListHooks& hooks, const CToolRun& run)
{
    CEvenBoardList list(hooks, run);
    return list.Make(folder, outPath, nSeed);
}
