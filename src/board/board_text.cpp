// Position texts: the BOD diagram, the CSA position lines and the SFEN position, each read into a
// CBoard and written from one; the stored handicap set-ups, the set-up by start-position index, the
// recognition of a start position and the symmetry test.
//
// Every reader parses into a scratch position and copies it over this one only when the whole text
// was read and set up, so a bad text leaves the position as it was. A text is refused for anything that
// is not a valid position (a rank of the wrong size, a side that is neither, a piece that can never
// move, a king the side to move can take...), with one log line and a reason that says where; the
// quirks other programs write (blanks, comment lines, CR LF, cut rows, full-width digits) are read.
// Texts are UTF-8.
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/board_text.h"
#include "platform/textwidth.h"
#include "shared/info_window.h"

namespace {

constexpr int BOD_LINE_LIMIT = 1024;
constexpr int CSA_LINE_LIMIT = 1000;
constexpr int SFEN_TOKEN_LIMIT = 1000;
constexpr int TESU_MAX = 0xFFFF;

const char* const s_szCsaName[16] = {"OU", "HI", "KA", "KI", "GI", "KE", "KY", "FU",
                                     "OU", "RY", "UM", "KI", "NG", "NK", "NY", "TO"};
const char s_szSfenLetter[2][KIND_NUM + 1] = {"KRBGSNLP", "krbgsnlp"};

// Messages of the texts that the readers add to the set-up's own (their detail says where).
const char* const SZ_SHAPE = "盤面の形が不正\r\n";
const char* const SZ_SIDE = "手番の指定が不正\r\n";
const char* const SZ_TESU = "手数の指定が不正\r\n";
const char* const SZ_TOO_MANY_IN_HAND = "持ち駒の数が多すぎる\r\n";

std::string Quoted(std::string_view text) { return "「" + std::string(text) + "」"; }
std::string RankDetail(int rank, const char* szWhat) { return std::to_string(rank) + "段目" + szWhat; }

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// Splits at CR, LF and the end of the text; empty lines are dropped.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); i++) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            if (i > start)
                lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

// Blanks and tabs at the end of a line, which some programs leave and others cut.
std::string_view TrimRight(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The decimal digits at the start of text, if any, into value (0 when there are none), and how many
// there were. False when the number is larger than nMax, so that a ply never wraps around.
bool ParseLeadingNumber(std::string_view text, int nMax, int& value, std::size_t* pDigits = nullptr)
{
    value = 0;
    std::size_t n = 0;
    for (; n < text.size() && text[n] >= '0' && text[n] <= '9'; n++) {
        value = value * 10 + (text[n] - '0');
        if (value > nMax)
            return false;
    }
    if (pDigits != nullptr)
        *pDigits = n;
    return true;
}

// A piece appended to the scratch list; false (with the reader's message) when it would be the 41st.
bool AddKoma(CBoard& board, int kind, int owner, int pos, int nari, const char* szTooMany, std::string* pError)
{
    if (board.m_nKomaNum >= KOMA_MAX)
        return SetupFailure(pError, szTooMany);
    board.m_Koma[board.m_nKomaNum++].Set(kind, owner, pos, nari);
    return true;
}

// A hand count read from a text, refused when one kind alone is beyond the full set.
bool CheckHandCount(int kind, int owner, int count, std::string* pError)
{
    if (count <= g_nFullSet[kind])
        return true;
    return SetupFailure(pError, SZ_TOO_MANY_IN_HAND,
                        std::string(SideName(owner)) + "の" + KomaKindName(kind, 0) + "が" + std::to_string(count) +
                            "枚（最大" + std::to_string(g_nFullSet[kind]) + "枚）");
}

// Clears the fields every reader starts from.
void StartScratch(CBoard& board)
{
    board.m_nTesu = 0;
    board.m_nSide = 0;
    board.m_nKomaNum = 0;
    board.m_bHirateStart = 0;
}

// The BOD board: the file header, the frame and the nine rows, each ended by CR LF.
void AppendBodBoard(std::string& out, const std::uint8_t* pInfo)
{
    out += "  ９ ８ ７ ６ ５ ４ ３ ２ １\r\n";
    out += "+---------------------------+\r\n";
    for (int rank = 1; rank <= 9; rank++) {
        out += "|";
        for (int file = 9; file >= 1; file--) {
            const int code = pInfo[MakePos(file, rank)];
            if (code == SQ_EMPTY) {
                out += " ・";
                continue;
            }
            out += (code & 0x10) ? "v" : " ";
            // Both kings are written "玉".
            out += (code & 0x0F) == 8 ? g_szKomaName[KIND_OU] : g_szKomaName[code & 0x0F];
        }
        out += "|";
        out += g_szKanjiNum[rank];
        out += "\r\n";
    }
    out += "+---------------------------+\r\n";
}

// The nine CSA rows, each ended by eol.
void AppendCsaRows(std::string& out, const std::uint8_t* pInfo, const char* eol)
{
    for (int rank = 1; rank <= 9; rank++) {
        out += "P";
        out += static_cast<char>('0' + rank);
        for (int file = 9; file >= 1; file--) {
            const int code = pInfo[MakePos(file, rank)];
            if (code == SQ_EMPTY) {
                out += " * ";
                continue;
            }
            out += (code & 0x10) ? "-" : "+";
            out += s_szCsaName[code & 0x0F];
        }
        out += eol;
    }
}

// A BOD hand text: 玉 飛 角 金 銀 桂 香 歩, each present kind with its count and "　"; "なし" when empty.
std::string BodHandText(const std::uint8_t* pNum)
{
    std::string text;
    for (int kind = 0; kind < KIND_NUM; kind++) {
        const int n = pNum[kind];
        if (n == 0)
            continue;
        text += g_szKomaName[kind];
        if (n >= 10)
            text += g_szKanjiNum[10];
        if (n % 10 >= 2 || (n > 10 && n % 10 == 1))
            text += g_szKanjiNum[n % 10];
        text += "　";
    }
    return text.empty() ? "なし" : text;
}

// ---- The stored handicap set-ups, built once from the even game.

// Per handicap index, the squares (file * 10 + rank) of the second player's pieces it removes.
const int s_nTeaiRemoved[12][10] = {
    {},
    {11},
    {91},
    {22},
    {82},
    {82, 11},
    {82, 22},
    {82, 22, 11, 91},
    {82, 22, 11, 91, 21, 81},
    {82, 22, 11, 91, 21, 81, 31, 71},
    {82, 22, 11, 91, 21, 81, 31, 71, 41, 61},
    {82, 22, 11, 91, 21, 81, 31, 71, 61},
};

struct CTeaiTexts {
    std::string m_strBOD[12];
    std::string m_strCSA[12];

    CTeaiTexts()
    {
        for (int nTeai = TEAI_KYO; nTeai <= TEAI_KYUMAI; nTeai++) {
            std::uint8_t info[BOARD_SIZE];
            for (int pos = 0; pos < BOARD_SIZE; pos++)
                info[pos] = SQ_EMPTY;
            for (const CKoma& koma : g_HirateKoma)
                info[koma.m_nPos] = static_cast<std::uint8_t>(koma.GetCode());
            for (int square : s_nTeaiRemoved[nTeai]) {
                if (square != 0)
                    info[MakePos(square / 10, square % 10)] = SQ_EMPTY;
            }
            std::string& bod = m_strBOD[nTeai];
            bod = "後手の持駒：なし\r\n";
            AppendBodBoard(bod, info);
            bod += "先手の持駒：なし\r\n\r\n後手番\r\n";
            AppendCsaRows(m_strCSA[nTeai], info, "\r\n");
            m_strCSA[nTeai] += "-";
        }
    }
};

const CTeaiTexts& TeaiTexts()
{
    static const CTeaiTexts s_texts;
    return s_texts;
}

const std::string s_strEmpty;

// ---- BOD reader parts.

// One "|" row of a BOD diagram into the scratch list: nine cells of a marker character ("v" the second
// player) and a piece name; what follows the ninth cell (the frame and the rank numeral) is ignored,
// unless it is a tenth cell: a row that long is refused, not cut.
bool ReadBodRow(CBoard& board, std::string_view row, int rank, std::string* pError)
{
    std::size_t p = 1;
    for (int col = 0; col < 9; col++) {
        // A row that ends, or meets its closing "|", before the ninth cell.
        const std::size_t nMarker = Utf8CharLength(row, p);
        const std::size_t nName = nMarker == 0 ? 0 : Utf8CharLength(row, p + nMarker);
        if (nName == 0 || row[p] == '|')
            return SetupFailure(pError, SZ_SHAPE, RankDetail(rank, "が9マスに足りない"));
        const int owner = row[p] == 'v' ? 1 : 0;
        const std::string_view name = row.substr(p + nMarker, nName);
        p += nMarker + nName;
        if (name == "・")
            continue;
        int code = 0;
        while (code < 16 && name != g_szKomaName[code])
            code++;
        if (code == 16)
            return SetupFailure(pError, "盤面で駒が未定義\r\n", RankDetail(rank, "の") + Quoted(name));
        // "王" (code 8) is an unpromoted king; codes 9..15 are promoted pieces.
        const int kind = code & 7;
        const int nari = code > 8 ? 1 : 0;
        if (!AddKoma(board, kind, owner, MakePos(9 - col, rank), nari, "[ERROR] 駒の数が40を超えています\r\n",
                     pError))
            return false;
    }
    const std::size_t nMarker = Utf8CharLength(row, p);
    const std::size_t nName = nMarker == 0 || row[p] == '|' ? 0 : Utf8CharLength(row, p + nMarker);
    if (nName > 0) {
        const std::string_view name = row.substr(p + nMarker, nName);
        bool bCell = name == "・";
        for (int code = 0; code < 16 && !bCell; code++)
            bCell = name == g_szKomaName[code];
        if (bCell)
            return SetupFailure(pError, SZ_SHAPE, RankDetail(rank, "が9マスを超える"));
    }
    return true;
}

// A BOD hand text into the scratch list: names 玉..歩, each followed by a blank or the end (one piece),
// or by "十" and/or a numeral "一".."九" that must then end at a blank or the end of the text.
bool ReadBodHand(CBoard& board, std::string_view text, int owner, std::string* pError)
{
    const char* szNoKoma = owner == 0 ? "先手の持駒で駒が未定義\r\n" : "後手の持駒で駒が未定義\r\n";
    const char* szNoCount = owner == 0 ? "先手の持駒で駒数が未定義\r\n" : "後手の持駒で駒数が未定義\r\n";
    // Consumes a blank ("　" or " ") at p; false when there is none.
    auto skipBlank = [&text](std::size_t& p) {
        for (std::string_view blank : {std::string_view("　"), std::string_view(" ")}) {
            if (StartsWith(text.substr(p), blank)) {
                p += blank.size();
                return true;
            }
        }
        return false;
    };
    std::size_t p = 0;
    while (p < text.size()) {
        if (skipBlank(p))
            continue;
        if (StartsWith(text.substr(p), "なし"))
            break;
        int kind = 0;
        while (kind < KIND_NUM && !StartsWith(text.substr(p), g_szKomaName[kind]))
            kind++;
        if (kind == KIND_NUM)
            return SetupFailure(pError, szNoKoma, Quoted(text.substr(p, Utf8CharLength(text, p))));
        const std::size_t nNameAt = p;
        p += std::string_view(g_szKomaName[kind]).size();

        int count = 0;
        if (p < text.size() && !skipBlank(p)) {
            if (StartsWith(text.substr(p), g_szKanjiNum[10])) {
                count = 10;
                p += std::string_view(g_szKanjiNum[10]).size();
            }
            for (int n = 1; n <= 9; n++) {
                if (StartsWith(text.substr(p), g_szKanjiNum[n])) {
                    count += n;
                    p += std::string_view(g_szKanjiNum[n]).size();
                    break;
                }
            }
            if (count == 0 || (p < text.size() && !skipBlank(p)))
                return SetupFailure(pError, szNoCount, Quoted(CutToWidth(text.substr(nNameAt), 16)));
        } else {
            count = 1;
        }
        if (!CheckHandCount(kind, owner, count, pError))
            return false;
        for (int i = 0; i < count; i++) {
            if (!AddKoma(board, kind, owner, POS_HAND, 0, "[ERROR] 駒の数が40を超えています\r\n", pError))
                return false;
        }
    }
    return true;
}

// The ply of a "手数＝" line: the digits right after it, half-width or full-width as programs write them.
bool ReadBodTesu(std::string_view text, int& nTesu)
{
    std::string digits;
    for (std::size_t p = 0; p < text.size();) {
        if (text[p] >= '0' && text[p] <= '9') {
            digits += text[p++];
        } else if (StartsWith(text.substr(p), "\xEF\xBC") && p + 2 < text.size() &&
                   static_cast<unsigned char>(text[p + 2]) >= 0x90 && static_cast<unsigned char>(text[p + 2]) <= 0x99) {
            digits += static_cast<char>('0' + (static_cast<unsigned char>(text[p + 2]) - 0x90));  // "０".."９"
            p += 3;
        } else {
            break;
        }
    }
    return ParseLeadingNumber(digits, TESU_MAX, nTesu);
}

// ---- CSA reader parts.

// A CSA board row "P1".."P9" into the scratch list: nine cells of three characters from the ninth file.
// A cell of blanks and "*" is empty, also when the line ends inside it; a "+" or "-" at the very end
// of the line ends the row.
bool ReadCsaRow(CBoard& board, std::string_view line, std::string* pError)
{
    const int rank = line[1] - '0';
    const std::string strRow(line.substr(0, 2));
    for (int col = 0; col < 9; col++) {
        const std::size_t p = 2 + 3 * static_cast<std::size_t>(col);
        if (p >= line.size())
            break;
        const std::string_view cell = line.substr(p, 3);
        const std::string strWhere =
            strRow + "の" + std::to_string(col + 1) + "マス目" + Quoted(WholeCharacters(line, p, 3));
        if (cell.find_first_not_of(" *") == std::string_view::npos && cell.find('*') == cell.rfind('*'))
            continue;
        if (line[p] != '+' && line[p] != '-')
            return SetupFailure(pError, "不明な文字\r\n", strWhere);
        if (p + 1 == line.size())
            return true;
        int code = 0;
        while (code < 16 && cell.substr(1) != s_szCsaName[code])
            code++;
        if (code == 16)
            return SetupFailure(pError, "盤面の駒が未定義\r\n", strWhere);
        const int owner = line[p] == '-' ? 1 : 0;
        if (!AddKoma(board, code & 7, owner, MakePos(9 - col, rank), code > 8 ? 1 : 0, "駒数が40を超えた\r\n", pError))
            return false;
    }
    const std::string_view rest = line.size() > 29 ? line.substr(29) : std::string_view();
    if (!rest.empty() && rest != "+" && rest != "-")
        return SetupFailure(pError, SZ_SHAPE, strRow + "の行が9マスを超える" + Quoted(rest));
    return true;
}

// The piece-by-piece lines "P+" and "P-" of one side: groups of a square and a piece, "53FU" a piece on
// the board, "00KI" one in hand, "00AL" the rest of the full set to the hand. The rest is only known
// once every line has placed its pieces, so "00AL" is noted in nAlOwners (owners in order) and given by
// the caller after the last line.
bool ReadCsaPieces(CBoard& board, std::string_view text, int owner, std::vector<int>& nAlOwners,
                   std::string* pError)
{
    const std::string strLine = owner == 0 ? "P+の" : "P-の";
    for (std::size_t p = 0; p < text.size(); p += 4) {
        const std::string_view group = text.substr(p, 4);
        // The groups quoted whole: a character past ASCII is never cut in the message.
        const std::string strGroup = strLine + Quoted(WholeCharacters(text, p, 4));
        if (group.size() < 4 || group[0] < '0' || group[0] > '9' || group[1] < '0' || group[1] > '9')
            return SetupFailure(pError, "持ち駒が未定義\r\n", strGroup);
        const int file = group[0] - '0';
        const int rank = group[1] - '0';
        const bool bHand = file == 0 && rank == 0;
        if (!bHand && (file == 0 || rank == 0))
            return SetupFailure(pError, "駒の升が不正\r\n", strGroup);
        const std::string_view name = group.substr(2);
        const std::string strName = strLine + Quoted(WholeCharacters(text, p + 2, 2));
        if (name == "AL") {
            if (!bHand)
                return SetupFailure(pError, "盤面の駒が未定義\r\n", strName);
            nAlOwners.push_back(owner);
            continue;
        }
        int code = 0;
        while (code < 16 && name != s_szCsaName[code])
            code++;
        if (code == 16 || (bHand && (code & 7) != code))
            return SetupFailure(pError, bHand ? "持ち駒が未定義\r\n" : "盤面の駒が未定義\r\n", strName);
        const int pos = bHand ? POS_HAND : MakePos(file, rank);
        for (int i = 0; i < board.m_nKomaNum && !bHand; i++) {
            if (board.m_Koma[i].m_nPos == pos)
                return SetupFailure(pError, "同じ升に２つの駒がある\r\n", strGroup);
        }
        if (!AddKoma(board, code & 7, owner, pos, code > 8 ? 1 : 0, "駒数が40を超えた\r\n", pError))
            return false;
    }
    return true;
}

// ---- SFEN reader parts.

int SfenLetterKind(char ch, int& owner)
{
    for (owner = 0; owner < 2; owner++) {
        for (int kind = 0; kind < KIND_NUM; kind++) {
            if (s_szSfenLetter[owner][kind] == ch)
                return kind;
        }
    }
    return -1;
}

// The SFEN board token into the scratch list: nine ranks separated by "/", each of exactly nine
// squares written as pieces ("+" directly before a piece that can promote) and digits 1..9 counting
// empty squares (some programs write two counts in a row, "41").
bool ReadSfenBoard(CBoard& board, std::string_view token, std::string* pError)
{
    int rank = 1;
    int col = 0;
    int nari = 0;
    auto endRank = [&]() {
        if (col == 0)
            return SetupFailure(pError, SZ_SHAPE, RankDetail(rank, "が空"));
        if (col < 9)
            return SetupFailure(pError, SZ_SHAPE,
                                RankDetail(rank, "が9マスに足りない") + "（" + std::to_string(col) + "マス）");
        return 1;
    };
    for (std::size_t i = 0; i < token.size(); i++) {
        const char ch = token[i];
        int owner = 0;
        const int kind = SfenLetterKind(ch, owner);
        if (nari && (kind < 0 || kind == KIND_OU || kind == KIND_KIN))
            return SetupFailure(pError, "盤駒に不明な駒\r\n",
                                RankDetail(rank, "の") + Quoted(WholeCharacters(token, i - 1, 2)));
        if (ch == '/') {
            if (!endRank())
                return false;
            if (++rank > 9)
                return SetupFailure(pError, SZ_SHAPE, "段が9つを超える");
            col = 0;
        } else if (ch == '+') {
            nari = 1;
        } else if (ch >= '0' && ch <= '9') {
            if (ch == '0')
                return SetupFailure(pError, SZ_SHAPE, RankDetail(rank, "に空きマス数「0」がある"));
            col += ch - '0';
            if (col > 9)
                return SetupFailure(pError, SZ_SHAPE, RankDetail(rank, "が9マスを超える"));
        } else if (kind >= 0) {
            if (col >= 9)
                return SetupFailure(pError, SZ_SHAPE, RankDetail(rank, "が9マスを超える"));
            if (!AddKoma(board, kind, owner, MakePos(9 - col, rank), nari, "駒数が40を超えた\r\n", pError))
                return false;
            col++;
            nari = 0;
        } else {
            return SetupFailure(pError, "盤駒に不明な駒\r\n",
                                RankDetail(rank, "の") + Quoted(WholeCharacters(token, i, 1)));
        }
    }
    if (nari)
        return SetupFailure(pError, "盤駒に不明な駒\r\n", RankDetail(rank, "の") + Quoted("+"));
    if (!endRank())
        return false;
    if (rank < 9)
        return SetupFailure(pError, SZ_SHAPE, "段が" + std::to_string(rank) + "つしかない");
    return true;
}

// The SFEN hands token: "-", or counts (default 1, 0 adds nothing) each followed by a piece letter.
bool ReadSfenHands(CBoard& board, std::string_view token, std::string* pError)
{
    if (token == "-")
        return true;
    int count = -1;
    std::size_t nCountAt = 0;
    for (std::size_t i = 0; i < token.size(); i++) {
        const char ch = token[i];
        if (ch >= '0' && ch <= '9') {
            if (count < 0)
                nCountAt = i;
            // Two digits hold any real count; more are kept only as written, for the message.
            if (i - nCountAt < 2)
                count = (count < 0 ? 0 : count) * 10 + (ch - '0');
            continue;
        }
        int owner = 0;
        const int kind = SfenLetterKind(ch, owner);
        if (kind < 0)
            return SetupFailure(pError, "持ち駒に不明な駒\r\n", Quoted(WholeCharacters(token, i, 1)));
        if (count >= 0 && i - nCountAt > 2) {
            const std::string_view written = token.substr(nCountAt, i - nCountAt);
            return SetupFailure(pError, SZ_TOO_MANY_IN_HAND,
                                std::string(SideName(owner)) + "の" + KomaKindName(kind, 0) + "が" +
                                    Quoted(CutToWidth(written, 16) + (written.size() > 16 ? "…" : "")) + "枚（最大" +
                                    std::to_string(g_nFullSet[kind]) + "枚）");
        }
        if (kind != KIND_OU && !CheckHandCount(kind, owner, count < 0 ? 1 : count, pError))
            return false;
        for (int n = 0; n < (count < 0 ? 1 : count); n++) {
            if (!AddKoma(board, kind, owner, POS_HAND, 0, "駒数が40を超えた\r\n", pError))
                return false;
        }
        count = -1;
    }
    if (count >= 0)
        return SetupFailure(pError, "持ち駒に不明な駒\r\n", "数の後に駒がない");
    return true;
}

// The move number of an SFEN text: a positive decimal number, the ply being one less.
bool ReadSfenMoveNumber(CBoard& board, std::string_view token, std::string* pError)
{
    int nNumber = 0;
    std::size_t nDigits = 0;
    if (!ParseLeadingNumber(token, TESU_MAX + 1, nNumber, &nDigits))
        return SetupFailure(pError, "手数が大きすぎる\r\n", Quoted(token));
    if (nDigits != token.size() || nNumber < 1)
        return SetupFailure(pError, SZ_TESU, Quoted(token) + "（1以上の整数）");
    board.m_nTesu = static_cast<std::uint16_t>(nNumber - 1);
    return true;
}

// A position read from a text must be one a game can reach, beyond what the set-up checks: no piece
// that can never move again (a pawn or lance on its last rank, a knight on its last two), and a side
// to move that cannot capture the other king.
bool CheckReachable(const CBoard& board, std::string* pError)
{
    for (int i = 0; i < board.m_nKomaNum; i++) {
        const CKoma& koma = board.m_Koma[i];
        if (koma.m_nPos == POS_HAND || koma.m_bNari)
            continue;
        const int farRank = koma.m_nOwner == 0 ? PosRank(koma.m_nPos) : 10 - PosRank(koma.m_nPos);
        const bool bDead = ((koma.m_nKind == KIND_FU || koma.m_nKind == KIND_KYO) && farRank == 1) ||
                           (koma.m_nKind == KIND_KEI && farRank <= 2);
        if (bDead) {
            return SetupFailure(pError, "行き所のない駒がある\r\n",
                                std::string(SideName(koma.m_nOwner)) + "の" + KomaKindName(koma.m_nKind, 0) + "（" +
                                    SquareName(koma.m_nPos) + "）");
        }
    }
    const int side = board.m_nSide;
    if (board.IsOute(side)) {
        return SetupFailure(pError, "手番の側が相手の玉を取れる\r\n",
                            std::string(SideName(side)) + "の番で" + SideName(side ^ 1) + "の玉（" +
                                SquareName(board.GetOu(side ^ 1)->m_nPos) + "）に王手がかかっている");
    }
    return true;
}

// Sets up the scratch position from its piece list and, when it is a position a game can reach,
// copies it over the target.
int FinishScratch(CBoard& target, CBoard& scratch, std::string* pError)
{
    if (!scratch.InitFromKoma(pError) || !CheckReachable(scratch, pError))
        return 0;
    target = scratch;
    return 1;
}

// The tokens of an SFEN text up to "moves" (the moves of a position line are not read here), split at
// blanks, tabs and line ends. False when one is too long.
bool SplitSfenTokens(const std::string& sfen, std::vector<std::string_view>& tokens, std::string* pError)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i <= sfen.size(); i++) {
        if (i < sfen.size() && sfen[i] != ' ' && sfen[i] != '\t' && sfen[i] != '\r' && sfen[i] != '\n')
            continue;
        const std::string_view token = std::string_view(sfen).substr(start, i - start);
        start = i + 1;
        if (token.empty())
            continue;
        if (DisplayWidth(token) >= SFEN_TOKEN_LIMIT)
            return SetupFailure(pError, "長すぎる行が存在する\r\n");
        if (token == "moves")
            break;
        tokens.push_back(token);
    }
    return true;
}

