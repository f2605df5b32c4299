// The document's record files and record texts: loading and saving a file in the format of its
// extension, the open and save dialogs, replacing the record with a text a reader accepted, and the
// record's texts.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/file_io.h"
#include "records/csa.h"
#include "records/ki2.h"
#include "records/kif.h"
#include "records/record_text.h"
#include "records/tavrine_doc.h"
#include "records/usi_record.h"
#include "records/yahoo_record.h"
#include "shared/info_window.h"

namespace {

// Shown when decoding or reading fails, followed on a new line by the decoder's or reader's
// reason.
constexpr const char* LOAD_FAILED = "読み込みに失敗しました。ファイル内容に問題があります。";
// LoadKifText picks this one when the reader cut the record at a bad line (m_bCut), and
// READ_AROUND when it only dropped unreadable characters.
constexpr const char* READ_UP_TO = "読めない行があったので、その手前までを読み込みました。";
constexpr const char* READ_AROUND = "読めない文字がある行は、読める文字だけを読み込みました。";

// Expects the extension without its dot and already upper-cased: "kif" gives -1. Yahoo and USI
// kinds are never reached by extension here.
int KindOfExtension(const std::string& ext)
{
    if (ext == "KIF" || ext == "KIFU")
        return KIF_KIND_KIF;
    if (ext == "KI2" || ext == "KI2U")
        return KIF_KIND_KI2;
    if (ext == "CSA")
        return KIF_KIND_CSA;
    return -1;
}

// Removes at most one leading and one trailing quote, each on its own: "a.kif" in quotes gives
// a.kif, and an empty path stays empty.
std::string StripQuotes(std::string path)
{
    if (!path.empty() && path.front() == '"')
        path.erase(0, 1);
    if (!path.empty() && path.back() == '"')
        path.pop_back();
    return path;
}

// Always logs. The box appears only when a file UI is set, so without one a failure is only in the
// log.
void ShowMessage(IRecordFileUi* pUi, const std::string& text)
{
    OutputLog(text + "\r\n");
    if (pUi)
        pUi->MessageBox(text);
}

// The record format a saved file's own name asks for by its extension; -1 for a name without one
// (a dot in a folder's name is no extension) or with another.
int SaveKindOfName(const std::string& path)
{
    // A dot before the last slash belongs to a folder: "dir.v2/record" has its dot at 3 and slash
    // at 6, so it gives -1.
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return -1;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return KindOfExtension(ext);
}

// The name proposed for saving a loaded record as KIF: a file of another format (.csa, .ki2) keeps its
// contents, so the same name with ".kif" is proposed in its place.
std::string KifSaveName(const std::string& path)
{
    // "game.csa" gives "game.kif", "game" gives "game.kif", and "a.b/game" gives "a.b/game.kif". A
    // KIF or KIFU name is kept as it is.
    const std::string ext = UpperExtension(path);
    if (ext == "KIF" || ext == "KIFU")
        return path;
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".kif";
    return path.substr(0, dot) + ".kif";
}

}  // namespace

int CTavrineDoc::LoadKifFile(const char* pszPath)
{
    // A null path becomes empty, which then fails the extension check below.
    const std::string path = StripQuotes(pszPath ? pszPath : "");
    OutputLog("棋譜ファイルを読み込みます:[" + path + "]\r\n");
    // The kind comes from the extension before any byte is read. An unknown extension is only
    // logged, with no message box, and returns 0.
    const int nKind = KindOfExtension(UpperExtension(path));
    if (nKind < 0) {
        OutputLog("不明な拡張子:[" + UpperExtension(path) + "]\r\n");
        return 0;
    }
    std::string bytes, strError;
    if (!ReadFileBytes(path, bytes, &strError)) {
        ShowMessage(m_pFileUi, path + "が開けません。\n" + strError);
        return 0;
    }
    std::string text;
    // CSA bytes go through their own decoder; the KIF and KI2 kinds share DecodeRecordBytes.
    const bool bDecoded = nKind == KIF_KIND_CSA ? DecodeCsaBytes(bytes, text, strError)
                                                : DecodeRecordBytes(bytes, text, strError);
    if (!bDecoded) {
        ShowMessage(m_pFileUi, std::string(LOAD_FAILED) + "\n" + strError);
        return 0;
    }
    // LoadKifText shows its own message on failure.
    if (!LoadKifText(nKind, text))
        return 0;
    OutputLog("棋譜ファイルの読み込み成功\r\n");
    // The file name is stored only after a successful load, so a failed load keeps the document's
    // previous name.
    m_strFileName = path;
    return 1;
}

