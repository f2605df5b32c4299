// Reading one KIF move line: number, destination, piece, drop or source square, and the time field.
#include <algorithm>
#include <cstring>

#include "records/kif.h"
#include "shared/info_window.h"

namespace {

// An end-of-game or pass word as it stands in a move line, and the entry status it is read as.
struct CWord {
    const char* m_szText;
    int m_nStatus;
};

// The end-of-game words, each matched over its own length. 不詰 ends the record without a winner
// (as 中断); 不戦勝 and 不戦敗 are the entry side's win and loss as the foul results.
constexpr CWord s_SpecialWords[] = {
    {"投了", SST_RESIGN},       {"中断", SST_SUSPEND},        {"持将棋", SST_JISHOGI},
    {"千日手", SST_SENNICHITE}, {"詰み", SST_TSUMI},           {"切れ負け", SST_TIME_LOSS},
    {"反則勝ち", SST_FOUL_WIN}, {"反則負け", SST_FOUL_LOSS},   {"封じ手", SST_SUSPEND},
    {"パス", SST_PASS},         {"引き分け", SST_DRAW},        {"入玉勝ち", SST_NYUGYOKU_WIN},
    {"不詰", SST_SUSPEND},      {"不戦勝", SST_FOUL_WIN},      {"不戦敗", SST_FOUL_LOSS},
};

// A piece name as written, the kind it names, and whether that name is already the promoted piece.
struct CPieceName {
    const char* m_szText;
    int m_nKind;
    int m_bNari;
};

// The names are tried in order by plain prefix match, so "と金" has to come before "と", or "と" would
// match and leave "金" unread. 玉 and 王 read as the same piece, and so do 龍 and 竜.
constexpr CPieceName s_PieceNames[] = {
    {"と金", KIND_FU, 1}, {"玉", KIND_OU, 0},   {"飛", KIND_HI, 0},   {"角", KIND_KAKU, 0},
    {"金", KIND_KIN, 0},  {"銀", KIND_GIN, 0},  {"桂", KIND_KEI, 0},  {"香", KIND_KYO, 0},
    {"歩", KIND_FU, 0},   {"王", KIND_OU, 0},   {"龍", KIND_HI, 1},   {"馬", KIND_KAKU, 1},
    {"全", KIND_GIN, 1},  {"圭", KIND_KEI, 1},  {"杏", KIND_KYO, 1},  {"と", KIND_FU, 1},
    {"竜", KIND_HI, 1},
};

// Full-width digits for files. TakeDigit tries only indexes 1 to 9, so "０" is never read as a
// file.
constexpr const char* s_szZenDigit[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
// Kanji numerals for ranks. The empty string at index 0 would match at any position, which is why
// TakeDigit starts at 1.
constexpr const char* s_szKanjiRow[10] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

// A read position over one line. Each Take either matches its word exactly and moves past it, or
// leaves the position where it was, so a failed try costs nothing and the next word can be tried
// at the same spot.
class CCursor {
public:
    explicit CCursor(std::string_view text, std::size_t nPos = 0) : m_Text(text), m_nPos(nPos) {}
    bool Take(std::string_view word)
    {
        // substr clips at the end of the text, so a word longer than what is left simply fails to
        // match.
        if (m_Text.substr(m_nPos, word.size()) != word)
            return false;
        m_nPos += word.size();
        return true;
    }
    void SkipBlanks()
    {
        while (m_nPos < m_Text.size() && (m_Text[m_nPos] == ' ' || m_Text[m_nPos] == '\t'))
            m_nPos++;
        while (Take("　")) {
            while (m_nPos < m_Text.size() && (m_Text[m_nPos] == ' ' || m_Text[m_nPos] == '\t'))
                m_nPos++;
        }
    }
    // One digit 1..9 in the given spelling; 0 when none.
    int TakeDigit(const char* const* pNames)
    {
        for (int n = 1; n <= 9; n++)
            if (Take(pNames[n]))
                return n;
        return 0;
    }
    int TakeAsciiDigit()
    {
        // Only '1' to '9' are read. A '0' is no file or rank, and the move-number loop in
        // ParseKifMove takes it separately.
        if (m_nPos < m_Text.size() && m_Text[m_nPos] >= '1' && m_Text[m_nPos] <= '9')
            return m_Text[m_nPos++] - '0';
        return 0;
    }
    std::string_view Rest() const { return m_Text.substr(m_nPos); }
    std::size_t Pos() const { return m_nPos; }

private:
    std::string_view m_Text;
    std::size_t m_nPos = 0;
};

// The entry is reset first so that nothing from an earlier parse stays. 255 as source square and
// capture index is the same no-square, no-capture value that ReadBoardMove uses for drops and
// empty destinations.
void MakeSpecial(CSST& sst, int nOwner, int nStatus)
{
    sst = CSST{};
    sst.m_nSrcOwner = static_cast<std::uint8_t>(nOwner);
    sst.m_nSrcPos = 255;
    sst.m_nGetIndex = 255;
    sst.m_nStatus = static_cast<std::uint8_t>(nStatus);
}

bool ReadDestination(CCursor& cur, const CSST* pLast, int& nTo, bool bAsciiDigits = true)
{
    if (cur.Take("同")) {
        cur.SkipBlanks();
        if (!pLast || !pLast->IsMove() || pLast->m_nStatus != SST_MOVE)
            return false;
        nTo = pLast->m_nAfterPos;
        return true;
    }
    // A full-width file must be followed by a kanji rank: "７六" gives MakePos(7, 6). "76" is tried
    // only when no full-width file was found, so a mixed "７6" fails.
    int file = cur.TakeDigit(s_szZenDigit);
    int rank = file ? cur.TakeDigit(s_szKanjiRow) : 0;
    if (!file && bAsciiDigits) {
        file = cur.TakeAsciiDigit();
        rank = file ? cur.TakeAsciiDigit() : 0;
    }
    if (!file || !rank)
        return false;
    nTo = MakePos(file, rank);
    return true;
}

bool ReadPiece(CCursor& cur, int& nKind, int& bNari)
{
    // A leading 成 builds the promoted name of a plain piece, so "成銀" is a promoted silver. It is
    // refused before an already promoted name and before 玉, 王 and 金.
    const bool bPromotedName = cur.Take("成");
    for (const CPieceName& name : s_PieceNames) {
        if (cur.Take(name.m_szText)) {
            nKind = name.m_nKind;
            bNari = name.m_bNari;
            if (bPromotedName) {
                if (bNari || nKind == KIND_OU || nKind == KIND_KIN)
                    return false;
                bNari = 1;
            }
            return true;
        }
    }
    return false;
}

// Digits separated by ':' ("1:05", " 0:01:30 ") as seconds. CLOCK_BAD when anything else stands
// there, CLOCK_TOO_LARGE past RECORD_SECONDS_MAX (the sum is made wide, so no field can wrap it).
enum { CLOCK_OK, CLOCK_BAD, CLOCK_TOO_LARGE };

// Each ':' closes a field and multiplies what came before by 60, so "1:05" gives 65 and "0:01:30"
// gives 90. At most three fields are allowed, and blanks are skipped anywhere, even between
// digits.
int ReadClock(std::string_view text, int& nSeconds)
{
    long long nValue = 0, nField = 0;
    int nFields = 0;
    bool bDigit = false, bTooLarge = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            nField = nField * 10 + (c - '0');
            // Capping the field at one past the limit stops it growing on a long run of digits
            // while still marking it too large.
            if (nField > RECORD_SECONDS_MAX) {
                bTooLarge = true;
                nField = RECORD_SECONDS_MAX + 1LL;
            }
            bDigit = true;
        } else if (c == ':') {
            if (!bDigit || ++nFields > 2)
                return CLOCK_BAD;
            // The same cap on the running value keeps the final multiplication by 60 well inside
            // long long.
            nValue = std::min(nValue * 60 + nField, RECORD_SECONDS_MAX + 1LL);
            nField = 0;
            bDigit = false;
        } else if (c != ' ') {
            return CLOCK_BAD;
        }
    }
    // A field that is empty, all blanks, or ends in ':' has no final digit and is refused.
    if (!bDigit)
        return CLOCK_BAD;
    const long long nTotal = nValue * 60 + nField;
    if (bTooLarge || nTotal > RECORD_SECONDS_MAX)
        return CLOCK_TOO_LARGE;
    nSeconds = static_cast<int>(nTotal);
    return CLOCK_OK;
}

