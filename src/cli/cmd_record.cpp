// tavrine-cli record: reads a game record file as the program opens it and prints it converted (UTF-8
// on standard output), or a short summary. A refused file prints the reason and exits with 1.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "cli/cli_file_ui.h"
#include "cli/command.h"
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

// The ordinary moves from the start, up to the first entry that is not one.
int CountPlainMoves(const CTavrineDoc& doc)
{
    int n = 0;
    while (n < doc.m_Kifu.m_nSize && doc.m_Kifu[n].IsMove() && doc.m_Kifu[n].m_nStatus == SST_MOVE)
        n++;
    return n;
}

std::string SfenAfterLastMove(const CTavrineDoc& doc)
{
    CBoard board = doc.m_StartBoard;
    const int nMoves = CountPlainMoves(doc);
    for (int i = 0; i < nMoves; i++) {
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(doc.m_Kifu[i], undo);
    }
    return board.GetSFENString(1);
}

std::string ResultText(const CTavrineDoc& doc)
{
    static const char* const s_szWord[12] = {"", "パス", "投了", "中断", "持将棋", "千日手", "詰み", "切れ負け",
                                             "反則勝ち", "入玉勝ち", "引き分け", "反則負け"};
    if (doc.m_Kifu.m_nSize == 0)
        return "なし";
    const CSST& last = doc.m_Kifu[doc.m_Kifu.m_nSize - 1];
    if (last.m_nStatus < SST_RESIGN || last.m_nStatus > SST_FOUL_LOSS)
        return "終局していない";
    return std::string(last.m_nSrcOwner == 0 ? "先手の" : "後手の") + s_szWord[last.m_nStatus];
}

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
    std::printf("kind: %s\nsente: %s\ngote: %s\nstart: %s\nmoves: %d\nresult: %s\n", kind.c_str(), name0.c_str(),
                name1.c_str(), start.c_str(), doc.m_nLastMove, ResultText(doc).c_str());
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
        return 2;
    }
    InitHashKeyTable();
    auto pDoc = std::make_unique<CTavrineDoc>();
    CCliFileUi ui;
    pDoc->m_pFileUi = &ui;
    if (!pDoc->LoadKifFile(path.c_str())) {
        if (ui.m_Messages.empty())
            std::fprintf(stderr, "record: %s: not a record file name (.kif, .kifu, .ki2, .ki2u or .csa)\n", path.c_str());
        for (const std::string& message : ui.m_Messages)
            std::fprintf(stderr, "record: %s\n", WithLf(message).c_str());
        return 1;
    }
    if (to == "kif") {
        std::string text;
        pDoc->GetKifText(&text);
        std::fputs(WithLf(text).c_str(), stdout);
    } else if (to == "ki2") {
        std::string text;
        pDoc->GetKi2Text(&text, 1);
        std::fputs(WithLf(text).c_str(), stdout);
    } else if (to == "csa") {
        std::string text;
        pDoc->GetCsaText(&text);
        std::fputs(WithLf(text).c_str(), stdout);
    } else if (to == "usi") {
        std::string text;
        pDoc->GetSfenText(&text);
        std::printf("%s\n", text.c_str());
    } else if (to == "sfen") {
        std::printf("%s\n", SfenAfterLastMove(*pDoc).c_str());
    } else {
        PrintSummary(*pDoc, path);
    }
    return 0;
}

const CliCommandRegistrar s_Registrar({"record", "FILE [--to kif|ki2|csa|usi|sfen]: reads a KIF, KI2 or CSA record, prints it converted or a summary",
                                      RunRecord});

}  // namespace
