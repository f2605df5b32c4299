// Move notation: one CSST written as the short log text, with the side mark, as KIF, KI2, CSA and USI,
// and read back from the log text, CSA and USI; the texts of whole move lists. Texts are UTF-8; the fixed
// widths of the log and record texts are display widths (a full-width character counts 2).
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "board/board.h"
#include "platform/textwidth.h"
#include "shared/info_window.h"

namespace {

// LogError passes this colour to OutputLog so that error lines stand out from the ordinary log
// lines, which use colour 0.
constexpr COLORREF ERROR_COLOUR = 0x000080;
// GetString pads its leading word to this display width, so the score, deduct and phase columns
// that follow line up from one move to the next.
constexpr int SHORT_WIDTH = 9;      // the log text's move part
constexpr int KIF_FIELD_WIDTH = 12; // the KIF field after the side mark
constexpr int KI2_PAD_WIDTH = 12;   // a padded KI2 text, mark included

// Piece names by promoted << 3 | kind.
const char* const s_szKI2Name[16] = {"玉", "飛", "角", "金", "銀", "桂", "香", "歩",
                                     "玉", "龍", "馬", "金", "成銀", "成桂", "成香", "と"};
// The "--" entries stand for promoted forms of the king and the gold, which do not exist;
// SetFromCSA skips any entry starting with '-' when it matches a code.
const char* const s_szCSAName[16] = {"OU", "HI", "KA", "KI", "GI", "KE", "KY", "FU",
                                     "--", "RY", "UM", "--", "NG", "NK", "NY", "TO"};
// Indexed by kind. SetFromUSI searches it from KIND_HI upward, so 'K' is never read as a drop.
const char s_cUSIDrop[KIND_NUM] = {'K', 'R', 'B', 'G', 'S', 'N', 'L', 'P'};
// Index 0 of this table and of the row table is written for a square that FileOf and RankOf report
// as 0.
const char* const s_szZenkakuNum[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
const char* const s_szKanjiRow[11] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// Result words by status 1..11 (index 0 unused).
const char* const s_szResultWord[12] = {"",         "パス",     "投了",   "中断",     "持将棋",   "千日手",
                                        "詰み",     "切れ負け", "反則勝ち", "入玉勝ち", "引き分け", "反則負け"};
// Indexed like s_szResultWord. GetCSA writes these words, and SetFromCSA matches them as prefixes
// in status order.
const char* const s_szCSAResult[12] = {"",        "%PASS",     "%TORYO",   "%CHUDAN", "%JISHOGI", "%SENNICHITE",
                                       "%TSUMI",  "%TIME_UP",  "%ERROR",   "%KACHI",  "%HIKIWAKE", "%ILLEGAL_MOVE"};
// The result tables need an entry for every status up to this one. Writers treat any higher status
// as having no word.
constexpr int STATUS_LAST = SST_FOUL_LOSS;

// Only owner 0 gets the first mark; every other owner value gets the second, including 255.
const char* Mark(const CSST& sst) { return sst.m_nSrcOwner == 0 ? "▲" : "△"; }

// Builds the index into the 16-entry name tables. The promoted flag goes to bit 3 and the kind is
// masked to 3 bits, so a promoted piece of kind 7 gives 8 | 7 = 15.
int CodeBefore(const CSST& sst) { return sst.m_bSrcNari << 3 | (sst.m_nSrcKind & 7); }

// File and rank of a square for texts; a record that holds no square writes 0.
int FileOf(int pos) { return IsBoardSquare(pos) ? PosFile(pos) : 0; }
int RankOf(int pos) { return IsBoardSquare(pos) ? PosRank(pos) : 0; }

// Writes two single digits, file first: file 7, rank 6 gives "76". A square off the board gives
// "00".
std::string Digits(int pos)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%d%d", FileOf(pos), RankOf(pos));
    return buf;
}

// Writes a full-width file digit followed by the rank as a kanji numeral. A square off the board
// uses index 0 of both tables.
std::string ZenkakuSquare(int pos) { return std::string(s_szZenkakuNum[FileOf(pos)]) + s_szKanjiRow[RankOf(pos)]; }

// The rank letter is 'a' plus PosRow; SquareFrom reads it back with 'a' as the first rank. A
// square off the board gives "0?".
std::string UsiSquare(int pos)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%d%c", FileOf(pos), IsBoardSquare(pos) ? 'a' + PosRow(pos) : '?');
    return buf;
}

