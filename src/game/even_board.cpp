// The start-position list "EvenBoard.txt": position diagrams between "<BOARD>" and "</BOARD>" lines.
#include <string>
#include <vector>

#include "game/game_flow.h"
#include "platform/codepage.h"
#include "platform/file_io.h"

namespace {

constexpr std::size_t EVEN_BOARD_SLOT = 1024;  // a diagram of at most 1,023 bytes, as the list tool writes

bool StartsWith(const std::string& line, const char* szWord)
{
    // Searching backward from position 0 can only match at the start, so this is a prefix test.
    return line.rfind(szWord, 0) == 0;
}

}  // namespace

bool ReadEvenBoardList(const std::string& path, std::vector<std::string>* pBoards, std::string* pError)
{
    const std::string fail = "[" + path + "]がオープンできませんでした";
    std::string bytes;
    // A read failure and a decode failure both report the same open-failed message.
    if (!ReadFileBytes(path, bytes)) {
        *pError = fail;
        return false;
    }
    std::string text;
    if (!DecodeExternalText(bytes, text)) {
        *pError = fail;
        return false;
    }
    std::vector<std::string> boards;
    std::string block;
    bool bInBlock = false;
    std::size_t nPos = 0;
    while (nPos < text.size()) {
        std::size_t nEnd = text.find('\n', nPos);
        // A last line without '\n' is still taken, up to the end of the text.
        nEnd = nEnd == std::string::npos ? text.size() : nEnd + 1;
        const std::string line = text.substr(nPos, nEnd - nPos);  // with its line end
        nPos = nEnd;
        // Lines starting with '#' are skipped even inside a block, so they never become part of a
        // diagram.
        if (StartsWith(line, "#"))
            continue;
        // A second "<BOARD>" before a closing line drops the partial block and starts it again.
        if (StartsWith(line, "<BOARD>")) {
            bInBlock = true;
            block.clear();
        } else if (StartsWith(line, "</BOARD>") && bInBlock) {
            bInBlock = false;
            // One oversized diagram fails the whole list; the message gives its 1-based number, so
            // the third diagram reports 3.
            if (block.size() >= EVEN_BOARD_SLOT) {
                *pError = "[" + path + "]の開始局面" + std::to_string(boards.size() + 1) + "が長すぎます";
                return false;
            }
            boards.push_back(block);
        } else if (bInBlock) {
            block += line;
        }
    }
    // A block left open at the end of the file is never added, and *pBoards is left untouched on
    // every failure.
    if (boards.empty()) {
        *pError = "[" + path + "]に開始局面がありません";
        return false;
    }
    *pBoards = std::move(boards);
    return true;
}