// An SFEN text into the scratch piece list, side and ply: "position" and "sfen" may come first, then
// "startpos" (the even game, set up at once) or the board, the side, the hands and the move number,
// which may be left out (ply 0); nothing else may follow before "moves".
bool ReadSfenText(CBoard& scratch, const std::string& sfen, std::string* pError)
{
    std::vector<std::string_view> tokens;
    if (!SplitSfenTokens(sfen, tokens, pError))
        return false;
    std::size_t n = 0;
    auto next = [&tokens, &n]() { return n < tokens.size() ? tokens[n++] : std::string_view(); };

    StartScratch(scratch);
    std::string_view token = next();
    while (token == "position" || token == "sfen")
        token = next();
    if (token == "startpos") {
        if (!scratch.InitHirate())
            return false;
    } else {
        if (token.empty())
            return SetupFailure(pError, SZ_SHAPE, "盤面がない");
        if (!ReadSfenBoard(scratch, token, pError))
            return false;
        token = next();
        if (token != "b" && token != "w")
            return SetupFailure(pError, SZ_SIDE, token.empty() ? "手番がない" : Quoted(token) + "（「b」か「w」のみ）");
        scratch.m_nSide = token == "w" ? 1 : 0;
        token = next();
        if (token.empty())
            return SetupFailure(pError, "持ち駒の指定がない\r\n");
        if (!ReadSfenHands(scratch, token, pError))
            return false;
        token = next();
        if (!token.empty() && !ReadSfenMoveNumber(scratch, token, pError))
            return false;
    }
    if (n < tokens.size())
        return SetupFailure(pError, "余分な文字がある\r\n", Quoted(CutToWidth(tokens[n], 16)));
    return true;
}

}  // namespace