// "歩76-77", "金52-打", "角22-88成": the log text's move part without its filling blanks.
std::string ShortMove(const CSST& sst)
{
    // This layout (name, destination digits, '-', then 打 or the source digits, then an optional 成)
    // is exactly what SetFromString parses back.
    std::string text = g_szKomaName[CodeBefore(sst)] + Digits(sst.m_nAfterPos) + "-";
    text += sst.IsDrop() ? "打" : Digits(sst.m_nSrcPos);
    if (sst.m_bAfterNari)
        text += "成";
    return text;
}

void LogError(const std::string& text) { OutputLog(text, ERROR_COLOUR, 0); }

// Reader helpers. A square from a file digit and a rank given as a digit or a letter; -1 when off the board.
int SquareFrom(char file, char rank, char firstRank)
{
    // Both digits and letters allow nine ranks from firstRank: '1'..'9' with '1', or 'a'..'i' with
    // 'a'. For example ('7', 'c', 'a') gives MakePos(7, 3).
    if (file < '1' || file > '9' || rank < firstRank || rank > firstRank + 8)
        return -1;
    return MakePos(file - '0', rank - firstRank + 1);
}

// The empty record every reader starts from: owner the side to move, no squares, no capture, no flags.
void ClearForRead(CSST& sst, const CBoard& board)
{
    // Starting from a fresh record means fields left over from an earlier read cannot survive. The
    // owner is the side to move, so a pass or result word read by the callers belongs to that
    // side.
    sst = CSST{};
    sst.m_nSrcOwner = board.m_nSide;
    sst.m_nSrcPos = 255;
    sst.m_nAfterPos = 254;
    sst.m_nGetIndex = NO_INDEX;
}

// Takes the mover from the board square or, for a drop, the last piece of the kind in the side's hand.
bool TakeBoardPiece(CSST& sst, const CBoard& board, int pos)
{
    // Board values at or above m_nKomaNum mean no piece stands there. The owner is not checked
    // here: SetFromCSA compares it itself, and the other readers rely on IsValid.
    const int nIndex = board.Board[pos];
    if (nIndex >= board.m_nKomaNum)
        return false;
    const CKoma& k = board.m_Koma[nIndex];
    sst.m_nSrcIndex = static_cast<std::uint8_t>(nIndex);
    sst.m_nSrcKind = k.m_nKind;
    sst.m_nSrcOwner = k.m_nOwner;
    sst.m_nSrcPos = static_cast<std::uint8_t>(pos);
    sst.m_bSrcNari = k.m_bNari & 1;
    return true;
}

// The king can never be in hand, so kinds up to KIND_OU are refused. The piece taken is the last
// list entry, which is the index IsValid requires for a drop. A count above the list capacity is
// refused.
bool TakeHandPiece(CSST& sst, const CBoard& board, int side, int kind)
{
    if (side < 0 || side > 1 || kind <= KIND_OU || kind >= KIND_NUM)
        return false;
    const int n = board.m_nMochigomaNum[side][kind];
    if (n == 0 || n > MOCHIGOMA_LIST_MAX)
        return false;
    sst.m_nSrcIndex = board.m_nMochigomaList[side][kind][n - 1];
    sst.m_nSrcKind = static_cast<std::uint8_t>(kind);
    sst.m_nSrcOwner = static_cast<std::uint8_t>(side);
    sst.m_nSrcPos = 255;
    sst.m_bSrcNari = 0;
    return true;
}

