/*
 * Runs the performance measuring: each pattern of a file becomes a search request, is searched
 * through IToolSearch, and counts as solved when its best move is one of the expected ones.
 * MeasureOneFile builds one result line per file from a header and the items of the searched
 * patterns. AppendLine then appends that line in CP932 with CR LF, asking whether to retry when
 * the write fails. MeasureAll runs this over the thirteen AnalysisNN files, adding each file's
 * counts to m_Totals, and appends a summary line only after every file ran to its end. CheckAll
 * reads and probes the same files first, without searching or writing.
 */
#include "tools/measure.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/textwidth.h"
#include "search/engine_data.h"
#include "shared/info_window.h"

namespace {

constexpr const char* kVersion = "3.9.0";
constexpr COLORREF kPatternColour = 0x800000;
constexpr std::size_t kShownDiagramBytes = 2000;  // a whole diagram, with room to spare
constexpr const char* kSummaryName = "AnalysisResult.txt";

std::string Format(const char* szFormat, auto... values)
{
    // The first snprintf only measures the text. The second writes into a string of that length,
    // with size()+1 leaving room for the terminator. A negative length gives an empty string.
    const int n = std::snprintf(nullptr, 0, szFormat, values...);
    std::string text(n > 0 ? n : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, szFormat, values...);
    return text;
}

std::string TrimRight(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// " 正解n(p%)": a file or run without patterns shows 0%.
int Percent(unsigned nCorrect, unsigned nPatterns)
{
    // The product is taken in 64 bits so large counts cannot overflow before the division, and the
    // division truncates: 7 correct of 9 gives 700 / 9 = 77.
    return nPatterns == 0 ? 0 : static_cast<int>(nCorrect * 100ULL / nPatterns);
}

// A result line as the file holds it: CP932 with CR LF. A character CP932 lacks (a comment or a
// pattern name from a UTF-8 file) becomes "?" rather than losing the line.
std::string ToResultBytes(const std::string& line)
{
    std::string crlf;
    // Each LF gets a CR in front of it, so "a\nb" becomes "a\r\nb" before any conversion.
    for (char c : line) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    std::string bytes;
    // The whole line is converted in one call first; only when that fails is it redone one UTF-8
    // character at a time.
    if (Utf8ToCp932(crlf, bytes))
        return bytes;
    bytes.clear();
    std::size_t pos = 0;
    char32_t ch = 0;
    std::size_t nLength = 0;
    while (pos < crlf.size()) {
        std::string one;
        // A byte that does not start a valid UTF-8 sequence becomes one "?", and the scan moves on
        // by one byte so the rest of the line still converts.
        if (!DecodeUtf8At(crlf, pos, ch, nLength)) {
            bytes += '?';
            pos++;
            continue;
        }
        bytes += Utf8ToCp932(crlf.substr(pos, nLength), one) ? one : std::string("?");
        pos += nLength;
    }
    return bytes;
}

std::string RootOf(const std::string& folder)
{
    // An empty folder stays empty, so file names are used as they stand; "data" becomes "data/",
    // and "data/" is kept.
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// A best move that is no move of the board (none found, resignation, a declaration) never solves a
// pattern, whatever the list holds.
bool IsRealMove(const CSST& sst) { return sst.m_nSrcOwner != 255 && sst.m_nStatus == SST_MOVE; }

}  // namespace

std::string MeasureHeader(int nLevel, const CMeasureDate& date)
{
    // The level is padded to two places and month and day to two digits, each field closed by a
    // comma; level 5 gives "3.9.0, 5, " before the date.
    return Format("%s,%2d, %d/%02d/%02d,", kVersion, nLevel, date.m_nYear, date.m_nMonth, date.m_nDay);
}

std::string MeasureTimeText(double dSeconds)
{
    // Rounded to tenths before the split, so that 59.96 seconds read 1:00.0 and never 0:60.0.
    const long long nTenths = std::llround(std::max(dSeconds, 0.0) * 10.0);
    // Minutes are the whole multiples of 600 tenths, and the rest is seconds with a leading zero:
    // 125.04 s is 1250 tenths, giving " 2:05.0".
    return Format(" %lld:%04.1f", nTenths / 600, static_cast<double>(nTenths % 600) / 10.0);
}

void ClearMeasureTables()
{
    // Without engine state there are no tables to clear, so the call does nothing.
    if (g_pEngineData == nullptr)
        return;
    g_pEngineData->m_CacheNormal[0].Clear();
    g_pEngineData->m_CacheNormal[1].Clear();
    g_pEngineData->m_EvalTPT.Clear();
}

CMeasure::CMeasure(IToolSearch& search, const CMeasureSettings& settings, const CMeasureHooks& hooks,
                   const CToolRun& run)
    : m_Search(search), m_Settings(settings), m_Hooks(hooks), m_Run(run)
{
}

double CMeasure::Seconds() const
{
    if (m_Hooks.m_fnSeconds)
        return m_Hooks.m_fnSeconds();
    // The steady clock's epoch is arbitrary, but every use of Seconds here subtracts two readings,
    // so only elapsed time matters.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

CMeasureDate CMeasure::Today() const
{
    if (m_Hooks.m_fnToday)
        return m_Hooks.m_fnToday();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections below.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void CMeasure::Message(const std::string& text) const
{
    // With no message hook, the text goes to the log in the error colour instead of being shown
    // for confirmation.
    if (m_Hooks.m_fnMessage)
        m_Hooks.m_fnMessage(text);
    else
        OutputLog(text + "\r\n", CInfoWindow::ERROR_COLOUR, 0);
}

bool CMeasure::ReadPattern(CMeasurePatternReader& reader, CMeasurePattern& pattern)
{
    std::string error;
    // ReadPattern returns true only for a pattern read whole. The end of the text is silent; a bad
    // diagram shows the diagram and the reason, and the reason also goes to the log.
    const int nRead = reader.Next(pattern, &error);
    if (nRead == CMeasurePatternReader::READ_BAD_DIAGRAM) {
        // The diagram as far as a diagram goes; a block that never ends is not echoed whole.
        std::string shown = pattern.m_strDiagram;
        if (shown.size() > kShownDiagramBytes) {
            std::size_t nCut = kShownDiagramBytes;
            // The cut is moved back off UTF-8 continuation bytes. If a 3-byte character fills
            // bytes 1999 to 2001, byte 2000 is a continuation, so nCut becomes 1999 and the whole
            // character is dropped.
            while (nCut > 0 && (static_cast<unsigned char>(shown[nCut]) & 0xC0) == 0x80)
                nCut--;
            shown.resize(nCut);
            shown += "…";
        }
        Message("[" + shown + "]はうまく読みこめませんでした。" + (error.empty() ? "" : "\n" + error));
        if (!error.empty())
            OutputLog(error + "\r\n", CInfoWindow::ERROR_COLOUR, 0);
    }
    return nRead == CMeasurePatternReader::READ_PATTERN;
}

CSearchRequest CMeasure::MakeRequest(const CMeasurePattern& pattern) const
{
    CSearchRequest request;
    request.m_Board = pattern.m_Board;
    // Only the mate kind makes a mate search; every other kind is a normal search at the
    // configured level.
    request.m_nKind = pattern.m_nKind == MEASURE_KIND_TSUME ? SEARCH_TSUME : SEARCH_NORMAL;
    request.m_nLevel = m_Settings.m_nLevel;
    request.m_dSeconds = 0;
    request.m_bNyuugyoku = 1;
    request.m_strForm[0] = request.m_strForm[1] = "全戦型";
    return request;
}

// The item of one searched pattern; bSolved tells whether its best move is one of the expected moves.
// A mate search that reports score 0 found no mate, whatever move it names.
std::string CMeasure::MeasureItem(const CMeasurePattern& pattern, const CSearchResult& result, double dSeconds,
                                  bool& bSolved) const
{
    std::string move;
    result.m_sstBest.GetString(move);
    move = TrimRight(move);
    const int nScore = result.m_sstBest.m_nScore;
    const bool bMate = pattern.m_nKind == MEASURE_KIND_TSUME;
    // A pattern is solved only when all three tests hold: the best move is a real board move, a
    // mate search did not report score 0, and the trimmed move text is in the expected list.
    bSolved = IsRealMove(result.m_sstBest) && !(bMate && nScore == 0) && IsExpectedMove(pattern.m_strBest, move);
    // Mate patterns report the mate search's leaf and node counts; the others report the normal
    // ones.
    const long long nLeaves = bMate ? result.m_nMateLeaves : result.m_nLeaves;
    const long long nNodes = bMate ? result.m_nMateNodes : result.m_nNodes;
    // The item is the number padded to four, the score in six places, the move, ○ or ×, then
    // seconds to a tenth and leaves and nodes in seven places, each closed by a comma.
    return PadLeft(pattern.m_strNo, 4) + Format(",%6d:", nScore) + move + (bSolved ? "○" : "×") +
           Format(",%5.1f,%7lld,%7lld,", dSeconds, nLeaves, nNodes);
}

// The pattern file as UTF-8 text; false, with the message, when it cannot be read.
bool CMeasure::ReadPatternText(const std::string& patternPath, std::string& text)
{
    std::string bytes, error;
    // Both failures report the path to the user, so callers only act on the false.
    if (!ReadFileBytes(patternPath, bytes, &error)) {
        Message(patternPath + "が開けません。\n" + error);
        return false;
    }
    if (!DecodeExternalText(bytes, text)) {
        Message(patternPath + "が開けません。\n" + patternPath + ": 文字コードが読めません");
        return false;
    }
    return true;
}

// Before a run over all files: the pattern file reads and holds a pattern, the result file takes a line.
bool CMeasure::CheckFiles(const std::string& patternPath, const std::string& resultPath)
{
    std::string text;
    if (!ReadPatternText(patternPath, text))
        return false;
    CMeasurePatternReader reader(std::move(text));
    CMeasurePattern pattern;
    // Only the first pattern is read, so a file whose first diagram is bad fails here as if it
    // held none.
    if (!ReadPattern(reader, pattern)) {
        Message("パターンが１件もありません\n" + patternPath);
        return false;
    }
    // An empty text from AppendPlaceProblem means the result file can take a line; nothing is
    // appended here.
    const std::string problem = AppendPlaceProblem(resultPath);
    if (!problem.empty()) {
        Message(resultPath + "が開けません。\n" + problem);
        return false;
    }
    return true;
}

bool CMeasure::AppendLine(const std::string& path, const std::string& line)
{
    // The line is converted once, before the loop, so every retry appends the same bytes.
    const std::string bytes = ToResultBytes(line);
    for (;;) {
        std::string error;
        if (AppendToFile(path, bytes, &error))
            return true;
        OutputLog("      ... " + error + "\r\n", CInfoWindow::ERROR_COLOUR, 0);
        // Without a retry hook, the first failure ends the attempt. With one, the loop repeats as
        // long as the answer is yes.
        if (!m_Hooks.m_fnAskRetry || !m_Hooks.m_fnAskRetry(path + "が開けません。再試行しますか？\n" + error))
            return false;
    }
}

CMeasureFileTally CMeasure::MeasureFile(const std::string& strName, const std::string& patternPath,
                                        const std::string& resultPath)
{
    // The totals are reset so that Totals() afterwards covers this one file.
    m_Totals = {};
    const CMeasureFileTally tally = MeasureOneFile(strName, patternPath, resultPath);
    // The finish message is held back for a file that could not be read or was stopped.
    if (tally.m_bMeasured && !tally.m_bStopped)
        Message("計測終了");
    return tally;
}

CMeasureFileTally CMeasure::MeasureOneFile(const std::string& strName, const std::string& patternPath,
                                           const std::string& resultPath)
{
    // A tally returned before m_bMeasured is set tells the caller the file was not measured and no
    // line was written.
    CMeasureFileTally tally;
    if (m_Hooks.m_fnFileStart)
        m_Hooks.m_fnFileStart(strName);
    // The header is built before the file is read, so the log shows version, level and date even
    // for a file that then fails.
    std::string line = MeasureHeader(m_Settings.m_nLevel, Today());
    OutputLog("\r\n############## 性能計測開始 [MeasureStart] ##############\r\n");
    OutputLog(line + " " + strName + "\r\n");

    std::string text;
    if (!ReadPatternText(patternPath, text))
        return tally;
    CMeasurePatternReader reader(std::move(text));
    CMeasurePattern pattern;
    if (!ReadPattern(reader, pattern)) {
        Message("パターンが１件もありません");
        return tally;
    }
    tally.m_bMeasured = true;
    // The first pattern is already read, so the closing tags left plus one give the file's
    // patterns, capped by the test count: 10 patterns with a count of 150 show progress out of 10.
    // A bad diagram later on still counts here.
    const int nTotal = std::min(m_Settings.m_nTestCount, reader.CountRemaining() + 1);
    const double dFileStart = Seconds();
    // The first pattern's header lines are logged in black, and all later ones in the pattern
    // colour.
    COLORREF colour = 0x000000;
    for (;;) {
        OutputLog("-------------\r\n", colour);
        OutputLog("NO:" + pattern.m_strNo + "  最善手:" + pattern.m_strBest + "\r\n", colour);
        colour = kPatternColour;
        // The stop is checked before each search and again after it, so a pattern whose search was
        // stopped is never counted.
        if (m_Run.Stopped()) {
            tally.m_bStopped = true;
            break;
        }
        const double dPatternStart = Seconds();
        if (m_Hooks.m_fnBeforeSearch)
            m_Hooks.m_fnBeforeSearch();
        const CSearchResult result = m_Search.Run(MakeRequest(pattern));
        OutputLog("+++ CDlgAnalysis::MeasureSearchFinish()\r\n", kPatternColour, 5);
        if (result.m_bStopped || m_Run.Stopped()) {
            tally.m_bStopped = true;
            break;
        }
        bool bSolved = false;
        const std::string item = MeasureItem(pattern, result, Seconds() - dPatternStart, bSolved);
        line += item;
        tally.m_nPatterns++;
        tally.m_nCorrect += bSolved ? 1 : 0;
        m_Run.Progress(tally.m_nPatterns, nTotal, strName + " " + item);
        // The loop ends at the test count, at the end of the text, or at a bad diagram, which also
        // ends the file.
        if (tally.m_nPatterns >= m_Settings.m_nTestCount || !ReadPattern(reader, pattern))
            break;
    }
    tally.m_dSeconds = Seconds() - dFileStart;

    // A stopped file's partial counts and time still go into the totals.
    m_Totals.m_nPatterns += static_cast<unsigned>(tally.m_nPatterns);
    m_Totals.m_nCorrect += static_cast<unsigned>(tally.m_nCorrect);
    m_Totals.m_dSeconds += tally.m_dSeconds;
    m_Totals.m_nFiles++;
    // A file stopped before its first pattern was searched has nothing to report.
    if (tally.m_nPatterns > 0) {
        line += MeasureTimeText(tally.m_dSeconds);
        line += Format(" 正解%d(%d%%)", tally.m_nCorrect,
                       Percent(static_cast<unsigned>(tally.m_nCorrect), static_cast<unsigned>(tally.m_nPatterns)));
        // The comment closes the line, and AppendLine turns the final LF into CR LF.
        tally.m_bWritten = AppendLine(resultPath, line + " " + m_Settings.m_strComment + "\n");
    }
    return tally;
}

bool CMeasure::CheckAll(const std::string& folder)
{
    const std::string root = RootOf(folder);
    // Files are checked in order, and the first failure ends the check with its own message.
    for (int i = 0; i < FILE_COUNT; i++) {
        const std::string name = Format("Analysis%02d", i);
        if (!CheckFiles(root + name + "_pat.txt", root + name + "_rst.txt"))
            return false;
    }
    const std::string problem = AppendPlaceProblem(root + kSummaryName);
    if (!problem.empty()) {
        Message(root + kSummaryName + "が開けません。\n" + problem);
        return false;
    }
    return true;
}

const CMeasureTotals& CMeasure::MeasureAll(const std::string& folder)
{
    m_Totals = {};
    const std::string root = RootOf(folder);
    for (int i = 0; i < FILE_COUNT; i++) {
        const std::string name = Format("Analysis%02d", i);
        const std::string resultPath = root + name + "_rst.txt";
        const CMeasureFileTally tally = MeasureOneFile(name, root + name + "_pat.txt", resultPath);
        (tally.m_bWritten ? m_Totals.m_Appended : m_Totals.m_NotAppended).push_back(resultPath);
        // A file not measured, or a stop, ends the run here, so the summary is written only after
        // all files ran to their end.
        if (!tally.m_bMeasured || tally.m_bStopped)
            return m_Totals;
    }
    // The summary holds the header, the correct and pattern counts in four places, the percent,
    // the total time and the comment; 1500 correct of 1950 gives 76%.
    const std::string summary = MeasureHeader(m_Settings.m_nLevel, Today()) +
                                Format("%4u, %4u, %2d%%,", m_Totals.m_nCorrect, m_Totals.m_nPatterns,
                                       Percent(m_Totals.m_nCorrect, m_Totals.m_nPatterns)) +
                                MeasureTimeText(m_Totals.m_dSeconds) + " " + m_Settings.m_strComment + "\n";
    m_Totals.m_bSummaryWritten = AppendLine(root + kSummaryName, summary);
    (m_Totals.m_bSummaryWritten ? m_Totals.m_Appended : m_Totals.m_NotAppended).push_back(root + kSummaryName);
    // The finish message needs the summary to be written, not only the files to be measured.
    if (m_Totals.m_bSummaryWritten)
        Message("計測終了");
    return m_Totals;
}
