// Writing KIF texts: header, the start diagram when there is one, one line per entry with its time and
// comment, and the summary line of a finished game.
#include <cstdio>

#include "platform/textwidth.h"
#include "board/board_text.h"
#include "records/kif.h"
#include "records/record_lines.h"
#include "records/record_version.h"

namespace {

// Handicap names by start-position index + 2.
constexpr const char* s_szTeaiName[14] = {"その他",   "平手",     "平手",     "香落ち",   "右香落ち",
                                          "角落ち",   "飛車落ち", "飛香落ち", "二枚落ち", "四枚落ち",
                                          "六枚落ち", "八枚落ち", "十枚落ち", "九枚落ち"};

// The words of the entries with m_nStatus 1..12 (a pass, then the end-of-game entries).
constexpr const char* s_szStatusWord[13] = {"",         "パス",     "投了",     "中断",     "持将棋",
                                            "千日手",   "詰み",     "切れ負け", "反則勝ち", "入玉勝ち",
                                            "引き分け", "反則負け", "封じ手"};

// Full-width file digits, indexed by the file number.
constexpr const char* s_szZenDigit[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};

// A handicap start, or a start of another kind, names the sides 下手 and 上手. Other starts use 先手 and
// 後手.
const char* SideLabel(int nStartIdx, int side)
{
    const bool bHandicap = nStartIdx > 0 || nStartIdx == TEAI_OTHER;
    if (side == 0)
        return bHandicap ? "下手" : "先手";
    return bHandicap ? "上手" : "後手";
}

std::string MoveText(const CSST& sst)
{
    // Pass and end-of-game entries are written as their word alone, with no square.
    if (sst.m_nStatus >= SST_PASS && sst.m_nStatus <= 12)
        return s_szStatusWord[sst.m_nStatus];
    const int to = sst.m_nAfterPos;
    // An entry with no board destination or an out-of-range piece kind is written as 無効, so the
    // name tables are never indexed past their end.
    if (!IsBoardSquare(to) || sst.m_nSrcKind >= KIND_NUM)
        return "無効";
    // For example, a pawn moving from 7七 to 7六 gives "７六歩(77)". A drop ends in 打 in place of the
    // source square.
    std::string text = std::string(s_szZenDigit[PosFile(to)]) + g_szKanjiNum[PosRank(to)];
    static constexpr const char* s_szName[2][KIND_NUM] = {
        {"玉", "飛", "角", "金", "銀", "桂", "香", "歩"},
        {"玉", "龍", "馬", "金", "成銀", "成桂", "成香", "と"},
    };
    // The king's name depends on its owner: 王 for side 0 and 玉 for side 1.
    if (sst.m_nSrcKind == KIND_OU)
        text += sst.m_nSrcOwner == 0 ? "王" : "玉";
    else
        text += s_szName[sst.m_bSrcNari ? 1 : 0][sst.m_nSrcKind];
    if (sst.m_bAfterNari)
        text += "成";
    if (sst.IsDrop()) {
        text += "打";
    } else {
        char szFrom[16];
        std::snprintf(szFrom, sizeof(szFrom), "(%d%d)", PosFile(sst.m_nSrcPos), PosRank(sst.m_nSrcPos));
        text += szFrom;
    }
    return text;
}

// Entry i as the texts say it: a foul as the side to move's result (FoulOfSideToMove).
CSST WrittenEntry(const CRecordData& rec, int i)
{
    // The side to move alternates from the start side, so entry i belongs to side (start side + i)
    // & 1.
    return FoulOfSideToMove(rec.m_Moves[i], (rec.m_StartBoard.m_nSide + i) & 1);
}

std::string SummaryLine(const CRecordData& rec)
{
    // Needs at least one entry. The closing entry is not counted, so 65 entries ending in 投了 give
    // "まで64手で".
    const CSST last = WrittenEntry(rec, static_cast<int>(rec.m_Moves.size()) - 1);
    const int nStatus = last.m_nStatus;
    const int side = last.m_nSrcOwner == 1 ? 1 : 0;
    // The winner is the side opposite the owner of the closing entry. For 反則勝ち the owner itself
    // wins.
    const std::string strWinner = SideLabel(rec.m_nStartIdx, side ^ 1);
    const std::string strOwn = SideLabel(rec.m_nStartIdx, side);
    const std::string strHead = "まで" + std::to_string(static_cast<int>(rec.m_Moves.size()) - 1) + "手で";
    switch (nStatus) {
    case SST_RESIGN:
    case SST_TSUMI:
        return strHead + strWinner + "の勝ち";
    case SST_SUSPEND:
    // Status 12, which the move list writes as 封じ手, is summarised as an interruption.
    case 12:
        return strHead + "中断";
    case SST_JISHOGI:
        return strHead + "持将棋";
    case SST_SENNICHITE:
        return strHead + "千日手";
    case SST_TIME_LOSS:
        return strHead + "時間切れにより" + strWinner + "の勝ち";
    case SST_FOUL_WIN:
        return strHead + strOwn + "の反則勝ち";
    case SST_NYUGYOKU_WIN:
        return strHead + "入玉宣言勝ち";
    case SST_DRAW:
        return strHead + "引き分け";
    case SST_FOUL_LOSS:
        return strHead + strWinner + "の反則勝ち";
    // Other statuses, such as a pass, give an empty summary, and the callers then write no summary
    // line.
    default:
        return std::string();
    }
}

void WriteHeader(std::string& out, const CRecordData& rec, char cBannerMark)
{
    out += std::string(1, cBannerMark) + " ----  Tavrine V" + std::string(TAVRINE_RECORD_VERSION) + " 棋譜ファイル  ----\r\n";
    out += "棋戦：" + OneLine(rec.m_strEvent) + "\r\n";
    out += "戦型：" + OneLine(rec.m_strOpening) + "\r\n";
    out += "開始日時：" + OneLine(rec.m_strStartTime) + "\r\n";
    if (!rec.m_strEndTime.empty())  // a game not ended has no end date
        out += "終了日時：" + OneLine(rec.m_strEndTime) + "\r\n";
    // A start index outside the range TEAI_OTHER to TEAI_KYUMAI is written as その他.
    const int nIdx = rec.m_nStartIdx >= TEAI_OTHER && rec.m_nStartIdx <= TEAI_KYUMAI ? rec.m_nStartIdx : TEAI_OTHER;
    out += "手合割：" + std::string(s_szTeaiName[nIdx + 2]) + "\r\n";
    std::string strDiagram = rec.m_strStartDiagram;
    // For TEAI_KYUMAI with no diagram of its own, the diagram from GetTeaiBOD is written.
    if (strDiagram.empty() && nIdx == TEAI_KYUMAI)
        strDiagram = GetTeaiBOD(TEAI_KYUMAI);
    if (!strDiagram.empty()) {
        out += strDiagram;
        // A diagram that does not end in a newline gets CR LF, so the name lines start on their
        // own line.
        if (out.back() != '\n')
            out += "\r\n";
    }
    out += SideLabel(nIdx, 0) + std::string("：") + OneLine(rec.m_strName[0]) + "\r\n";
    out += SideLabel(nIdx, 1) + std::string("：") + OneLine(rec.m_strName[1]) + "\r\n";
}

}  // namespace

