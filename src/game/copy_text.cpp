// The copy commands' texts from the document's current position and record.
#include "game/copy_text.h"

#include <cstdio>

#include "records/tavrine_doc.h"

std::string UrlEncode(const std::string& text)
{
    std::string out;
    // Reserves for the worst case, where every byte becomes three characters: 10 bytes reserve 30.
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Converting to unsigned makes bytes above 0x7F, such as UTF-8 lead and trail bytes,
        // compare and print as 128 to 255 rather than as negative values.
        const unsigned char u = static_cast<unsigned char>(c);
        const bool bKept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                           u == '.' || u == '_' || u == '~';
        if (bKept) {
            out += c;
        } else {
            char sz[4];
            // The buffer holds '%', two hex digits and the terminator, so a space (0x20) becomes
            // "%20" and byte 0xE3 becomes "%e3".
            std::snprintf(sz, sizeof(sz), "%%%02x", u);
            out += sz;
        }
    }
    return out;
}

bool CopyTakesComment(ECopyKind kind)
{
    return kind == ECopyKind::RECORD_KIF || kind == ECopyKind::RECORD_KI2 || kind == ECopyKind::RECORD_KI2_NO_COMMENT;
}

namespace {

std::string RecordUrl(const CTavrineDoc& doc)
{
    std::string sfen;
    doc.GetSfenText(&sfen);
    std::string url = KIFU_VIEWER_URL + UrlEncode(sfen);
    // At the start position no "&num=" is added; at the last move -1 is sent instead of the
    // number: move 5 of 10 gives "&num=5", move 10 of 10 gives "&num=-1".
    if (doc.m_nCurrentMove > 0)
        url += "&num=" + std::to_string(doc.m_nCurrentMove == doc.m_nLastMove ? -1 : doc.m_nCurrentMove);
    return url;
}

}  // namespace

std::string MakeCopyText(const CTavrineDoc& doc, ECopyKind kind)
{
    const CBoard& board = doc.m_CurrentBoard;
    std::string text;
    // The position kinds read only m_CurrentBoard, while the record kinds ask the document for its
    // whole move list.
    switch (kind) {
    case ECopyKind::POSITION_BOD: return board.GetBODString(doc.m_nStartIdx, 0);
    case ECopyKind::POSITION_CSA: return board.GetCSAString(1);
    case ECopyKind::POSITION_SFEN: return board.GetSFENString(1);
    case ECopyKind::POSITION_URL: return KIFU_VIEWER_URL + UrlEncode(board.GetSFENString(1));
    case ECopyKind::POSITION_URL_MATE: return KIFU_VIEWER_URL + UrlEncode(board.GetSFENString(1)) + "&mode=mate";
    case ECopyKind::POSITION_IMAGE_URL: return BOARD_IMAGE_URL + UrlEncode(board.GetSFENString(1));
    case ECopyKind::RECORD_KIF: doc.GetKifText(&text); return text;
    case ECopyKind::RECORD_KI2: doc.GetKi2Text(&text, 1); return text;
    case ECopyKind::RECORD_KI2_NO_COMMENT: doc.GetKi2Text(&text, 0); return text;
    case ECopyKind::RECORD_CSA: doc.GetCsaText(&text); return text;
    case ECopyKind::RECORD_SFEN: doc.GetSfenText(&text); return text;
    case ECopyKind::RECORD_URL: return RecordUrl(doc);
    }
    // Reached only for a value outside the enumerators, and then the result is empty.
    return text;
}