// Capture fields are filled only when a piece stands on the square, whatever its owner. IsValid
// later rejects a capture of a piece that is not the enemy's.
void SetDestination(CSST& sst, const CBoard& board, int pos)
{
    sst.m_nAfterPos = static_cast<std::uint8_t>(pos);
    const int nIndex = board.Board[pos];
    if (nIndex < board.m_nKomaNum) {
        sst.m_nGetIndex = static_cast<std::uint8_t>(nIndex);
        sst.m_nGetKind = board.m_Koma[nIndex].m_nKind;
        sst.m_bGetNari = board.m_Koma[nIndex].m_bNari & 1;
    }
}

// substr clamps at the end of the text, so a tail shorter than the word compares unequal. A pos
// past the end gives false.
bool StartsWith(std::string_view text, std::size_t pos, std::string_view word)
{
    return pos <= text.size() && text.substr(pos, word.size()) == word;
}

// The KI2 word that tells the mover from the other pieces of its kind that reach the destination.
std::string KI2Relative(const CSST& sst, const CBoard& board)
{
    // The loop counts every board piece of the mover's side, kind and promotion that reaches the
    // destination, the mover included. Each candidate is tallied by its direction relative to the
    // destination, and a word is then picked that the mover alone fits.
    const int dest = sst.m_nAfterPos;
    const int side = sst.m_nSrcOwner;
    const int destRow = PosRow(dest);
    const int destCol = PosCol(dest);
    int nSide = 0, nUp = 0, nDown = 0, nLeft = 0, nRight = 0, nCandidates = 0;
    // The column range starts at the mover's column. The loop also meets the mover itself, so the
    // range ends up covering every candidate.
    int minCol = PosCol(sst.m_nSrcPos), maxCol = minCol;
    // Direction of a piece standing on row/col: -1 backward, 0 sideways, 1 forward; -1 left, 1 right.
    auto vertical = [&](int row) { return row == destRow ? 0 : ((side == 0) == (row > destRow) ? 1 : -1); };
    // For side 1 both tests are mirrored, so forward and left are always seen from the mover's own
    // side.
    auto horizontal = [&](int col) { return col == destCol ? 0 : ((side == 0) == (col < destCol) ? -1 : 1); };
    for (int i = 0; i < board.m_nKomaNum; i++) {
        const CKoma& k = board.m_Koma[i];
        if (k.m_nOwner != side || k.m_nKind != sst.m_nSrcKind || k.m_bNari != sst.m_bSrcNari || k.m_nPos == POS_HAND)
            continue;
        const int e = board.m_pKomaKiki[i][dest];
        // Zero means the piece does not reach the square. Codes at or above KIKI_SLIDE + DIR_NUM
        // are excluded as well, so only steps and slides below that bound count as reaching it.
        if (e == 0 || e >= KIKI_SLIDE + DIR_NUM)
            continue;
        nCandidates++;
        const int v = vertical(PosRow(k.m_nPos));
        const int h = horizontal(PosCol(k.m_nPos));
        nSide += v == 0;
        nUp += v > 0;
        nDown += v < 0;
        nLeft += h < 0;
        nRight += h > 0;
        minCol = std::min(minCol, PosCol(k.m_nPos));
        maxCol = std::max(maxCol, PosCol(k.m_nPos));
    }
    // With a single candidate the square and name already identify the move.
    if (nCandidates < 2)
        return "";
    const int v = vertical(PosRow(sst.m_nSrcPos));
    const int col = PosCol(sst.m_nSrcPos);
    // When the mover is the only candidate in its vertical group, that group's word is enough. For
    // example, of two golds, one beside the destination and one below it, the one beside gets 寄.
    const char* szVertical = v == 0 ? "寄" : (v > 0 ? "上" : "引");
    if (v == 0 && nSide == 1)
        return "寄";
    if (v > 0 && nUp == 1)
        return "上";
    if (v < 0 && nDown == 1)
        return "引";
    const bool bDragonOrHorse = sst.m_bSrcNari && (sst.m_nSrcKind == KIND_HI || sst.m_nSrcKind == KIND_KAKU);
    // The straight-forward word is not used for promoted rooks and bishops.
    if (col == destCol && v > 0 && !bDragonOrHorse)
        return "直";
    // Left and right are the extreme columns, mirrored for side 1. When two or more candidates
    // stand on the left of the destination, the vertical word is appended to tell them apart.
    if (col == (side == 0 ? minCol : maxCol))
        return nLeft >= 2 ? std::string("左") + szVertical : "左";
    if (col == (side == 0 ? maxCol : minCol))
        return nRight >= 2 ? std::string("右") + szVertical : "右";
    // No word is written when none of the rules fits.
    return "";
}

}  // namespace

