// The settings object: reads every key of the INI file once and writes sections back on request.
#include "shared/setting.h"

#include "platform/ini_file.h"
#include "platform/secret_store.h"
#include "platform/system_info.h"
#include "platform/textwidth.h"
#include "shared/info_window.h"
#include "shared/utility.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>

CSetting* g_pSetting = nullptr;

namespace {

// Buffer sizes of the reads: numbers and flags, long texts, names.
constexpr std::size_t NUMBER_BUFFER = 10;
constexpr std::size_t TEXT_BUFFER = 255;
constexpr std::size_t NAME_BUFFER = 64;

// The network password until the person gives another.
constexpr const char* DEFAULT_TCP_PASSWORD = "";  // none stored: the field starts empty

// Reads keys from one loaded profile with the defaults and buffer cuts of the profile calls. The lines
// that are no text, and those whose number is not one the key can take, are collected as damaged.
class CSettingReader {
public:
    CSettingReader(const std::string& path, std::string& error) : m_path(path)
    {
        m_ini.Load(path, &error);
        if (!error.empty())
            std::fprintf(stderr, "settings not read, defaults used: %s\n", error.c_str());
        m_damaged.insert(m_ini.GetDamagedLines().begin(), m_ini.GetDamagedLines().end());
    }

    std::string Text(const char* section, const char* key, const char* def, std::size_t nBuffer) const
    {
        return CutToWidth(m_ini.Get(section, key, def), static_cast<int>(nBuffer) - 1);
    }
    std::string Raw(const char* section, const char* key, const char* def) const
    {
        return Text(section, key, def, NUMBER_BUFFER);
    }
    // The C library's decimal conversion; the value has at most 9 characters, so it always fits.
    int Int(const char* section, const char* key, const char* def) const
    {
        return static_cast<int>(std::strtol(Raw(section, key, def).c_str(), nullptr, 10));
    }
    // A whole decimal number from nMin to nMax. Anything else (no number, a number followed by other
    // characters, one out of the range) is a damaged value: the default stands and the line is named.
    int Number(const char* section, const char* key, int nDefault, int nMin, int nMax)
    {
        if (!m_ini.Has(section, key))
            return nDefault;
        // A plus sign is a number's too, as a person may write it.
        const std::string value = m_ini.Get(section, key, "");
        int n = 0;
        if (ParseWholeNumber(value.starts_with('+') ? value.substr(1) : value, nMin, nMax, n))
            return n;
        if (const int nLine = m_ini.LineOf(section, key); nLine > 0)
            m_damaged.insert(nLine);
        return nDefault;
    }
    // On exactly when the value begins with "YES" (case counts).
    int Flag(const char* section, const char* key, const char* def) const
    {
        return Raw(section, key, def).compare(0, 3, "YES") == 0 ? 1 : 0;
    }

    // "<path>: 3行目など5行" for the damaged lines, or empty.
    std::string Damage() const
    {
        if (m_damaged.empty())
            return std::string();
        std::string damage = m_path + ": " + std::to_string(*m_damaged.begin()) + "行目";
        if (m_damaged.size() > 1)
            damage += "など" + std::to_string(m_damaged.size()) + "行";
        return damage;
    }

private:
    std::string m_path;
    std::set<int> m_damaged;
private:
    CIniFile m_ini;
};

}  // namespace

CSetting::CSetting() : CSetting(GetDataPath("Tavrine.ini"))
{
}

CSetting::CSetting(const std::string& iniPath) : m_strIniPath(iniPath)
{
    Load();
}