// The time field "( m:ss/hh:mm:ss)", blanks allowed around every part; "(m:ss/)" gives the own time
// only. nSeconds: in the previous cumulative seconds, out the cumulative seconds or 0 without a field.
// A field that cannot be read counts as none; false, with the reason, for a time past the limit.
bool ReadTime(std::string_view rest, int& nSeconds, std::string* pReason)
{
    const int nPrevious = nSeconds;
    nSeconds = 0;
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return true;
    // The parentheses nearest the slash are used, so other text earlier on the line does not
    // matter.
    const std::size_t open = rest.rfind('(', slash);
    const std::size_t close = rest.find(')', slash);
    if (open == std::string_view::npos || close == std::string_view::npos)
        return true;
    const std::string_view own = rest.substr(open + 1, slash - open - 1);
    const std::string_view total = rest.substr(slash + 1, close - slash - 1);
    // A total made only of blanks means the line gives its own time alone, and the cumulative time
    // is built from the previous total.
    const bool bOwnOnly = total.find_first_not_of(' ') == std::string_view::npos;
    int nOwn = 0, nTotal = 0;
    const int nOwnRead = ReadClock(own, nOwn);
    const int nTotalRead = bOwnOnly ? CLOCK_BAD : ReadClock(total, nTotal);
    // For example, a previous total of 100 and "( 0:30/)" give 130.
    const long long nSum = static_cast<long long>(nPrevious) + (nOwnRead == CLOCK_OK ? nOwn : 0);
    // Only a time that is too large refuses the line. An unreadable field just leaves nSeconds at
    // 0.
    if (nOwnRead == CLOCK_TOO_LARGE || nTotalRead == CLOCK_TOO_LARGE ||
        (bOwnOnly && nOwnRead == CLOCK_OK && nSum > RECORD_SECONDS_MAX)) {
        if (pReason)
            *pReason = std::string("消費時間が大きすぎる (最大") + RECORD_SECONDS_MAX_TEXT + ")";
        return false;
    }
    if (nTotalRead == CLOCK_OK) {
        nSeconds = nTotal;
        // A total that goes down is no total of this side: it is computed from the own time, as a line
        // without one would be, so that every writer gives back the same times.
        if (nTotal < nPrevious && nTotal != 0) {
            nSeconds = static_cast<int>(std::min<long long>(nSum, RECORD_SECONDS_MAX));
            OutputLog("消費時間の累計が前の手より少ないので、この手の消費時間から計算し直します: " +
                      std::string(rest.substr(open, close - open + 1)) + "\r\n");
        }
    } else if (bOwnOnly && nOwnRead == CLOCK_OK) {
        nSeconds = static_cast<int>(nSum);
    }
    return true;
}

