// tavrine-cli book: the moves the opening book holds for a position.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "cli/command.h"
#include "opening/book.h"

namespace {

int RunBook(const std::vector<std::string>& args)
{
    // The four SFEN fields, quoted or not, and an optional fifth word: the book's index.
    std::vector<std::string> words;
    for (const auto& arg : args) {
        std::istringstream in(arg);
        for (std::string w; in >> w;)
            words.push_back(w);
    }
    if (words.size() != 4 && words.size() != 5) {
        std::fprintf(stderr, "book: usage: book SFEN [INDEX]  (SFEN: board, side, hands, move number)\n");
        return 2;
    }
    int nIndex = 0;
    if (words.size() == 5) {
        char* pEnd = nullptr;
        const long n = std::strtol(words[4].c_str(), &pEnd, 10);
        if (pEnd == words[4].c_str() || *pEnd != '\0' || n < 0 || n >= CBook::BOOK_NUM) {
            std::fprintf(stderr, "book: INDEX must be a whole number from 0 to %d\n", CBook::BOOK_NUM - 1);
            return 2;
        }
        nIndex = static_cast<int>(n);
    }
    InitHashKeyTable();
    CBoard board{};
    const std::string sfen = words[0] + " " + words[1] + " " + words[2] + " " + words[3];
    if (board.InitSFEN(sfen) != 1) {
        std::fprintf(stderr, "book: not a valid SFEN position: %s\n", sfen.c_str());
        return 2;
    }

    char name[16];
    std::snprintf(name, sizeof(name), "Book%02d.dat", nIndex);
    const std::string path = GetDataPath(name);
    CBook book;
    book.Reset(nIndex);
    if (!book.Load(path)) {
        std::fprintf(stderr, "book: cannot load %s\n", path.c_str());
        return 1;
    }
    const CBookNode* pNode = book.FindNode(board);
    if (pNode == nullptr) {
        std::printf("not in book %02d\n", nIndex);
        return 1;
    }
    std::printf("book %02d: %d moves\n", nIndex, pNode->GetCount());
    static const char* const kFlag[] = {"[悪手]", "[優先定跡]", "[定跡]"};
    for (int i = 0; i < pNode->GetCount(); i++) {
        const CBookMove& m = *pNode->GetMove(i);
        CSST sst;
        std::string usi = "?";
        if (m.ToSST(sst, board))
            sst.GetUSI(usi);
        const std::string eval = m.m_nEvalScore == CBookMove::NOT_EVALUATED ? "-" : std::to_string(m.m_nEvalScore);
        std::printf("%d: %s %s eval %s win %d lose %d\n", i, usi.c_str(), kFlag[m.m_nFlag <= 2 ? m.m_nFlag : 0],
                    eval.c_str(), m.m_nWin, m.m_nLose);
    }
    return 0;
}

const CliCommandRegistrar kRegistrar({"book", "SFEN [INDEX]  the moves of book INDEX (0-11, default 0) for a position",
                                      RunBook});

}  // namespace