void CSetting::Load()
{
    CSettingReader r(m_strIniPath, m_strFileError);

    m_nPosX = r.Int("SETTING", "POS_X", "0");
    m_nPosY = r.Int("SETTING", "POS_Y", "0");
    m_bEvalGraphDisp = r.Flag("SETTING", "EVAL_GRAPH_DISP", "YES");
    m_nEvalGraphPosX = r.Int("SETTING", "EVAL_GRAPH_POS_X", "0");
    m_nEvalGraphPosY = r.Int("SETTING", "EVAL_GRAPH_POS_Y", "0");
    m_nEvalGraphPosW = r.Int("SETTING", "EVAL_GRAPH_POS_W", "300");
    m_nEvalGraphPosH = r.Int("SETTING", "EVAL_GRAPH_POS_H", "100");
    m_nKomaotoVolume = r.Int("SETTING", "KOMAOTO_VOLUME", "2");
    m_strKomaImgFile = r.Text("SETTING", "KOMA_IMG_FILE", "駒_１文字", TEXT_BUFFER);
    m_bDebug = r.Flag("SETTING", "DEBUG", "NO");
    // The first character only: '7abc' is 7, '12' is 1, anything else outside 0..9 is 0.
    const std::string level = r.Raw("SETTING", "OUTPUT_LEVEL", "0");
    m_nOutputLevel = level.empty() ? 0 : level[0] - '0';
    if (m_nOutputLevel < 0 || m_nOutputLevel > 9)
        m_nOutputLevel = 0;
    m_bOutputFile = r.Flag("SETTING", "OUTPUT_FILE", "NO");
    m_nHashSize = r.Number("SETTING", "HASH_SIZE", 40, 0, HASH_SIZE_MAX);
    m_nBookSize = r.Number("SETTING", "BOOK_SIZE", 4, 0, BOOK_SIZE_MAX);
    m_nThreadNum = r.Int("SETTING", "THREAD_NUM", "0");
    m_nStartCore = r.Int("SETTING", "START_CORE", "0");

    m_nTcpMode = r.Int("TCP", "TCP_MODE", "0") != 0 ? 1 : 0;
    m_strTcpClientIp = r.Text("TCP", "TCP_CLIENT_IP", "127.0.0.1", TEXT_BUFFER);
    m_nTcpClientPort = r.Number("TCP", "TCP_CLIENT_PORT", 4081, 1, 65535);
    m_nTcpServerPort = r.Number("TCP", "TCP_SERVER_PORT", 4081, 1, 65535);
    m_strTcpUserName = r.Text("TCP", "TCP_USER_NAME", "Tavrine", NAME_BUFFER);
    m_bTcpKeepPasswd = r.Flag("TCP", "TCP_KEEP_PASSWD", "YES");
    // A kept password comes from the secret store; a value in the file (written by older versions) still
    // counts until the next save removes it.
    m_strTcpPassword = r.Text("TCP", "TCP_PASSWORD", DEFAULT_TCP_PASSWORD, NAME_BUFFER);
    if (m_bTcpKeepPasswd) {
        if (std::optional<std::string> kept = GetSecretStore().Lookup(TcpAccount(), nullptr))
            m_strTcpPassword = *kept;
    }
    m_bTcpExtMode = r.Flag("TCP", "TCP_EXT_MODE", "YES");
    m_nTcpGameNameMode = r.Int("TCP", "TCP_GAME_NAME_MODE", "0") != 0 ? 1 : 0;
    m_strTcpGameName = r.Text("TCP", "TCP_GAME_NAME", "Tavrine", NAME_BUFFER);
    m_bTcpGameNameNoSpecifi = r.Flag("TCP", "TCP_GAME_NAME_NO_SPECIFI", "YES");
    m_bTcpChangeSide = r.Flag("TCP", "TCP_CHANGE_SIDE", "NO");

    m_nKifAnalysisLevel = r.Number("KIF_ANALYSIS", "LEVEL", 37, 1, 40);
    m_nAnalysisTime = r.Number("ANALYSIS", "TIME", 10, 1, INT_MAX);

    m_strSenteName = r.Text("GAME", "SENTE_NAME", "", TEXT_BUFFER);
    m_strGoteName = r.Text("GAME", "GOTE_NAME", "", TEXT_BUFFER);
    m_bUseBook = r.Flag("GAME", "USE_BOOK", "YES");
    m_bRandom = r.Flag("GAME", "RANDOM", "YES");
    m_bKifCommentDisp = r.Flag("GAME", "KIF_COMMENT_DISP", "YES");
    m_bExpectThink = r.Flag("GAME", "EXPECT_THINK", "YES");
    m_bNyuugyoku = r.Flag("GAME", "NYUUGYOKU", "YES");
    m_bBookSearch = r.Flag("GAME", "BOOK_SEARCH", "NO");
    m_bSennichiteSel = r.Flag("GAME", "SENNICHITE_SEL", "YES");
    m_nSentePlayer = r.Int("GAME", "SENTE_PLAYER", "0");
    m_nGotePlayer = r.Int("GAME", "GOTE_PLAYER", "1");
    m_nSenteLevel = r.Int("GAME", "SENTE_LEVEL", "3");
    m_nGoteLevel = r.Int("GAME", "GOTE_LEVEL", "3");
    m_strFormSente = r.Text("GAME", "FORM_SENTE", "全戦型", TEXT_BUFFER);
    m_strFormGote = r.Text("GAME", "FORM_GOTE", "全戦型", TEXT_BUFFER);
    m_nSenteComPort = r.Int("GAME", "SENTE_COM_PORT", "1");
    m_nGoteComPort = r.Int("GAME", "GOTE_COM_PORT", "1");

    // Search threads: compared unsigned, so a negative THREAD_NUM counts as very large.
    const SystemFacts facts = GetSystemFacts();
    m_nProcessors = facts.nLogicalProcessors;
    const unsigned nCores = facts.nPhysicalCores > 0 ? static_cast<unsigned>(facts.nPhysicalCores)
                                                     : static_cast<unsigned>(m_nProcessors);
    unsigned nThreads = static_cast<unsigned>(m_nThreadNum);
    if (nThreads > static_cast<unsigned>(m_nProcessors))
        nThreads = static_cast<unsigned>(m_nProcessors);
    if (nThreads == 0)
        nThreads = nCores;
    if (nThreads > 8)
        nThreads = 8;
    m_nSearchThreads = static_cast<int>(nThreads);
    m_strFileDamage = r.Damage();
}

