/*
 * Measures how well the move ordering places the moves actually played. Run finds a folder's
 * record files, reads each as KIF or KI2 and replays it; at every position the generated moves are
 * scored and sorted, and the played move's place and the scores go to m_Stats. Positions that
 * m_Stats flags are written to the report as numbered entries. The report is built in m_Report and
 * put in place only at the end. The earlier reports are then rotated through a CFileChangeSet that
 * is committed, or rolled back on failure.
 */
#include "tools/move_order.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "board/board.h"
#include "platform/codepage.h"
#include "records/ki2.h"
#include "records/kif.h"
#include "records/record_data.h"
#include "records/record_text.h"
#include "search/ordering.h"
#include "shared/info_window.h"
#include "shared/utility.h"
#include "tools/file_find.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kRed = 0x000080;
constexpr COLORREF kBlue = 0x800000;
constexpr int kOldReports = 5;

std::string Printf(const char* pFormat, int a, int b = 0)
{
    char text[128];
    // Text longer than the 128-byte buffer is cut. Both ints are always passed, and one-number
    // formats leave the second unused.
    std::snprintf(text, sizeof(text), pFormat, a, b);
    return text;
}

bool SameMove(const CSST& a, const CSST& b)
{
    // Every field except the score is compared, so a list entry matches the played move whatever
    // score it got.
    return a.m_nSrcKind == b.m_nSrcKind && a.m_nSrcOwner == b.m_nSrcOwner && a.m_nSrcPos == b.m_nSrcPos &&
           a.m_nAfterPos == b.m_nAfterPos && a.m_bAfterNari == b.m_bAfterNari && a.m_nStatus == b.m_nStatus;
}

}  // namespace

void SelectionOrder(CSSTBase& list)
{
    // Selection sort, highest score first. Equal scores need not keep their order: 1, 1, 2 becomes
    // 2, 1, 1, with the first 1 swapped to the end.
    for (int i = 0; i < list.m_nSize; i++) {
        int nBest = i;
        for (int j = i + 1; j < list.m_nSize; j++)
            if (list[j].m_nScore > list[nBest].m_nScore)
                nBest = j;
        if (nBest != i)
            std::swap(list[i], list[nBest]);
    }
}

std::string SSTAnalysisOldReport(const std::string& reportPath, int n)
{
    const std::filesystem::path path(reportPath);
    // Example: "dir/report.txt" with n = 3 gives "dir/report03.txt".
    std::filesystem::path old = path.parent_path() / path.stem();
    old += Printf("%02d", n);
    old += path.extension();
    return old.string();
}

bool RotateSSTAnalysisReports(const std::string& reportPath, CFileChangeSet& changes)
{
    // Oldest first: 04 is removed, then each copy moves up one from 03 down to 00, so no move
    // lands on a file still needed, and the report becomes 00 last. The first failing step returns
    // false, and what was done stays in changes for a rollback.
    if (!changes.Remove(SSTAnalysisOldReport(reportPath, kOldReports - 1)))
        return false;
    for (int n = kOldReports - 1; n > 0; n--)
        if (!changes.Move(SSTAnalysisOldReport(reportPath, n - 1), SSTAnalysisOldReport(reportPath, n)))
            return false;
    return changes.Move(reportPath, SSTAnalysisOldReport(reportPath, 0));
}

