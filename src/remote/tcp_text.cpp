// Texts of the TCP link: error texts and peer bytes made safe for the log.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>

#include "remote/tcp_text.h"

#include "platform/codepage.h"
#include "remote/tcp.h"
#include "shared/info_window.h"

namespace {

struct SErrorText {
    int nError;
    const char* pszText;
};

constexpr SErrorText kErrorTexts[] = {
    {EINTR, "割り込みが発生しました"},
    {EACCES, "アクセスは拒否されました"},
    {EFAULT, "アドレスが不良です"},
    {EINVAL, "無効な引数です"},
    {EMFILE, "ファイルを開きすぎです"},
    {EWOULDBLOCK, "ブロック中です"},
    {EINPROGRESS, "既に実行中です"},
    {EALREADY, "既に動作中です"},
    {ENOTSOCK, "無効なソケットです"},
    {EDESTADDRREQ, "Destinationアドレスが必要です"},
    {EMSGSIZE, "メッセージが長すぎます"},
    {EPROTOTYPE, "無効なプロトコルタイプです"},
    {ENOPROTOOPT, "無効なプロトコルオプションが指定されています"},
    {EPROTONOSUPPORT, "サポートしていないプロトコルです"},
    {ESOCKTNOSUPPORT, "サポートしていないソケットタイプです"},
    {EOPNOTSUPP, "サポートしていないオペレーションです"},
    {EPFNOSUPPORT, "サポートしていないプロトコルファミリです"},
    {EAFNOSUPPORT, "このプロトコルではそのアドレスはサポートしていません"},
    {EADDRINUSE, "アドレスは使用中です"},
    {EADDRNOTAVAIL, "無効なアドレスです"},
    {ENETDOWN, "ネットワークがダウンしています"},
    {ENETUNREACH, "ネットワークが到達できない"},
    {ENETRESET, "ネットワークのリセット"},
    {ECONNABORTED, "接続を中断されました"},
    {ECONNRESET, "接続をリセットしました"},
    {ENOBUFS, "メモリ不足です"},
    {EISCONN, "既に接続中です"},
    {ENOTCONN, "ソケットが接続していません"},
    {ESHUTDOWN, "既に閉じたソケットです"},
    {ETIMEDOUT, "タイムアウトしました"},
    {ECONNREFUSED, "接続を拒否されました"},
    {EHOSTDOWN, "ホストがダウンしています"},
    {EHOSTUNREACH, "ホストに到達できません"},
    {EPIPE, "既に閉じたソケットです"},
};

// Bytes a reader could skip around or inside a word: blanks, control bytes (zero bytes among them) and
// bytes outside ASCII (a byte-order mark, a stray code-page byte).
bool IsSkippable(unsigned char ch)
{
    return ch <= ' ' || ch >= 0x7f;
}

// The login line as the rule shows it (all after its name masked); nullopt when the line is no login.
std::optional<std::string> LoginLineShown(std::string_view line)
{
    // The word: the first five letters, skippable bytes left out, spell "login" in any case.
    constexpr std::string_view kWord = "login";
    std::size_t i = 0;
    std::size_t wordStart = std::string_view::npos;
    for (std::size_t nLetters = 0; nLetters < kWord.size(); i++) {
        if (i == line.size())
            return std::nullopt;
        const unsigned char ch = static_cast<unsigned char>(line[i]);
        if (IsSkippable(ch))
            continue;
        if ((ch | 0x20) != kWord[nLetters])
            return std::nullopt;
        if (nLetters++ == 0)
            wordStart = i;
    }
    // The name: right after the word, or after the one byte that parts them ("LOGIN\0name" as well as
    // "LOGIN name"; "LOGIN  x" sends an empty name). What follows it is the password and the flag.
    const bool bReply = i < line.size() && line[i] == ':';
    const std::size_t nameStart = i < line.size() && !IsNameChar(line[i]) ? i + 1 : i;
    std::size_t nameEnd = nameStart;
    while (nameEnd < line.size() && IsNameChar(line[nameEnd]))
        nameEnd++;
    std::string_view rest = line.substr(std::min(nameEnd, line.size()));
    while (!rest.empty() && (static_cast<unsigned char>(rest.back()) <= ' ' || rest.back() == 0x7f))
        rest.remove_suffix(1);
    if (rest.empty() || (bReply && rest == " OK"))
        return std::string(line);  // nothing secret: no password sent, or the server's answer
    constexpr std::string_view kExt = " x1";
    const bool bExt = rest.size() > kExt.size() && rest.substr(rest.size() - kExt.size()) == kExt;
    return std::string(line.substr(wordStart, nameEnd - wordStart)) + " ********" + std::string(bExt ? kExt : "");
}

}  // namespace

bool IsNameChar(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '@' || ch == '.' || ch == '-';
}

std::string MaskLoginLine(std::string_view line)
{
    const std::optional<std::string> shown = LoginLineShown(line);
    if (!shown)
        return std::string(line);  // the log masks the passwords it knows in any line
    // A login line may carry this program's own password anywhere: as the name, glued to it, alone.
    return g_pInfoWindow != nullptr ? g_pInfoWindow->MaskSecrets(*shown) : *shown;
}

std::string CTcp::SendLogText(std::string_view text)
{
    const auto nEnd = text.find_last_not_of(" \t\r\n\v\f");
    text = nEnd == std::string_view::npos ? std::string_view() : text.substr(0, nEnd + 1);
    return "TCP送信:[" + EscapeForLog(MaskLoginLine(text)) + "]\r\n";
}

std::string CTcp::GetErrorText(int nError)
{
    const char* pszText = "未知のWSAエラーです";
    for (const SErrorText& e : kErrorTexts) {
        if (e.nError == nError) {
            pszText = e.pszText;
            break;
        }
    }
    return std::string(pszText) + "(" + std::to_string(nError) + ")";
}