namespace {

// Collects one writer's keys and writes them in one replacement of the file, other lines kept.
class CSettingWriter {
public:
    explicit CSettingWriter(const std::string& path) : m_path(path) { m_bReadable = m_ini.LoadForUpdate(path, &m_error); }

    void Text(const char* section, const char* key, const std::string& value) { m_ini.Set(section, key, value); }
    void Int(const char* section, const char* key, int value) { m_ini.Set(section, key, std::to_string(value)); }
    void Flag(const char* section, const char* key, int value) { m_ini.Set(section, key, value ? "YES" : "NO"); }
    void Remove(const char* section, const char* key) { m_ini.Remove(section, key); }
    // 1 when the file now holds the keys, 0 when it was left as it was; error gets the reason or is cleared.
    int Commit(std::string& error)
    {
        if (m_bReadable && m_ini.Save(m_path, &m_error)) {
            error.clear();
            return 1;
        }
        error = m_error;
        std::fprintf(stderr, "settings not saved: %s\n", error.c_str());
        return 0;
    }

private:
    std::string m_path;
    CIniFile m_ini;
    bool m_bReadable;
    std::string m_error;
};

}  // namespace

int CSetting::SavePos()
{
    CSettingWriter w(m_strIniPath);
    w.Int("SETTING", "POS_X", m_nPosX);
    w.Int("SETTING", "POS_Y", m_nPosY);
    return w.Commit(m_strFileError);
}

int CSetting::SaveEvalGraph()
{
    CSettingWriter w(m_strIniPath);
    w.Flag("SETTING", "EVAL_GRAPH_DISP", m_bEvalGraphDisp);
    w.Int("SETTING", "EVAL_GRAPH_POS_X", m_nEvalGraphPosX);
    w.Int("SETTING", "EVAL_GRAPH_POS_Y", m_nEvalGraphPosY);
    w.Int("SETTING", "EVAL_GRAPH_POS_W", m_nEvalGraphPosW);
    w.Int("SETTING", "EVAL_GRAPH_POS_H", m_nEvalGraphPosH);
    return w.Commit(m_strFileError);
}