// ---- Writers.

void CSST::GetString(std::string& out, int bScore, int bDeduct, int bPhase) const
{
    // Owner 255 marks a record that holds no move.
    if (m_nSrcOwner == 255) {
        out = PadRight("無効", SHORT_WIDTH);
    } else if (m_nStatus == SST_PASS) {
        out = PadRight("パス", SHORT_WIDTH);
    } else if (m_nStatus >= SST_RESIGN && m_nStatus <= STATUS_LAST) {
        out = PadRight(s_szResultWord[m_nStatus], SHORT_WIDTH);
        return;
    } else if (m_nStatus != SST_MOVE) {
        out.clear();
        LogError("GetString:想定していないm_nStatus:" + std::to_string(m_nStatus) + "\r\n");
        return;
    } else {
        out = PadRight(ShortMove(*this), SHORT_WIDTH);
    }
    char buf[32];
    // A score of 5 is written as " , 5"; SST_NO_SCORE is written as " ,--".
    if (bScore) {
        if (m_nScore == SST_NO_SCORE)
            out += " ,--";
        else {
            std::snprintf(buf, sizeof buf, " ,%2d", m_nScore);
            out += buf;
        }
    }
    if (bDeduct)
        out += " ," + std::to_string(m_nDeductPoint);
    if (bPhase)
        out += " ," + std::to_string(m_nGenPhase);
}

void CSST::GetStringWithMark(std::string& out) const
{
    // A status above STATUS_LAST writes only the mark and the trailing blank.
    out = Mark(*this);
    if (m_nSrcOwner == 255)
        out += "無効";
    else if (m_nStatus == SST_MOVE)
        out += ShortMove(*this);
    else if (m_nStatus <= STATUS_LAST)
        out += s_szResultWord[m_nStatus];
    out += " ";
}

void CSST::GetKIFString(std::string& out) const
{
    std::string field;
    if (m_nSrcOwner == 255) {
        field = "無効";
    } else if (m_nStatus >= SST_PASS && m_nStatus <= STATUS_LAST) {
        field = s_szResultWord[m_nStatus];
    } else if (m_nStatus != SST_MOVE) {
        out.clear();
        LogError("GetKIFString:想定していないコード\r\n");
        return;
    } else {
        // For a move from 77 to 76 the field is the full-width 76 square, the piece name, then
        // "(77)". A drop ends in 打 instead.
        field = ZenkakuSquare(m_nAfterPos) + g_szKomaName[CodeBefore(*this)];
        if (m_bAfterNari)
            field += "成";
        field += IsDrop() ? "打" : "(" + Digits(m_nSrcPos) + ")";
    }
    out = Mark(*this) + PadRight(field, KIF_FIELD_WIDTH);
}