void WriteRecordHeader(std::string& out, const CRecordData& rec, char cBannerMark)
{
    WriteHeader(out, rec, cBannerMark);
}

std::string RecordSummaryLine(const CRecordData& rec) { return SummaryLine(rec); }

void WriteKIF(std::string& out, const CRecordData& rec)
{
    out.clear();
    WriteHeader(out, rec, '#');
    out += "手数----指手---------消費時間--\r\n";
    WriteCommentLines(out, rec.Comment(0), "*");
    int nPrevious[2] = {0, 0};
    const int nCount = static_cast<int>(rec.m_Moves.size());
    for (int i = 0; i < nCount; i++) {
        const CSST sst = WrittenEntry(rec, i);
        char szNumber[16];
        // The number is right-aligned in four columns, and the move text is padded to 18 before
        // the time field.
        std::snprintf(szNumber, sizeof(szNumber), "%4d ", i + 1);
        std::string line = PadRight(szNumber + MoveText(sst), 18);
        const int nOwn = OwnSeconds(rec, i, nPrevious);
        // Entries past the end of m_nTime are written with a total of 0.
        const int nTotal = i < static_cast<int>(rec.m_nTime.size()) ? WrittenSeconds(rec.m_nTime[i]) : 0;
        char szTime[64];
        // For example, 65 seconds of own time and a total of 3725 give "( 1:05/01:02:05)".
        std::snprintf(szTime, sizeof(szTime), "(%2d:%02d/%02d:%02d:%02d)", nOwn / 60, nOwn % 60, nTotal / 3600,
                      nTotal / 60 % 60, nTotal % 60);
        out += line + szTime + "\r\n";
        WriteCommentLines(out, rec.Comment(i + 1), "*");
    }
    // The raw last entry decides whether a summary is written, while SummaryLine itself reads the
    // entry as written.
    if (nCount > 0 && rec.m_Moves.back().m_nStatus >= SST_RESIGN) {
        const std::string strSummary = SummaryLine(rec);
        if (!strSummary.empty())
            out += strSummary + "\r\n";
    }
}