int CTavrineDoc::OpenKifFile()
{
    std::string path;
    const CFileDialogSpec dialog{"KIF", "", "KIF Files (*.kif;*.kifu;*.ki2;*.ki2u;*.csa)|*.kif; *.kifu; *.ki2; *.ki2u; *.csa||"};
    // Returns 0 without loading when there is no file UI or the dialog gives no path.
    if (!m_pFileUi || !m_pFileUi->AskOpenPath(dialog, path))
        return 0;
    return LoadKifFile(path.c_str());
}

std::string DefaultRecordFileName(std::time_t now)
{
    std::tm t{};
    localtime_r(&now, &t);
    char szName[64];
    // Local time; tm_year counts from 1900 and tm_mon from 0, hence the offsets. The result has
    // the form Tavrine_YYYYMMDD_HHMM.kif.
    std::snprintf(szName, sizeof(szName), "Tavrine_%d%02d%02d_%02d%02d.kif", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min);
    return szName;
}

std::string RecordSavePath(const std::string& path)
{
    // Any name without a known record extension gets ".kif" added: "game" gives "game.kif",
    // "game.txt" gives "game.txt.kif", and "game.CSA" is kept.
    return SaveKindOfName(path) < 0 ? path + ".kif" : path;
}

int CTavrineDoc::SaveKifFile()
{
    std::string path;
    const CFileDialogSpec dialog{"KIF",
                                 m_strFileName.empty() ? DefaultRecordFileName(std::time(nullptr)) : KifSaveName(m_strFileName),
                                 RECORD_SAVE_FILTER};
    if (!m_pFileUi || !m_pFileUi->AskSavePath(dialog, path))
        return 0;
    // The file holds the format its name says, so that it opens again by that name.
    path = RecordSavePath(path);
    std::string text, bytes, strError;
    // After RecordSavePath the kind is KIF, KI2 or CSA. KI2 is written with its move comments
    // (bComment 1).
    switch (SaveKindOfName(path)) {
    case KIF_KIND_KI2: GetKi2Text(&text, 1); break;
    case KIF_KIND_CSA: GetCsaText(&text); break;
    default: GetKifText(&text); break;
    }
    // Encoding happens before anything is written, so a failure here leaves the file on disk
    // untouched.
    if (!EncodeRecordText(path, text, bytes, strError)) {
        ShowMessage(m_pFileUi, path + "に保存できません。\n" + strError);
        return 0;
    }
    if (!WriteFileAtomically(path, bytes, &strError)) {
        ShowMessage(m_pFileUi, path + "が開けません。元のファイルはそのまま残っています。\n" + strError);
        return 0;
    }
    return 1;
}

int CTavrineDoc::LoadKifText(int nKind, const std::string& text)
{
    // The reader fills a local record, so the document is changed only after a reader accepts the
    // text.
    CRecordData record;
    int bRead = 0;
    if (nKind == KIF_KIND_KIF) {
        bRead = ReadKIF(text, record);
    } else if (nKind == KIF_KIND_KI2) {
        bRead = ReadKI2(text, record);
    } else if (nKind == KIF_KIND_CSA) {
        bRead = ReadCSA(text, record);
    } else if (nKind == KIF_KIND_YAHOO) {
        bRead = ReadYahoo(text, record);
    } else if (nKind == KIF_KIND_USI) {
        bRead = ReadUSI(text, record);
    } else {
        record.m_strError = "この形式の棋譜はまだ読み込めません";
    }
    if (!bRead) {
        ShowMessage(m_pFileUi, std::string(LOAD_FAILED) + "\n" + record.m_strError);
        return 0;
    }
    if (!record.m_strEvent.empty())
        OutputLog("棋戦:" + record.m_strEvent + "\r\n");
    // A loaded record is played on with the first side as a human and the second as an engine.
    // Init resets the document before SetRecordData replaces the start board.
    m_nPlayerKind[0] = PLAYER_HUMAN;
    m_nPlayerKind[1] = PLAYER_ENGINE;
    Init(TEAI_HIRATE);
    SetRecordData(record);
    if (!record.m_strWarning.empty()) {
        // m_bCut chooses between the two explanations for the same warning text.
        const char* szWhat = record.m_bCut ? READ_UP_TO : READ_AROUND;
        m_strLoadWarning = std::string(szWhat) + "\n" + record.m_strWarning;
        // A cut record may have had lines read around before the moves as well: both are told.
        if (record.m_bCut && !record.m_strReadAround.empty())
            m_strLoadWarning += std::string("\n") + READ_AROUND + "\n" + record.m_strReadAround;
        OutputLog(m_strLoadWarning + "\r\n", 0x000080);
    }
    return 1;
}