void CSST::GetKI2String(std::string& out, const CBoard& board, const CSST* pPrev, int bPad) const
{
    // Unknown statuses give an empty text, without even the mark.
    if (m_nStatus > STATUS_LAST) {
        out.clear();
        return;
    }
    out = Mark(*this);
    if (m_nSrcOwner == 255) {
        out += "無効";
    } else if (m_nStatus != SST_MOVE) {
        out += s_szResultWord[m_nStatus];
    } else {
        const std::string name = s_szKI2Name[CodeBefore(*this)];
        // 同 replaces the square only when the previous record is a real move to the same
        // destination.
        const bool bSame = pPrev != nullptr && pPrev->m_nSrcOwner != 255 && pPrev->m_nStatus == SST_MOVE &&
                           pPrev->m_nAfterPos == m_nAfterPos;
        if (bSame)
            out += DisplayWidth(name) == 2 ? "同　" : "同";
        else
            out += ZenkakuSquare(m_nAfterPos);
        out += name;
        // KI2Relative reads the board as it stood before this move, so callers must pass that
        // position.
        if (!IsDrop() && IsBoardSquare(m_nSrcPos) && IsBoardSquare(m_nAfterPos))
            out += KI2Relative(*this, board);
        if (m_bAfterNari)
            out += "成";
        if (IsDrop())
            out += "打";
    }
    // When padding, the width of 12 includes the mark; otherwise a single blank separates the
    // texts.
    if (bPad)
        out = PadRight(out, KI2_PAD_WIDTH);
    else
        out += " ";
}

void CSST::GetCSA(std::string& out) const
{
    out.clear();
    // A pass or a result is written as its % word, without a side sign.
    if (m_nStatus >= SST_PASS && m_nStatus <= STATUS_LAST) {
        out = s_szCSAResult[m_nStatus];
        return;
    }
    if (m_nStatus != SST_MOVE) {
        LogError("GetCSA:想定していないコード\r\n");
        return;
    }
    // A record without a move has no CSA form.
    if (m_nSrcOwner == 255)
        return;
    out = m_nSrcOwner == 0 ? "+" : "-";
    out += IsDrop() ? "00" : Digits(m_nSrcPos);
    out += Digits(m_nAfterPos);
    // The code names the piece after the move. A silver promoting on 33 to 22 takes entry 8 | 4
    // and is written "+3322NG".
    out += s_szCSAName[((m_bSrcNari || m_bAfterNari) ? 8 : 0) | (m_nSrcKind & 7)];
}

void CSST::GetUSI(std::string& out) const
{
    out.clear();
    if (m_nStatus != SST_MOVE || m_nSrcOwner == 255)
        return;
    // A drop is written as the kind letter, '*', then the destination square.
    if (IsDrop()) {
        out = std::string(1, s_cUSIDrop[m_nSrcKind & 7]) + "*" + UsiSquare(m_nAfterPos);
        return;
    }
    // Any status other than a move, results included, gives an empty text.
    out = UsiSquare(m_nSrcPos) + UsiSquare(m_nAfterPos);
    if (m_bAfterNari)
        out += "+";
}

void CSST::LogString(int bScore) const
{
    std::string text;
    // Logged without a line end, so several moves can share one log line.
    GetString(text, bScore);
    OutputLog(text, 0x000000, 0);
}

void CSST::LogText() const
{
    std::string text;
    GetString(text);
    // No score column, and the line is ended here.
    OutputLog(text + "\r\n", 0x000000, 0);
}

// ---- Readers. Every reader overwrites the whole record; a move is accepted only when it is valid in
// the position.