const std::string& GetTeaiBOD(int nTeai)
{
    return nTeai >= TEAI_KYO && nTeai <= TEAI_KYUMAI ? TeaiTexts().m_strBOD[nTeai] : s_strEmpty;
}

const std::string& GetTeaiCSA(int nTeai)
{
    return nTeai >= TEAI_KYO && nTeai <= TEAI_KYUMAI ? TeaiTexts().m_strCSA[nTeai] : s_strEmpty;
}

// ---- BOD.

int CBoard::Init(const std::string& bod, std::string* pError)
{
    CBoard scratch{};
    StartScratch(scratch);
    std::string_view hand[2];
    bool bHand[2] = {false, false};
    int nRows = 0;
    for (std::string_view line : SplitLines(bod)) {
        if (DisplayWidth(line) >= BOD_LINE_LIMIT)
            return SetupFailure(pError, "長すぎる行が存在する\r\n");
        if (StartsWith(line, "後手の持駒：") || StartsWith(line, "上手の持駒：")) {
            hand[1] = line.substr(std::string_view("後手の持駒：").size());
            bHand[1] = true;
            if (StartsWith(line, "上手"))
                scratch.m_nSide = 1;
        } else if (StartsWith(line, "先手の持駒：") || StartsWith(line, "下手の持駒：")) {
            hand[0] = line.substr(std::string_view("先手の持駒：").size());
            bHand[0] = true;
            if (StartsWith(line, "下手"))
                scratch.m_nSide = 1;
        } else if (StartsWith(line, "|")) {
            // Rows past the ninth are only counted: the diagram fails below and no tenth rank exists.
            if (++nRows <= 9 && !ReadBodRow(scratch, line, nRows, pError))
                return 0;
        } else if (StartsWith(line, "後手番") || StartsWith(line, "上手番")) {
            scratch.m_nSide = 1;
        } else if (StartsWith(line, "先手番") || StartsWith(line, "下手番")) {
            scratch.m_nSide = 0;
        } else if (StartsWith(line, "手数＝")) {
            int nTesu = 0;
            if (!ReadBodTesu(line.substr(std::string_view("手数＝").size()), nTesu))
                return SetupFailure(pError, "手数が大きすぎる\r\n", Quoted(line));
            scratch.m_nTesu = static_cast<std::uint16_t>(nTesu);
        }
    }
    if (!bHand[0] || !bHand[1] || nRows != 9) {
        std::string strDetail = !bHand[1] ? "後手の持駒の行がない" : !bHand[0] ? "先手の持駒の行がない" : "";
        if (strDetail.empty())
            strDetail = "盤面の段が" + std::to_string(nRows) + "つある（9つのはず）";
        return SetupFailure(pError, "Board::Init()　盤面取り込み時のエラーチェックでエラー\r\n", strDetail);
    }
    if (!ReadBodHand(scratch, hand[0], 0, pError) || !ReadBodHand(scratch, hand[1], 1, pError))
        return 0;
    return FinishScratch(*this, scratch, pError);
}

