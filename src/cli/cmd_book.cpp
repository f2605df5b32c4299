// tavrine-cli book: the moves the opening book holds for a position.
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "cli/cli_position.h"
#include "cli/command.h"
#include "opening/book.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "book: usage: book \"position startpos|sfen ... [moves ...]\"|SFEN [INDEX]  (SFEN: board, "
                         "side, hands, move number)\n");
    return 2;
}

int RunBook(const std::vector<std::string>& args)
{
    if (args.empty())
        return Usage();
    InitHashKeyTable();
    // The position, quoted or not, and an optional last word: the book's index.
    CCliPosition position;
    int nIndex = 0;
    // The INDEX word is optional, so nIndex keeps 0 when it is absent. An index outside 0 to
    // BOOK_NUM-1, or an unreadable position, gives exit 2 like the usage error.
    if (!ReadPositionAndNumber("book", args, "INDEX", 0, CBook::BOOK_NUM - 1, position, nIndex))
        return 2;
    const CBoard& board = position.m_Board;

    char name[16];
    // The index is padded to two digits, so index 3 gives "Book03.dat".
    std::snprintf(name, sizeof(name), "Book%02d.dat", nIndex);
    const std::string path = GetDataPath(name);
    CBook book;
    book.Reset(nIndex);
    if (!book.Load(path)) {
        std::fprintf(stderr, "book: cannot load %s\n", path.c_str());
        return 1;
    }
    const CBookNode* pNode = book.FindNode(board);
    // A position the book lacks is reported on standard output but still exits 1.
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
        // If the book move cannot be converted for this board, it is listed as "?".
        if (m.ToSST(sst, board))
            sst.GetUSI(usi);
        const std::string eval = m.m_nEvalScore == CBookMove::NOT_EVALUATED ? "-" : std::to_string(m.m_nEvalScore);
        // Any flag above 2 falls back to the first label, which keeps the table index within its
        // three entries.
        std::printf("%d: %s %s eval %s win %d lose %d\n", i, usi.c_str(), kFlag[m.m_nFlag <= 2 ? m.m_nFlag : 0],
                    eval.c_str(), m.m_nWin, m.m_nLose);
    }
    return 0;
}

const CliCommandRegistrar kRegistrar({"book",
                                      "\"position startpos|sfen ... [moves ...]\"|SFEN [INDEX]  the moves of book "
                                      "INDEX (0-11, default 0) for a position",
                                      RunBook});

}  // namespace