std::string SSTAnalysisReportProblem(const std::string& reportPath, const std::vector<std::string>& inputs)
{
    std::vector<std::string> names{reportPath};
    for (int n = 0; n < kOldReports; n++)
        names.push_back(SSTAnalysisOldReport(reportPath, n));
    for (const std::string& name : names) {
        struct stat st;
        // lstat does not follow links, so a link at any of these names is refused as not a regular
        // file; a name that does not exist is accepted.
        if (lstat(name.c_str(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            return name + ": " + std::strerror(errno);
        }
        if (!S_ISREG(st.st_mode))
            return name + ": not a regular file";
        // The report and its rotation change only files of their own, never a record the run reads.
        for (const std::string& input : inputs) {
            struct stat in;
            // The same device and inode means the same file under another name, links included.
            if (stat(input.c_str(), &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino)
                return name + ": is the record " + input + ", which the analysis reads";
        }
    }
    return {};
}

void GenOrderedMoves(CBoard& board, CSSTBase& list)
{
    // Only the low bit of m_nSide picks the side to move.
    const int side = board.m_nSide & 1;
    list.GenAll(board, side, 1, 0);
    // When IsOute holds for the other side, the list goes through MarkLegal, and entries scored 0
    // are removed before scoring.
    if (board.IsOute(side ^ 1)) {
        list.MarkLegal(board, 0);
        list.RemoveByScore(0);
    }
    COrderingAnalysis analysis;
    analysis.Reset(0, 0);
    board.Analyze(&analysis.m_Analysis, nullptr);
    // Each move is scored against the same position analysis, then the list is sorted best first.
    for (int i = 0; i < list.m_nSize; i++)
        list[i].CalcScore(board, nullptr, nullptr, nullptr, &analysis, nullptr, 0, 1, 1000, 0);
    SelectionOrder(list);
}

CSSTAnalysis::CSSTAnalysis(CSSTAnalysisOptions options)
    : m_Options(std::move(options)), m_List(SST_LIST_MAX)
{
    // The reserve is made once, so the per-position score lists reuse the same storage.
    m_nScores.reserve(SST_LIST_MAX);
}

CSSTAnalysis::~CSSTAnalysis() = default;

double CSSTAnalysis::Now() const
{
    if (m_Options.fnClock)
        return m_Options.fnClock();
    // Counter ticks divided by ticks per second give seconds; only differences of two readings are
    // used.
    return static_cast<double>(QueryPerformanceCounter()) / static_cast<double>(QueryPerformanceFrequency());
}

// The report is a Shift-JIS text like the records beside it.
void CSSTAnalysis::Write(const std::string& text)
{
    std::string bytes;
    if (!Utf8ToCp932(text, bytes))
        bytes = text;
    m_Report.Append(bytes);
}

CSSTAnalysisTally CSSTAnalysis::Run(const CToolRun& run)
{
    CSSTAnalysisTally tally;
    m_Stats = CMoveOrderStats();
    m_nMissed = 0;
    const std::vector<std::string> files = FindFiles(m_Options.strInputFolder, "*.KI?");
    // The report's names are checked before opening, so a refused name stops the run before any
    // record is read.
    tally.m_strError = SSTAnalysisReportProblem(m_Options.strReportPath, files);
    if (tally.m_strError.empty() && !m_Report.Open(m_Options.strReportPath))
        tally.m_strError = m_Report.Error();
    if (!tally.m_strError.empty()) {
        OutputLog("      ... 出力ファイルが開けません\r\n", kRed, 0);
        OutputLog("      ... " + tally.m_strError + "\r\n", kRed, 0);
        return tally;
    }
    tally.m_bReportOpened = true;
    const double dStart = Now();
    // With no date hook, the system's date and time head the report.
    Write((m_Options.fnDateTime ? m_Options.fnDateTime() : GetDateTimeText()) + "\r\n");

    OutputLog("\r\n" + std::string(57, '-') + "\r\n", kBlack, 0);
    OutputLog("指し手解析を開始します\r\n", kBlack, 0);
    tally.m_nFiles = static_cast<int>(files.size());
    const std::string countLine = Printf("対象ファイル数：%d\r\n", tally.m_nFiles);
    OutputLog(countLine, kBlack, 0);
    Write(countLine + "\r\n");

    // The stop is checked only between files, so a file already begun is analysed to its end.
    for (int n = 1; n <= tally.m_nFiles && !run.Stopped(); n++) {
        const std::string& path = files[n - 1];
        const std::string name = std::filesystem::path(path).filename().string();
        OutputLog(Printf("  %4d/%4d  ", n, tally.m_nFiles) + name + "\r\n", kBlack, 0);
        run.Progress(n, tally.m_nFiles, name);
        // AnalyzeFile returns nonzero for a file that was read and replayed.
        if (AnalyzeFile(path) != 0) {
            tally.m_nFilesDone++;
        } else {
            OutputLog("      ... 読み込み失敗\r\n", kRed, 0);
            tally.m_nFilesFailed++;
        }
    }

    // The report is put in place before the end is logged: who sees the end finds the report there. The
    // earlier reports move only for a report that is complete on the disk, and move back when it cannot
    // take its place.
    const std::vector<std::string> summary = m_Stats.SummaryLines(Now() - dStart);
    for (const std::string& line : summary)
        Write(line);
    std::string error;
    if (m_Report.Close()) {
        CFileChangeSet changes;
        if (RotateSSTAnalysisReports(m_Options.strReportPath, changes) && changes.Commit(m_Report)) {
            changes.Finish();
        } else {
            // If a step fails, Rollback tries to restore the earlier reports, and Left() names
            // what it could not restore.
            error = changes.Error();
            if (!changes.Rollback())
                tally.m_strNotRestored = changes.Left();
        }
    } else {
        error = m_Report.Error();
    }
    // The summary is logged whether or not the report was put in place.
    OutputLog("\r\n", kBlue, 0);
    OutputLog("指し手解析が終了しました\r\n", kBlue, 0);
    for (const std::string& line : summary)
        OutputLog(line, kBlack, 0);
    OutputLog(std::string(57, '-') + "\r\n", kBlack, 0);
    tally.m_nMissed = m_nMissed;
    if (!error.empty()) {
        tally.m_strError = error;
        OutputLog("      ... 出力ファイルに書き込めません\r\n", kRed, 0);
        OutputLog("      ... " + tally.m_strError + "\r\n", kRed, 0);
        if (!tally.m_strNotRestored.empty())
            OutputLog("      ... " + tally.m_strNotRestored + "\r\n", kRed, 0);
        // On failure the report being written is discarded, and m_bReportWritten stays false.
        m_Report.Discard();
        return tally;
    }
    tally.m_bReportWritten = true;
    return tally;
}

int CSSTAnalysis::AnalyzeFile(const std::string& path)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        OutputLog("      ... ファイルが開けません\r\n", kRed, 0);
        return 0;
    }
    const std::string ext = LastCharsUpper(path, 3);
    // The last three letters, upper-cased, pick the reader. The search pattern *.KI? can also find
    // names neither reader takes, and those fail here.
    int (*pReader)(std::string_view, CRecordData&) = ext == "KIF" ? ReadKIF : ext == "KI2" ? ReadKI2 : nullptr;
    if (pReader == nullptr) {
        OutputLog("      ... 不明な拡張子:[" + ext + "]\r\n", kRed, 0);
        return 0;
    }
    std::string text;
    std::string error;
    CRecordData record;
    // Decoding and parsing failures share one message.
    if (!DecodeRecordBytes(bytes, text, error) || !pReader(text, record)) {
        OutputLog("      ... 読み込みに失敗しました。棋譜ファイル内容に問題があります。\r\n", kRed, 0);
        return 0;
    }
    return AnalyzeGame(record.m_StartBoard, record.m_Moves);
}

int CSSTAnalysis::AnalyzeGame(const CBoard& start, const std::vector<CSST>& moves)
{
    // A copy is moved along, so the record's start board is left unchanged.
    CBoard board = start;
    for (const CSST& played : moves) {
        // A special entry stands in no move list; its position still counts with its list.
        AnalyzePosition(board, played);
        CBoardUndo undo;
        board.SaveUndo(undo);
        board.Move(played, undo);
    }
    // Every record that reaches this point counts as done.
    return 1;
}

// The position before the played move: its ordered list, the played move's place and the counters.
void CSSTAnalysis::AnalyzePosition(CBoard& board, const CSST& played)
{
    const int nPhase = board.CalcProgress(0);
    // The list is a view over m_List's storage, reused for each position.
    CSSTBase list(m_List.data(), static_cast<int>(m_List.size()));
    GenOrderedMoves(board, list);
    int nPlace = -1;
    m_nScores.clear();
    for (int i = 0; i < list.m_nSize; i++) {
        m_nScores.push_back(list[i].m_nScore);
        // Only the first equal entry counts; nPlace stays -1 when the played move is not in the
        // list.
        if (nPlace < 0 && SameMove(list[i], played))
            nPlace = i;
    }
    if (m_Stats.AddPosition(nPhase, m_nScores, nPlace))
        WriteMissed(board, list[nPlace], nPlace);
}

void CSSTAnalysis::WriteMissed(const CBoard& board, const CSST& played, int nPlace)
{
    // Numbering starts at 1 and runs across all files of one run, since Run resets it.
    m_nMissed++;
    std::string move;
    played.GetString(move);
    Write(board.GetBODString(0, 0) + "\r\n");
    Write(Printf("NO.%d\r\n", m_nMissed));
    Write("最善手：" + move + "\r\n");
    // The place is the 0-based index in the sorted list.
    Write(Printf("順位：%d\r\n", nPlace));
    Write(Printf("スコア：%d\r\n", played.m_nScore));
    Write("---------------------------------------------\r\n\r\n");
}