void CTavrineDoc::SetRecordData(const CRecordData& record)
{
    SetStartBoard(&record.m_StartBoard);
    m_nStartIdx = record.m_nStartIdx;
    // Moves beyond KIFU_MOVE_MAX are dropped, and moves without a time get 0.
    const int nCount = std::min<int>(static_cast<int>(record.m_Moves.size()), KIFU_MOVE_MAX);
    m_Kifu.m_nSize = 0;
    ClearRecordArrays(0);
    // This copies the start board just set by SetStartBoard, so that call must come first. The
    // copy is then moved through the record to build one history key per position.
    CBoard board = m_StartBoard;
    for (int i = 0; i < nCount; i++) {
        m_Kifu.Add(record.m_Moves[i]);
        m_nTime[i] = i < static_cast<int>(record.m_nTime.size()) ? record.m_nTime[i] : 0;
        // The key is taken before the move, so m_History[i] is the position in which move i is
        // played.
        MakeHistoryKey(board, m_History[i]);
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(record.m_Moves[i], undo);
    }
    // The position after the last move belongs to the history too.
    MakeHistoryKey(board, m_History[nCount]);
    // There is one comment more than moves: comment 0 stands before the first move.
    for (int k = 0; k <= nCount; k++)
        m_strComment[k] = record.Comment(k);
    m_strName[0] = record.m_strName[0];
    m_strName[1] = record.m_strName[1];
    m_strStartTime = record.m_strStartTime;
    m_strEndTime = record.m_strEndTime;
    m_strEvent = record.m_strEvent;
    m_strOpening = record.m_strOpening;
    // The view starts at the start position with every move kept as following.
    m_nCurrentMove = 0;
    m_nLastMove = nCount;
}

void CTavrineDoc::GetRecordData(CRecordData& record) const
{
    // Starting from an empty record means no field of an earlier call survives.
    record = CRecordData{};
    record.m_StartBoard = m_StartBoard;
    // Only negative start indexes carry a diagram text here.
    if (m_nStartIdx < 0)
        record.m_strStartDiagram = m_StartBoard.GetBODString(m_nStartIdx, 0);
    record.m_Moves.assign(m_Kifu.m_pSST, m_Kifu.m_pSST + m_Kifu.m_nSize);
    record.m_nTime.assign(m_nTime, m_nTime + m_Kifu.m_nSize);
    // One comment per position, including the one after the last move, capped at the array size
    // KIFU_MAX.
    const int nComments = std::min(m_Kifu.m_nSize + 1, KIFU_MAX);
    record.m_strComment.assign(m_strComment, m_strComment + nComments);
    for (int side = 0; side < 2; side++) {
        std::string strName;
        GetPlayerName(&strName, side);
        // Players over a network are prefixed with TCP_S/ or TCP_C/ so the KIF text shows how they
        // played.
        if (m_nPlayerKind[side] == PLAYER_TCP_SERVER)
            strName = "TCP_S/" + strName;
        else if (m_nPlayerKind[side] == PLAYER_TCP_CLIENT)
            strName = "TCP_C/" + strName;
        record.m_strName[side] = strName;
    }
    record.m_strStartTime = m_strStartTime;
    record.m_strEndTime = m_strEndTime;
    record.m_strEvent = m_strEvent;
    record.m_strOpening = m_strOpening;
    record.m_nStartIdx = m_nStartIdx;
}

void CTavrineDoc::GetKifText(std::string* pOut) const
{
    CRecordData record;
    GetRecordData(record);
    WriteKIF(*pOut, record);
}

void CTavrineDoc::GetCsaText(std::string* pOut) const
{
    CRecordData record;
    GetRecordData(record);
    // The CSA text names the players without the network prefixes of the KIF text.
    for (int side = 0; side < 2; side++)
        GetPlayerName(&record.m_strName[side], side);
    WriteCSA(*pOut, record);
}

void CTavrineDoc::GetKi2Text(std::string* pOut, int bComment) const
{
    CRecordData record;
    GetRecordData(record);
    WriteKI2(*pOut, record, bComment);
}

void CTavrineDoc::GetSfenText(std::string* pOut) const
{
    CRecordData record;
    GetRecordData(record);
    // Any start but the even game is written from the start position itself.
    record.m_strStartDiagram.clear();
    // Unlike GetRecordData, which sets a diagram only for negative indexes, every start but
    // TEAI_HIRATE gets one here, positive indexes included.
    if (m_nStartIdx != TEAI_HIRATE)
        record.m_strStartDiagram = m_StartBoard.GetBODString(m_nStartIdx, 0);
    WriteUSI(*pOut, record);
}
