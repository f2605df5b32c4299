// Readers of book files for the opening-book registration: every move of a KIF file (its variations
// included) or a KI2 file is entered straight into a temporary book that the registration merges afterwards.
#pragma once
#include <string>
#include <string_view>

#include "opening/book.h"
#include "records/record_data.h"

// What one book file gave besides its moves.
struct CBookFileResult {
    int m_nWinner = WINNER_UNKNOWN;  // WINNER_UNKNOWN, WINNER_SENTE or WINNER_GOTE
    int m_nStartIdx = 0;             // the file's start position, as the KIF reader gives it
    std::string m_strError;          // why the file was refused (one line)
};

// Empties the temporary book (prepared by the caller with CBook::Init) and enters the moves of a KIF
// text: the main line as the KIF reader reads it, then every 変化 line's moves from the position before
// its move number. A move whose next comment line begins "悪手" gets flag 0, every other flag 1; end
// entries are not entered. 1 when every move was entered; 0 with the reason otherwise, the book then
// holding the moves entered so far, for the caller to discard.
int ReadKIFForBook(CBook& book, std::string_view text, CBookFileResult& result);
// The same for KI2 text, read by the KI2 reader: its main line only, every move with flag 1.
int ReadKI2ForBook(CBook& book, std::string_view text, CBookFileResult& result);