std::string CBoard::GetBODString(int nTeai, int bTesu) const
{
    const bool bHandicap = (nTeai >= TEAI_KYO && nTeai <= TEAI_KYUMAI) || nTeai == TEAI_OTHER;
    std::string text = bHandicap ? "上手の持駒：" : "後手の持駒：";
    text += BodHandText(m_nMochigomaNum[1]);
    text += "\r\n";
    AppendBodBoard(text, BoardInfo);
    text += bHandicap ? "下手の持駒：" : "先手の持駒：";
    text += BodHandText(m_nMochigomaNum[0]);
    text += "\r\n";
    if (bTesu && m_nTesu != 0)
        text += "手数＝" + std::to_string(m_nTesu) + " まで\r\n";
    if (bHandicap)
        text += m_nSide ? "\r\n上手番\r\n" : "\r\n下手番\r\n";
    else if (m_nSide)
        text += "\r\n後手番\r\n";
    return text;
}

void CBoard::PrintBOD() const
{
    OutputLog(GetBODString(TEAI_HIRATE, 0), 0x000000, 0);
}

// ---- CSA.

int CBoard::InitCSA(const std::string& csa, std::string* pError)
{
    CBoard scratch{};
    StartScratch(scratch);
    std::vector<std::pair<int, std::string_view>> pieces;  // the "P+" and "P-" lines, in order
    bool bRank[10] = {};
    bool bAnyRank = false;
    for (std::string_view line : SplitLines(csa)) {
        if (DisplayWidth(line) >= CSA_LINE_LIMIT)
            return SetupFailure(pError, "長すぎる行が存在する\r\n");
        line = TrimRight(line);
        if (line.empty())
            continue;
        if (StartsWith(line, "P-")) {
            pieces.emplace_back(1, line.substr(2));
        } else if (StartsWith(line, "P+")) {
            pieces.emplace_back(0, line.substr(2));
        } else if (line[0] == 'N') {
            int nTesu = 0;
            if (!ParseLeadingNumber(line.substr(1), TESU_MAX, nTesu))
                return SetupFailure(pError, "手数が大きすぎる\r\n", Quoted(line));
            if (line.size() > 1 && line[1] >= '0' && line[1] <= '9')
                scratch.m_nTesu = static_cast<std::uint16_t>(nTesu);
        } else if (line[0] == 'P' && line.size() > 1 && line[1] >= '1' && line[1] <= '9') {
            bool& bSeen = bRank[line[1] - '0'];
            if (bSeen)
                return SetupFailure(pError, SZ_SHAPE, std::string(line.substr(0, 2)) + "の行が２つある");
            bSeen = bAnyRank = true;
            if (!ReadCsaRow(scratch, line, pError))
                return 0;
        } else if (line[0] == '+' || line[0] == '-') {
            if (line.size() != 1)
                return SetupFailure(pError, SZ_SIDE, Quoted(CutToWidth(line, 16)) + "（「+」か「-」のみ）");
            scratch.m_nSide = line[0] == '-' ? 1 : 0;
        }
    }
    // Without any "P1".."P9" row the board starts empty and the piece-by-piece lines place every piece.
    for (int rank = 1; rank <= 9 && (bAnyRank || pieces.empty()); rank++) {
        if (!bRank[rank])
            return SetupFailure(pError, SZ_SHAPE, "P" + std::to_string(rank) + "の行がない");
    }
    std::vector<int> nAlOwners;
    for (const auto& [owner, text] : pieces) {
        if (!ReadCsaPieces(scratch, text, owner, nAlOwners, pError))
            return 0;
    }
    for (int owner : nAlOwners)
        AddRestToHand(scratch, owner);
    return FinishScratch(*this, scratch, pError);
}

