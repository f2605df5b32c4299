// The pasted text's kind: the record detectors, then the position readers on a scratch board.
#include "game/paste_text.h"

#include "board/board.h"
#include "records/csa.h"
#include "records/ki2.h"
#include "records/kif.h"
#include "records/record_lines.h"
#include "records/record_text.h"
#include "records/tavrine_doc.h"
#include "records/usi_record.h"
#include "records/yahoo_record.h"

bool DecodePasteBytes(std::string_view bytes, std::string& text)
{
    // The decoder's error text is not passed on; a failure shows only as false.
    std::string strError;
    if (DecodeRecordBytes(bytes, text, strError))
        return true;
    // On failure the text is emptied, so a caller never works on a partly decoded text.
    text.clear();
    return false;
}

EPasteKind ClassifyPasteText(const std::string& text)
{
    // The first detector that accepts the text decides its kind, so the order of these tests is
    // the order of precedence.
    if (DetectKIF(text))
        return EPasteKind::RECORD_KIF;
    if (DetectKI2(text))
        return EPasteKind::RECORD_KI2;
    if (DetectCSA(text))
        return EPasteKind::RECORD_CSA;
    if (DetectYahoo(text))
        return EPasteKind::RECORD_YAHOO;
    const bool bMoves = text.find("moves") != std::string::npos;
    if (bMoves && DetectSFEN(text))
        return EPasteKind::RECORD_USI;
    // A position text with "moves" that the USI reader refused is tried only as CSA or BOD.
    CBoard scratch{};
    if (!bMoves && scratch.InitSFEN(text))
        return EPasteKind::POSITION_SFEN;
    if (scratch.InitCSA(text))
        return EPasteKind::POSITION_CSA;
    if (scratch.Init(text))
        return EPasteKind::POSITION_BOD;
    return EPasteKind::NONE;
}

bool IsRecordKind(EPasteKind kind)
{
    // The kind is taken from the switch in RecordKindOf, so both functions always agree on which
    // kinds are records.
    return RecordKindOf(kind) >= 0;
}

int RecordKindOf(EPasteKind kind)
{
    switch (kind) {
    case EPasteKind::RECORD_KIF: return KIF_KIND_KIF;
    case EPasteKind::RECORD_KI2: return KIF_KIND_KI2;
    case EPasteKind::RECORD_CSA: return KIF_KIND_CSA;
    case EPasteKind::RECORD_YAHOO: return KIF_KIND_YAHOO;
    case EPasteKind::RECORD_USI: return KIF_KIND_USI;
    default: return -1;
    }
}

const char* RecordKindName(EPasteKind kind)
{
    switch (kind) {
    case EPasteKind::RECORD_KIF: return "KIF";
    case EPasteKind::RECORD_KI2: return "KI2";
    case EPasteKind::RECORD_CSA: return "CSA";
    case EPasteKind::RECORD_YAHOO: return "Yahoo";
    case EPasteKind::RECORD_USI: return "SFEN";
    default: return "";
    }
}

std::string FirstLines(const std::string& text, int nLines)
{
    std::size_t pos = 0;
    // Each pass moves pos just past the next line feed: for "a\nb\nc" and nLines 2, pos goes to 2
    // and then to 4, giving "a\nb\n"; with nLines 0 or less the result is empty.
    for (int i = 0; i < nLines; i++) {
        pos = text.find('\n', pos);
        if (pos == std::string::npos)
            return ShownText(text);
        pos++;
    }
    return ShownText(text.substr(0, pos));
}

std::string ShownText(const std::string& text)
{
    std::string shown;
    std::size_t pos = 0;
    // Each line, including a last one with no line feed, goes to ShownLine without its CR and LF
    // bytes, and its ending is then added back unchanged.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string_view line(text.data() + pos, end - pos);
        std::string_view ending;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            // The view is re-anchored on each removed byte, so "ab\r\r\n" gives line "ab" and
            // ending "\r\r\n".
            ending = std::string_view(line.data() + line.size() - 1, ending.size() + 1);
            line.remove_suffix(1);
        }
        shown += ShownLine(line);
        shown += ending;
        pos = end;
    }
    return shown;
}
