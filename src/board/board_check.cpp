// The consistency check of a position's derived data against its pieces, and the diagram dumps of
// the attack tables for the log and the view's debug commands.
#include <cstdio>
#include <string>

#include "board/board.h"
#include "shared/info_window.h"

namespace {

// Colour of the error lines passed to OutputLog.
constexpr COLORREF kColourError = 0x000080;
constexpr const char* kHeader = "  ９ ８ ７ ６ ５ ４ ３ ２ １\r\n";
constexpr const char* kFrame = "+---------------------------+\r\n";

void Log(const std::string& text, COLORREF colour = 0x000000)
{
    OutputLog(text, colour, 0);
}

// Takes up to five int arguments; the ones the format does not use are ignored. The output is cut
// to 255 characters.
std::string Format(const char* format, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, format, a, b, c, d, e);
    return buf;
}

// Header, frame, nine rows of cells and the frame; cell(pos) gives the text of one square.
template <class Cell>
std::string Diagram(Cell cell)
{
    std::string text = kHeader;
    text += kFrame;
    for (int rank = 1; rank <= 9; rank++) {
        text += "|";
        for (int file = 9; file >= 1; file--)
            text += cell(MakePos(file, rank));
        text += "|";
        text += g_szKanjiNum[rank];
        text += "\r\n";
    }
    text += kFrame;
    return text;
}

// A zero shows as " ・"; any other value goes through the width-2 format, so the diagram columns
// stay aligned.
std::string CountCell(int value, const char* format)
{
    return value == 0 ? std::string(" ・") : Format(format, value);
}

}  // namespace

std::string CBoard::DumpTobiKiki(int side) const
{
    return Diagram([&](int pos) { return CountCell(m_pTobiKiki[side & 1][pos], " %2d"); });
}

std::string CBoard::DumpKomaKiki(int nIndex) const
{
    if (nIndex < 0 || nIndex >= KOMA_MAX)
        return std::string();
    // Printed in hex so the encoded entries can be read. For example, an x-ray along direction 3
    // shows as " 83" and a slide along it as "  5".
    return Diagram([&](int pos) { return CountCell(m_pKomaKiki[nIndex][pos], " %2x"); });
}

// Writes one line per attacked square, as file,rank followed by the attacker names. A count above
// the list capacity is cut to KIKI_LIST_MAX, and indexes outside the pieces print only a space.
std::string CBoard::DumpKikiList(int side) const
{
    std::string text;
    for (int rank = 1; rank <= 9; rank++) {
        for (int file = 9; file >= 1; file--) {
            const int pos = MakePos(file, rank);
            int n = m_pKiki[side & 1][pos];
            if (n == 0)
                continue;
            if (n > KIKI_LIST_MAX)
                n = KIKI_LIST_MAX;
            text += Format("%d,%d: ", file, rank);
            for (int i = 0; i < n; i++) {
                const int k = m_pKikiKomaList[side & 1][pos][i];
                if (k < KOMA_MAX)
                    text += g_szKomaName[(m_Koma[k].m_bNari << 3 | m_Koma[k].m_nKind) & 15];
                text += " ";
            }
            text += "\r\n";
        }
    }
    return text;
}

std::string CBoard::DumpKiki(int side) const
{
    std::string text = (side & 1) ? "●後手の利き\r\n" : "●先手の利き\r\n";
    text += Diagram([&](int pos) { return CountCell(m_pKiki[side & 1][pos], " %2d"); });
    text += "\r\n■飛び駒の利き\r\n" + DumpTobiKiki(side) + "\r\n";
    text += "■利きリスト\r\n" + DumpKikiList(side) + "\r\n";
    return text;
}

// The "v" prefix comes from the owner bit. Only the second player's king is shown as 王; every
// other code uses the name of its low four bits.
void CBoard::PrintKomaCode(int code)
{
    std::string text = (code & 0x10) ? "v" : " ";
    text += code == MakeKomaCode(1, 0, KIND_OU) ? "王" : g_szKomaName[code & 15];
    Log(text);
}