int CSetting::SaveSetting()
{
    CSettingWriter w(m_strIniPath);
    w.Int("SETTING", "HASH_SIZE", m_nHashSize);
    w.Int("SETTING", "THREAD_NUM", m_nThreadNum);
    w.Int("SETTING", "KOMAOTO_VOLUME", m_nKomaotoVolume);
    w.Text("SETTING", "KOMA_IMG_FILE", m_strKomaImgFile);
    w.Int("ANALYSIS", "TIME", m_nAnalysisTime);
    return w.Commit(m_strFileError);
}

int CSetting::SaveGame()
{
    CSettingWriter w(m_strIniPath);
    w.Text("GAME", "SENTE_NAME", m_strSenteName);
    w.Text("GAME", "GOTE_NAME", m_strGoteName);
    w.Flag("GAME", "USE_BOOK", m_bUseBook);
    w.Flag("GAME", "BOOK_SEARCH", m_bBookSearch);
    w.Flag("GAME", "RANDOM", m_bRandom);
    w.Flag("GAME", "EXPECT_THINK", m_bExpectThink);
    w.Flag("GAME", "KIF_COMMENT_DISP", m_bKifCommentDisp);
    w.Flag("GAME", "NYUUGYOKU", m_bNyuugyoku);
    w.Flag("GAME", "SENNICHITE_SEL", m_bSennichiteSel);
    w.Int("GAME", "SENTE_PLAYER", m_nSentePlayer);
    w.Int("GAME", "GOTE_PLAYER", m_nGotePlayer);
    w.Int("GAME", "SENTE_LEVEL", m_nSenteLevel);
    w.Int("GAME", "GOTE_LEVEL", m_nGoteLevel);
    w.Text("GAME", "FORM_SENTE", m_strFormSente);
    w.Text("GAME", "FORM_GOTE", m_strFormGote);
    w.Int("GAME", "SENTE_COM_PORT", m_nSenteComPort);
    w.Int("GAME", "GOTE_COM_PORT", m_nGoteComPort);
    return w.Commit(m_strFileError);
}

int CSetting::SaveTcp(bool* pbPasswordKept)
{
    const bool bKept = KeepTcpPassword();
    if (pbPasswordKept)
        *pbPasswordKept = bKept;

    CSettingWriter w(m_strIniPath);
    w.Int("TCP", "TCP_MODE", m_nTcpMode);
    w.Text("TCP", "TCP_CLIENT_IP", m_strTcpClientIp);
    w.Int("TCP", "TCP_CLIENT_PORT", m_nTcpClientPort);
    w.Int("TCP", "TCP_SERVER_PORT", m_nTcpServerPort);
    w.Text("TCP", "TCP_USER_NAME", m_strTcpUserName);
    // The password is never written in clear text: a value left in the file by older versions goes.
    w.Remove("TCP", "TCP_PASSWORD");
    w.Flag("TCP", "TCP_KEEP_PASSWD", m_bTcpKeepPasswd);
    w.Flag("TCP", "TCP_EXT_MODE", m_bTcpExtMode);
    w.Int("TCP", "TCP_GAME_NAME_MODE", m_nTcpGameNameMode);
    w.Text("TCP", "TCP_GAME_NAME", m_strTcpGameName);
    w.Flag("TCP", "TCP_GAME_NAME_NO_SPECIFI", m_bTcpGameNameNoSpecifi);
    w.Flag("TCP", "TCP_CHANGE_SIDE", m_bTcpChangeSide);
    return w.Commit(m_strFileError);
}

int CSetting::SaveKifAnalysis()
{
    CSettingWriter w(m_strIniPath);
    w.Int("KIF_ANALYSIS", "LEVEL", m_nKifAnalysisLevel);
    return w.Commit(m_strFileError);
}

SSecretAccount CSetting::TcpAccount() const
{
    return SSecretAccount{m_strTcpClientIp, m_strTcpUserName};
}

bool CSetting::KeepTcpPassword() const
{
    ISecretStore& store = GetSecretStore();
    if (!m_bTcpKeepPasswd) {
        store.Clear(TcpAccount(), nullptr);  // nothing to forget when the store cannot be reached
        return false;
    }
    if (store.Store(TcpAccount(), m_strTcpPassword, nullptr))
        return true;
    OutputLog("パスワードを保存できませんでした（パスワード保存サービスが利用できません）\r\n", 0x000080, 0);
    return false;
}