std::string CBoard::GetCSAString(int bTesu) const
{
    std::string text;
    AppendCsaRows(text, BoardInfo, "\n");
    for (int owner = 0; owner < 2; owner++) {
        text += owner == 0 ? "P+" : "P-";
        for (int i = 0; i < m_nKomaNum; i++) {
            if (m_Koma[i].m_nOwner == owner && m_Koma[i].m_nPos == POS_HAND) {
                text += "00";
                text += s_szCsaName[m_Koma[i].m_nKind & 7];
            }
        }
        text += "\n";
    }
    text += m_nSide ? "-\n" : "+\n";
    if (bTesu && m_nTesu != 0)
        text += "N" + std::to_string(m_nTesu) + "\n";
    return text;
}

// ---- SFEN.

int CBoard::InitSFEN(const std::string& sfen, std::string* pError)
{
    CBoard scratch{};
    if (!ReadSfenText(scratch, sfen, pError))
        return 0;
    // The even game needs no further check.
    if (scratch.m_bHirateStart) {
        *this = scratch;
        return 1;
    }
    return FinishScratch(*this, scratch, pError);
}

int InitSFENUnchecked(CBoard& board, const std::string& sfen)
{
    CBoard scratch{};
    if (!ReadSfenText(scratch, sfen, nullptr) || !scratch.InitFromKoma())
        return 0;
    board = scratch;
    return 1;
}

