// The texts of the copy commands: the current position (BOD, CSA, SFEN and the viewer links) and the
// whole record (KIF, KI2 with or without comments, CSA, USI and the record link), made from the document
// as it stands; the caller stores an unsaved comment first where the command takes it over.
#pragma once
#include <string>

class CTavrineDoc;

enum class ECopyKind {
    POSITION_BOD,
    POSITION_CSA,
    POSITION_SFEN,
    POSITION_URL,
    POSITION_URL_MATE,
    POSITION_IMAGE_URL,
    RECORD_KIF,
    RECORD_KI2,
    RECORD_KI2_NO_COMMENT,
    RECORD_CSA,
    RECORD_SFEN,
    RECORD_URL,
};

// The kifu-viewer page and the position-image page; the position's SFEN text follows each.
inline constexpr const char* KIFU_VIEWER_URL = "https://tavrine.example/kifu/?sfen=";
inline constexpr const char* BOARD_IMAGE_URL = "https://tavrine.example/board/?sfen=";

std::string MakeCopyText(const CTavrineDoc& doc, ECopyKind kind);
// True for the record texts that carry the comments typed so far.
bool CopyTakesComment(ECopyKind kind);
// Every byte but A-Z, a-z, 0-9, '-', '.', '_' and '~' as "%xx" (lower-case hexadecimal).
std::string UrlEncode(const std::string& text);
