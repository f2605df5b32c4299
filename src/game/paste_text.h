// What a pasted text is: a game record (KIF, KI2, CSA, Yahoo-style, USI move list) or a position (SFEN,
// CSA, BOD), tried in that order, the first reader that accepts the text deciding. Nothing here touches
// the document: every test reads into a scratch object, so a text that is neither changes nothing.
#pragma once
#include <string>
#include <string_view>

enum class EPasteKind {
    NONE,
    RECORD_KIF,
    RECORD_KI2,
    RECORD_CSA,
    RECORD_YAHOO,
    RECORD_USI,
    POSITION_SFEN,
    POSITION_CSA,
    POSITION_BOD,
};

// The clipboard's bytes as UTF-8 text, decoded as the record files are: kept when they are valid UTF-8,
// else read as CP932, a line that decodes in neither kept as an undecoded line that the record readers
// treat as a bad line. True once decoded (the form keeps false for bytes that give no text).
bool DecodePasteBytes(std::string_view bytes, std::string& text);
EPasteKind ClassifyPasteText(const std::string& text);
bool IsRecordKind(EPasteKind kind);
// The document's record kind (KIF_KIND_*) of a record kind; -1 for the others.
int RecordKindOf(EPasteKind kind);
// The log's name of a record kind: "KIF", "KI2", "CSA", "Yahoo", "SFEN"; empty for the others.
const char* RecordKindName(EPasteKind kind);
// The beginning of a text up to and including its nth line feed (the whole text when it has fewer), as
// ShownText gives it.
std::string FirstLines(const std::string& text, int nLines);
// A decoded text as a person may read it: each byte that did not decode shown as \xHH, the decoder's
// marks taken off.
std::string ShownText(const std::string& text);