int CSST::SetFromString(const std::string& text, const CBoard& board)
{
    ClearForRead(*this, board);
    if (StartsWith(text, 0, "パス")) {
        m_nStatus = SST_PASS;
        return 1;
    }
    int code = -1;
    for (int c = 0; c < 16 && code < 0; c++)
        if (StartsWith(text, 0, g_szKomaName[c]))
            code = c;
    if (code < 0)
        return 0;
    // p skips the name's UTF-8 bytes; one kanji takes 3. In "歩76-77", p = 3, text[3..4] = "76" is
    // the destination, text[5] = '-' and "77" is the source.
    std::size_t p = std::string_view(g_szKomaName[code]).size();
    if (p + 3 > text.size() || text[p + 2] != '-')
        return 0;
    const int dest = SquareFrom(text[p], text[p + 1], '1');
    if (dest < 0)
        return 0;
    p += 3;
    const int kind = code & 7;
    const int nari = code >> 3;
    if (StartsWith(text, p, "打")) {
        // A promoted name cannot be dropped, and the piece comes from the hand of the side to
        // move.
        if (nari || !TakeHandPiece(*this, board, board.m_nSide, kind))
            return 0;
        p += std::string_view("打").size();
    } else {
        if (p + 2 > text.size())
            return 0;
        const int from = SquareFrom(text[p], text[p + 1], '1');
        if (from < 0 || !TakeBoardPiece(*this, board, from))
            return 0;
        p += 2;
        // The written name must match the piece found on the source square.
        if (m_nSrcKind != kind || m_bSrcNari != nari) {
            OutputLog("指し手が不正:" + text + "\r\n", 0x000000, 0);
            return 0;
        }
    }
    // Whether a promotion is allowed is left to IsValid.
    if (StartsWith(text, p, "成"))
        m_bAfterNari = 1;
    SetDestination(*this, board, dest);
    // IsValid also fills the drop index and any capture it finds.
    return IsValid(board) ? 1 : 0;
}

int CSST::SetFromCSA(const std::string& text, const CBoard& board, int* pSeconds)
{
    ClearForRead(*this, board);
    if (text.empty())
        return 0;
    if (text[0] == '%') {
        for (int status = SST_PASS; status <= STATUS_LAST; status++) {
            if (StartsWith(text, 0, s_szCSAResult[status])) {
                m_nStatus = static_cast<std::uint8_t>(status);
                return 1;
            }
        }
        // An unknown word is no move and no result.
        return 0;
    }
    if (text[0] != '+' && text[0] != '-')
        return 0;
    const int owner = text[0] == '+' ? 0 : 1;
    // The shortest move form is 7 characters: sign, source, destination and code, as in "+7776FU".
    if (text.size() < 7)
        return 0;
    int code = -1;
    for (int c = 0; c < 16 && code < 0; c++)
        if (s_szCSAName[c][0] != '-' && text.compare(5, 2, s_szCSAName[c]) == 0)
            code = c;
    if (code < 0)
        return 0;
    // A source of "00" means a drop. Only an unpromoted code can be dropped, and then the code is
    // the kind itself.
    if (text[1] == '0' && text[2] == '0') {
        if (code >= 8 || !TakeHandPiece(*this, board, owner, code))
            return 0;
    } else {
        const int from = SquareFrom(text[1], text[2], '1');
        if (from < 0 || !TakeBoardPiece(*this, board, from) || m_nSrcOwner != owner)
            return 0;
        if (m_nSrcKind != (code & 7))
            return 0;
        // A promoted piece may be written with its unpromoted code: a plain move.
        m_bAfterNari = (code >= 8 && !m_bSrcNari) ? 1 : 0;
    }
    const int dest = SquareFrom(text[3], text[4], '1');
    if (dest < 0)
        return 0;
    SetDestination(*this, board, dest);
    if (!IsValid(board))
        return 0;
    if (pSeconds != nullptr) {
        int nSeconds = 0;
        // Reads ",T" followed by digits: "+7776FU,T12" gives 12. Digits stop being read at the
        // first non-digit or once the value reaches 100000000. A rejected move leaves *pSeconds
        // untouched.
        if (text.size() > 8 && text[7] == ',' && text[8] == 'T') {
            for (std::size_t i = 9; i < text.size() && text[i] >= '0' && text[i] <= '9' && nSeconds < 100000000; i++)
                nSeconds = nSeconds * 10 + (text[i] - '0');
        }
        *pSeconds = nSeconds;
    }
    return 1;
}

