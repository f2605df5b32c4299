// tavrine-cli record: reads a game record file as the program opens it and prints it converted (UTF-8
// on standard output), or a short summary. A refused file prints the reason and exits with 1; a file
// read only up to a bad line prints what was read, names the line on standard error and exits with 3.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "cli/cli_file_ui.h"
#include "cli/command.h"
#include "records/kif.h"
#include "records/record_data.h"
#include "records/record_text.h"
#include "records/tavrine_doc.h"

namespace {

std::string WithLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            out += c;
    return out;
}

// Exit statuses of the command.
enum { EXIT_READ = 0, EXIT_REFUSED = 1, EXIT_USAGE = 2, EXIT_READ_UP_TO_A_BAD_LINE = 3 };

// Writes the whole text, NUL bytes and all, so that nothing is cut short.
void Print(std::FILE* pFile, const std::string& text) { std::fwrite(text.data(), 1, text.size(), pFile); }

// The moves and passes from the start, up to the first entry that ends the game.
int CountPlayedEntries(const CTavrineDoc& doc)
{
    int n = 0;
    while (n < doc.m_Kifu.m_nSize && doc.m_Kifu[n].IsMove() && doc.m_Kifu[n].m_nStatus <= SST_PASS)
        n++;
    return n;
}

std::string SfenAfterLastMove(const CTavrineDoc& doc)
{
    CBoard board = doc.m_StartBoard;
    const int nMoves = CountPlayedEntries(doc);
    for (int i = 0; i < nMoves; i++) {
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(doc.m_Kifu[i], undo);
    }
    return board.GetSFENString(1);
}

// How the game ended, in the words of the record's closing line: "まで64手で後手の勝ち" gives "後手の勝ち",
// a draw "千日手", "持将棋" or "引き分け" with no side named.
std::string ResultText(const CTavrineDoc& doc)
{
    if (doc.m_Kifu.m_nSize == 0)
        return "なし";
    CRecordData record;
    doc.GetRecordData(record);
    const std::string line = RecordSummaryLine(record);
    constexpr std::string_view kHeadEnd = "手で";
    const std::size_t nHeadEnd = line.find(kHeadEnd);
    if (!line.starts_with("まで") || nHeadEnd == std::string::npos)
        return "終局していない";
    return line.substr(nHeadEnd + kHeadEnd.size());
}

bool EndsWithClosingEntry(const CTavrineDoc& doc)
{
    return doc.m_nLastMove > 0 && doc.m_Kifu[doc.m_nLastMove - 1].m_nStatus >= SST_RESIGN;
}

// The entry that ends the game, with its side's mark ("△投了"), or "なし".
std::string ClosingEntryText(const CTavrineDoc& doc)
{
    if (!EndsWithClosingEntry(doc))
        return "なし";
    std::string text;
    doc.m_Kifu[doc.m_nLastMove - 1].GetStringWithMark(text);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The moves and passes are counted apart from the entry that ends the game: a record of 85 moves and
// 投了 ("まで85手") gives "moves: 85" and "end: ▲投了".
void PrintSummary(const CTavrineDoc& doc, const std::string& path)
{
    const std::string ext = UpperExtension(path);
    const std::string kind = ext == "CSA" ? "CSA" : (ext.starts_with("KI2") ? "KI2" : "KIF");
    std::string name0, name1;
    doc.GetPlayerName(&name0, 0);
    doc.GetPlayerName(&name1, 1);
    std::string start;
    if (doc.m_nStartIdx >= 0 && doc.m_nStartIdx <= TEAI_KYUMAI)
        start = g_szTeaiName[doc.m_nStartIdx];
    else
        start = doc.m_StartBoard.GetSFENString(0);
    const int nMoves = doc.m_nLastMove - (EndsWithClosingEntry(doc) ? 1 : 0);
    std::printf("kind: %s\nsente: %s\ngote: %s\nstart: %s\nmoves: %d\nend: %s\nresult: %s\n", kind.c_str(),
                name0.c_str(), name1.c_str(), start.c_str(), nMoves, ClosingEntryText(doc).c_str(),
                ResultText(doc).c_str());
}

int RunRecord(const std::vector<std::string>& args)
{
    std::string path, to;
    for (std::size_t i = 0; i < args.size(); i++) {
        if (args[i] == "--to" && i + 1 < args.size())
            to = args[++i];
        else if (path.empty())
            path = args[i];
        else
            path.clear(), i = args.size();
    }
    if (path.empty() || !(to.empty() || to == "kif" || to == "ki2" || to == "csa" || to == "usi" || to == "sfen")) {
        std::fprintf(stderr, "record: usage: record FILE [--to kif|ki2|csa|usi|sfen]\n");
        return EXIT_USAGE;
    }
    InitHashKeyTable();
    auto pDoc = std::make_unique<CTavrineDoc>();
    CCliFileUi ui;
    pDoc->m_pFileUi = &ui;
    if (!pDoc->LoadKifFile(path.c_str())) {
        if (ui.m_Messages.empty())
            std::fprintf(stderr, "record: %s: not a record file name (.kif, .kifu, .ki2, .ki2u or .csa)\n", path.c_str());
        for (const std::string& message : ui.m_Messages)
            Print(stderr, "record: " + WithLf(message) + "\n");
        return EXIT_REFUSED;
    }
    if (to == "kif") {
        std::string text;
        pDoc->GetKifText(&text);
        Print(stdout, WithLf(text));
    } else if (to == "ki2") {
        std::string text;
        pDoc->GetKi2Text(&text, 1);
        Print(stdout, WithLf(text));
    } else if (to == "csa") {
        std::string text;
        pDoc->GetCsaText(&text);
        Print(stdout, WithLf(text));
    } else if (to == "usi") {
        std::string text;
        pDoc->GetSfenText(&text);
        Print(stdout, text + "\n");
    } else if (to == "sfen") {
        Print(stdout, SfenAfterLastMove(*pDoc) + "\n");
    } else {
        PrintSummary(*pDoc, path);
    }
    std::fflush(stdout);
    if (!pDoc->m_strLoadWarning.empty()) {
        Print(stderr, "record: " + WithLf(pDoc->m_strLoadWarning) + "\n");
        return EXIT_READ_UP_TO_A_BAD_LINE;
    }
    return EXIT_READ;
}

const CliCommandRegistrar s_Registrar(
    {"record",
     "FILE [--to kif|ki2|csa|usi|sfen]: reads a KIF, KI2 or CSA record, prints it converted or a summary; "
     "exit 0 read whole, 3 read up to a bad move line or around characters that could not be read (the line "
     "named on standard error), 1 refused (the "
     "reason on standard error), 2 usage",
     RunRecord});

}  // namespace