std::string CBoard::GetSFENString(int bTesu) const
{
    if (IsHirate())
        return "startpos";
    std::string text = "sfen ";
    for (int rank = 1; rank <= 9; rank++) {
        if (rank > 1)
            text += "/";
        int nEmpty = 0;
        for (int file = 9; file >= 1; file--) {
            const int code = BoardInfo[MakePos(file, rank)];
            if (code == SQ_EMPTY) {
                nEmpty++;
                continue;
            }
            if (nEmpty > 0)
                text += static_cast<char>('0' + nEmpty);
            nEmpty = 0;
            if (code & 0x08)
                text += "+";
            text += s_szSfenLetter[(code >> 4) & 1][code & 7];
        }
        if (nEmpty > 0)
            text += static_cast<char>('0' + nEmpty);
    }
    text += m_nSide ? " w " : " b ";
    std::string hands;
    for (int owner = 0; owner < 2; owner++) {
        for (int kind = KIND_HI; kind < KIND_NUM; kind++) {
            const int n = m_nMochigomaNum[owner][kind];
            if (n > 1)
                hands += std::to_string(n);
            if (n > 0)
                hands += s_szSfenLetter[owner][kind];
        }
    }
    text += hands.empty() ? "-" : hands;
    text += " " + std::to_string(bTesu ? m_nTesu + 1 : 1);
    return text;
}