bool ReadBoardMove(CCursor& cur, CSST& sst, const CBoard& board, int nTo, int nKind, int bNari)
{
    const int side = board.m_nSide;
    // A drop takes the last piece in the mover's hand list of that kind. It needs such a piece, a
    // side of 0 or 1, and no promotion before the name.
    if (cur.Take("打")) {
        if (bNari || side > 1 || board.m_nMochigomaNum[side][nKind] == 0)
            return false;
        sst.m_nSrcIndex = board.m_nMochigomaList[side][nKind][board.m_nMochigomaNum[side][nKind] - 1];
        sst.m_nSrcPos = 255;
    } else {
        // Relative-position words are skipped without checking, because in KIF the source square
        // in parentheses decides which piece moves.
        while (cur.Take("右") || cur.Take("左") || cur.Take("寄") || cur.Take("引") || cur.Take("上") ||
               cur.Take("行") || cur.Take("直")) {
        }
        // 成 after the name marks a promotion on this move. 不成 is read and ignored, since no
        // promotion is the default.
        if (cur.Take("成"))
            sst.m_bAfterNari = 1;
        else
            cur.Take("不成");
        cur.SkipBlanks();
        if (!cur.Take("("))
            return false;
        const int file = cur.TakeAsciiDigit();
        const int rank = file ? cur.TakeAsciiDigit() : 0;
        if (!rank || !cur.Take(")"))
            return false;
        const int from = MakePos(file, rank);
        // An index at or past m_nKomaNum means no piece stands on the square. The piece found must
        // also have the named kind and promotion state.
        const int nIndex = board.Board[from];
        if (nIndex >= board.m_nKomaNum)
            return false;
        const CKoma& koma = board.m_Koma[nIndex];
        if (koma.m_nKind != nKind || koma.m_bNari != bNari)
            return false;
        sst.m_nSrcIndex = static_cast<std::uint8_t>(nIndex);
        sst.m_nSrcPos = static_cast<std::uint8_t>(from);
    }
    const CKoma& mover = board.m_Koma[sst.m_nSrcIndex];
    sst.m_nSrcKind = mover.m_nKind;
    sst.m_nSrcOwner = mover.m_nOwner;
    sst.m_bSrcNari = mover.m_bNari;
    sst.m_nAfterPos = static_cast<std::uint8_t>(nTo);
    // The same test on the destination: a piece there is recorded as the capture; otherwise the
    // capture index stays 255.
    const int nTaken = board.Board[nTo];
    sst.m_nGetIndex = 255;
    if (nTaken < board.m_nKomaNum) {
        sst.m_nGetIndex = static_cast<std::uint8_t>(nTaken);
        sst.m_nGetKind = board.m_Koma[nTaken].m_nKind;
        sst.m_bGetNari = board.m_Koma[nTaken].m_bNari;
    }
    return true;
}

}  // namespace