int CSST::SetFromUSI(const std::string& text, const CBoard& board)
{
    ClearForRead(*this, board);
    static const struct {
        const char* m_szWord;
        int m_nStatus;
    } s_words[] = {{"resign", SST_RESIGN}, {"win", SST_NYUGYOKU_WIN}, {"draw", SST_DRAW}};
    // The words must match the whole text, not a prefix.
    for (const auto& w : s_words) {
        if (text == w.m_szWord) {
            m_nStatus = static_cast<std::uint8_t>(w.m_nStatus);
            return 1;
        }
    }
    if (text.empty())
        return 0;
    if (text[0] < '0' || text[0] > '9') {
        int kind = -1;
        // The search starts at KIND_HI, so a king letter counts as an unknown piece.
        for (int k = KIND_HI; k < KIND_NUM; k++)
            if (text[0] == s_cUSIDrop[k])
                kind = k;
        if (kind < 0) {
            LogError("持ち駒 不明な駒\r\n");
            return 0;
        }
        // A drop is exactly four characters, such as a letter, '*', a file digit and a rank
        // letter. Its destination must be empty.
        if (text.size() != 4 || text[1] != '*' || !TakeHandPiece(*this, board, board.m_nSide, kind))
            return 0;
        const int dest = SquareFrom(text[2], text[3], 'a');
        if (dest < 0 || board.Board[dest] != SQ_EMPTY)
            return 0;
        SetDestination(*this, board, dest);
        return IsValid(board) ? 1 : 0;
    }
    // A board move is four characters, or five when the last one is '+'.
    if (text.size() != 4 && !(text.size() == 5 && text[4] == '+'))
        return 0;
    const int from = SquareFrom(text[0], text[1], 'a');
    const int dest = SquareFrom(text[2], text[3], 'a');
    if (from < 0 || dest < 0 || !TakeBoardPiece(*this, board, from))
        return 0;
    SetDestination(*this, board, dest);
    m_bAfterNari = text.size() == 5 ? 1 : 0;
    return IsValid(board) ? 1 : 0;
}

// ---- Texts of whole lists.

void CSSTBase::GetText(std::string& out, int bScore) const
{
    out.clear();
    std::string move;
    for (int i = 0; i < m_nSize; i++) {
        m_pSST[i].GetString(move, bScore);
        // Entries are numbered from 1 and each is followed by a blank.
        out += std::to_string(i + 1) + ":" + move + " ";
    }
}

void CSSTBase::GetPVText(std::string& out, int nValue) const
{
    out.clear();
    std::string move;
    char buf[64];
    for (int i = 0; i < m_nSize; i++) {
        const CSST& sst = m_pSST[i];
        // Only the first entry shows the given value; for a value of 35, "%3d" gives "1:< 35>".
        // Later entries show each record's deduct, phase and score.
        if (i == 0)
            std::snprintf(buf, sizeof buf, "%d:<%3d>", i + 1, nValue);
        else
            std::snprintf(buf, sizeof buf, "%d:<%3d,%3d,%d>", i + 1, sst.m_nDeductPoint, sst.m_nGenPhase, sst.m_nScore);
        sst.GetString(move);
        out += buf + move + " ";
    }
}

void CSSTBase::GetMarkText(std::string& out) const
{
    out.clear();
    std::string move;
    for (int i = 0; i < m_nSize; i++) {
        m_pSST[i].GetStringWithMark(move);
        out += move;
    }
}

void CSSTBase::GetCSAString(std::string& out) const
{
    out.clear();
    std::string move;
    for (int i = 0; i < m_nSize; i++) {
        m_pSST[i].GetCSA(move);
        // Moves are separated by single blanks, with none before the first or after the last.
        if (i > 0)
            out += " ";
        out += move;
    }
}

void CSSTBase::GetKI2String(std::string& out, const CBoard& board) const
{
    out.clear();
    // Works on a copy so the caller's board is unchanged. Each text is written before its move is
    // played, because KI2Relative needs the position before the move and the previous record
    // supplies 同.
    CBoard copy = board;
    CBoardUndo undo;
    std::string move;
    for (int i = 0; i < m_nSize; i++) {
        m_pSST[i].GetKI2String(move, copy, i > 0 ? &m_pSST[i - 1] : nullptr, 0);
        copy.SaveUndo(undo);
        copy.Move(m_pSST[i], undo);
        out += move + " ";
    }
}