// ---- Handicaps and recognition.

int CBoard::InitTeai(int nTeai)
{
    if (nTeai == TEAI_HIRATE)
        return InitHirate();
    if (nTeai >= TEAI_KYO && nTeai <= TEAI_JUMAI)
        return Init(GetTeaiBOD(nTeai));
    return SetupFailure(nullptr, "指定の手合が想定外\r\n");
}

int CBoard::GetTeaiIndex() const
{
    if (IsHirate())
        return TEAI_HIRATE;
    for (int nTeai = TEAI_KYO; nTeai <= TEAI_KYUMAI; nTeai++) {
        if (EqualsText(GetTeaiBOD(nTeai)))
            return nTeai;
    }
    return -1;
}

int CBoard::EqualsText(const std::string& bod) const
{
    CBoard other{};
    if (!other.Init(bod))
        return 0;
    if (other.m_nSide != m_nSide || other.m_nHash != m_nHash || other.MochigomaPack != MochigomaPack)
        return 0;
    for (int kind = 0; kind < KIND_NUM; kind++) {
        if (other.m_nMochigomaNum[1][kind] != m_nMochigomaNum[1][kind])
            return 0;
    }
    return 1;
}

int CBoard::IsSymmetric() const
{
    int nOwned[2] = {};
    for (int i = 0; i < m_nKomaNum; i++) {
        const CKoma& koma = m_Koma[i];
        nOwned[koma.m_nOwner & 1]++;
        if (koma.m_nPos == POS_HAND)
            continue;
        const int code = BoardInfo[koma.m_nPos];
        if (BoardInfo[BOARD_SIZE - 1 - koma.m_nPos] != (code ^ 0x10))
            return 0;
    }
    for (int kind = 0; kind < KIND_NUM; kind++) {
        if (m_nMochigomaNum[0][kind] != m_nMochigomaNum[1][kind])
            return 0;
    }
    return nOwned[0] == nOwned[1] ? 1 : 0;
}