int ParseKifMove(std::string_view line, CSST& sst, const CBoard& board, int& nSeconds, const CSST* pLast,
                 std::string* pReason)
{
    CCursor cur(line);
    cur.SkipBlanks();
    // Skips the move number, whose digits may include '0', which TakeAsciiDigit does not read.
    while (cur.TakeAsciiDigit() || cur.Take("0")) {
    }
    cur.SkipBlanks();
    std::size_t nPos = cur.Pos();
    // Special words are tried first. Their entry belongs to the side to move, and only a time
    // field is read after them.
    if (const int nStatus = TakeSpecialWord(line, nPos)) {
        MakeSpecial(sst, board.m_nSide, nStatus);
        return ReadTime(line.substr(nPos), nSeconds, pReason) ? 0 : 1;
    }
    cur = CCursor(line, nPos);
    sst = CSST{};
    int nTo = 0, nKind = 0, bNari = 0;
    // Destination, piece and source are read in the order KIF writes them, and any failure clears
    // the entry.
    if (!ReadDestination(cur, pLast, nTo) || !ReadPiece(cur, nKind, bNari) ||
        !ReadBoardMove(cur, sst, board, nTo, nKind, bNari)) {
        sst.Clear();
        return 1;
    }
    if (!ReadTime(cur.Rest(), nSeconds, pReason)) {
        sst.Clear();
        return 1;
    }
    // A well-formed line can still name an illegal move, so the entry is checked against the board
    // last.
    return sst.IsValid(board) ? 0 : 1;
}

int TakeSpecialWord(std::string_view text, std::size_t& nPos)
{
    CCursor cur(text, nPos);
    // The first word in table order that matches wins. nPos is left unchanged when none does.
    for (const CWord& word : s_SpecialWords) {
        if (cur.Take(word.m_szText)) {
            nPos = cur.Pos();
            return word.m_nStatus;
        }
    }
    return 0;
}

void MakeSpecialEntry(CSST& sst, int nOwner, int nStatus) { MakeSpecial(sst, nOwner, nStatus); }

int TakeDestination(std::string_view text, std::size_t& nPos, const CSST* pLast, int& nTo)
{
    CCursor cur(text, nPos);
    // Only a full-width file with a kanji rank is accepted here, never ASCII digits. nPos moves
    // only on success.
    if (!ReadDestination(cur, pLast, nTo, false))
        return 0;
    nPos = cur.Pos();
    return 1;
}

int TakePieceName(std::string_view text, std::size_t& nPos, int& nKind, int& bNari)
{
    CCursor cur(text, nPos);
    if (!ReadPiece(cur, nKind, bNari))
        return 0;
    nPos = cur.Pos();
    return 1;
}