// Compares the derived tables with one another and with the pieces, logs each mismatch with dumps,
// and returns 1 only when everything agrees. Every comparison is made against the saved copy, and
// the record is left as it was found.
int CBoard::Check()
{
    const CBoard saved = *this;
    int result = 1;
    const std::string bod = GetBODString(0, 0);

    // Sliding counts and attacker-list membership against the per-piece entries.
    for (int side = 0; side < 2; side++) {
        // A slide is an entry from KIKI_SLIDE up to but below KIKI_XRAY, so steps and x-rays are
        // not counted. The number of listed attackers that slide must equal m_pTobiKiki.
        for (int pos = BOARD_ORIGIN; pos < BOARD_SIZE; pos++) {
            if (Board[pos] == SQ_WALL)
                continue;
            int n = m_pKiki[side][pos];
            if (n > KIKI_LIST_MAX)
                n = KIKI_LIST_MAX;
            int nSlides = 0;
            for (int i = 0; i < n; i++) {
                const int k = m_pKikiKomaList[side][pos][i];
                if (k < KOMA_MAX && m_pKomaKiki[k][pos] >= KIKI_SLIDE && m_pKomaKiki[k][pos] < KIKI_XRAY)
                    nSlides++;
            }
            if (nSlides != m_pTobiKiki[side][pos]) {
                Log(Format("★ 飛び利きの数が誤っています 先後:[%d](X:%d Y:%d) m_pKikiKomaList:%d m_pTobiKiki:%d \r\n", side,
                           PosFile(pos), PosRank(pos), nSlides, m_pTobiKiki[side][pos]),
                    kColourError);
                Log("☆ 盤面------------------\r\n" + bod + "☆ 飛び駒の利き------------------\r\n" + DumpTobiKiki(side) + "\r\n");
                result = 0;
            }
        }
    }
    // Every nonzero per-piece entry, x-rays included, must have its piece in the owner's attacker
    // list for that square.
    for (int pos = BOARD_ORIGIN; pos < BOARD_SIZE; pos++) {
        if (Board[pos] == SQ_WALL)
            continue;
        for (int k = 0; k < m_nKomaNum; k++) {
            if (m_pKomaKiki[k][pos] == 0)
                continue;
            const int owner = m_Koma[k].m_nOwner & 1;
            const int n = m_pKiki[owner][pos] > KIKI_LIST_MAX ? KIKI_LIST_MAX : m_pKiki[owner][pos];
            bool bFound = false;
            for (int i = 0; i < n && !bFound; i++)
                bFound = m_pKikiKomaList[owner][pos][i] == k;
            if (!bFound) {
                Log(Format("★ 利きリストが誤っています (X:%d Y:%d)\r\n", PosFile(pos), PosRank(pos)), kColourError);
                Log("☆ 盤面------------------\r\n" + bod + "☆ 利きリスト------------------\r\n" + DumpKikiList(owner) + "\r\n");
                result = 0;
            }
        }
    }

    // The stored counts and entries against a rebuild from the pieces.
    InitKiki();
    // From here on this record holds the tables as rebuilt from the pieces, logged as 正, and saved
    // holds the stored ones, logged as 誤. nKomaDiff keeps the last differing piece, or -1 when
    // none differs.
    bool bKikiDiff = false;
    int nKomaDiff = -1;
    for (int side = 0; side < 2; side++) {
        // This compares the whole array, walls included.
        for (int pos = 0; pos < BOARD_SIZE; pos++) {
            if (m_pKiki[side][pos] == saved.m_pKiki[side][pos])
                continue;
            Log(Format(" *** m_pKiki利きエラー *** 手番:%d X:%d Y:%d 正:%d 誤:%d\r\n", side, PosFile(pos), PosRank(pos),
                       m_pKiki[side][pos], saved.m_pKiki[side][pos]));
            bKikiDiff = true;
        }
    }
    for (int k = 0; k < KOMA_MAX; k++) {
        for (int pos = 0; pos < BOARD_SIZE; pos++) {
            if (m_pKomaKiki[k][pos] == saved.m_pKomaKiki[k][pos])
                continue;
            Log(Format(" *** m_pKomaKiki利きエラー *** KomaID:%d X:%d Y:%d 正:%d 誤:%d\r\n", k, PosFile(pos), PosRank(pos),
                       m_pKomaKiki[k][pos], saved.m_pKomaKiki[k][pos]));
            nKomaDiff = k;
        }
    }
    if (bKikiDiff || nKomaDiff >= 0) {
        result = 0;
        auto dumps = [&](const CBoard& b) {
            std::string text;
            if (bKikiDiff)
                text += b.DumpKiki(0) + "-----\r\n" + b.DumpKiki(1);
            if (nKomaDiff >= 0)
                text += Format("NO:%d ", nKomaDiff) + b.m_Koma[nKomaDiff].GetString() + "\r\n" + b.DumpKomaKiki(nKomaDiff);
            return text;
        };
        Log("★ 利きが誤っています＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊\r\n");
        Log("☆ 盤面------------------\r\n" + bod + "☆ 正しい利き-------------\r\n" + dumps(*this));
        Log("☆ 誤った利き-------------\r\n" + dumps(saved));
    }
    *this = saved;

    // Pieces against squares.
    for (int k = 0; k < m_nKomaNum; k++) {
        const CKoma& koma = m_Koma[k];
        if (koma.m_nPos == POS_HAND)
            continue;
        // A board piece must stand on a real square whose Board entry is its own index. When its
        // square is invalid, the dump falls back to BOARD_ORIGIN so it reads no wall or hand
        // value.
        if (!IsBoardSquare(koma.m_nPos) || Board[koma.m_nPos] != k) {
            const int pos = IsBoardSquare(koma.m_nPos) ? koma.m_nPos : BOARD_ORIGIN;
            Log("★ Koma -> Board, BoardInfoのチェックエラー1\r\n", kColourError);
            Log(Format("    IDX:%d %d\r\n", Board[pos], k) + Format("    POS:%d %d\r\n", PosFile(pos), PosRank(pos)) +
                    "    駒情報：" + koma.GetString() + "\r\n",
                kColourError);
            Log("    BoardInfo駒情報：", kColourError);
            PrintKomaCode(BoardInfo[pos]);
            Log("\r\n" + bod, kColourError);
            result = 0;
        } else if (BoardInfo[koma.m_nPos] != koma.GetCode()) {
            Log("★ Koma -> Board, BoardInfoのチェックエラー2\r\n", kColourError);
            result = 0;
        }
    }

    // Squares against pieces.
    for (int pos = 0; pos < BOARD_SIZE; pos++) {
        // An empty square must be empty in both arrays. An occupied square must name an existing
        // piece that points back to it with the same code.
        if (Board[pos] == SQ_WALL)
            continue;
        const int k = Board[pos];
        if (k == SQ_EMPTY) {
            if (BoardInfo[pos] != SQ_EMPTY) {
                Log("★ Board, BoardInfo -> Komaのチェックエラー1\r\n", kColourError);
                result = 0;
            }
            continue;
        }
        if (k >= m_nKomaNum || m_Koma[k].m_nPos != pos) {
            Log("★ Board, BoardInfo -> Komaのチェックエラー2\r\n", kColourError);
            Log((k < KOMA_MAX ? m_Koma[k].GetString() : std::string()) + "\r\n" +
                    Format("  nPos:%d  pk->m_nPos:%d\r\n", pos, k < KOMA_MAX ? m_Koma[k].m_nPos : 255) + bod,
                kColourError);
            result = 0;
        } else if (BoardInfo[pos] != m_Koma[k].GetCode()) {
            Log("★ Board, BoardInfo -> Komaのチェックエラー3\r\n", kColourError);
            result = 0;
        }
    }

    // Hands and the packed hand.
    int counted[2][KIND_NUM] = {};
    // Recounts the hands from the pieces, to compare them with the stored counts.
    for (int k = 0; k < m_nKomaNum; k++)
        if (m_Koma[k].m_nPos == POS_HAND)
            counted[m_Koma[k].m_nOwner & 1][m_Koma[k].m_nKind & 7]++;
    for (int side = 0; side < 2; side++) {
        for (int kind = 0; kind < KIND_NUM; kind++) {
            if (counted[side][kind] == m_nMochigomaNum[side][kind])
                continue;
            Log("★ 持ち駒の数チェックエラー\r\n", kColourError);
            Log(Format("  nOwner:%d  nKind:%d  持ち駒数再計算:%d  値:%d\r\n", side, kind, counted[side][kind],
                       m_nMochigomaNum[side][kind]) +
                    bod,
                kColourError);
            result = 0;
        }
    }
    // Each packed field must match the first player's count; the second player's hand has no pack.
    for (int kind = KIND_HI; kind < KIND_NUM; kind++) {
        if (((MochigomaPack & MochigomaMask(kind)) >> MochigomaShift(kind)) != m_nMochigomaNum[0][kind]) {
            Log("★ 持ち駒数とパック持ち駒数チェックエラー\r\n", kColourError);
            result = 0;
        }
    }

    *this = saved;
    return result;
}
