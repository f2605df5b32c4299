// Texts of the TCP link: error texts and peer bytes made safe for the log.
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/codepage.h"
#include "remote/tcp.h"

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

}  // namespace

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


std::string CTcp::SendLogText(std::string_view text)
{
    const auto nEnd = text.find_last_not_of(" \t\r\n\v\f");
    text = nEnd == std::string_view::npos ? std::string_view() : text.substr(0, nEnd + 1);
    constexpr std::string_view kLogin = "LOGIN ";
    if (text.substr(0, kLogin.size()) == kLogin) {
        // "LOGIN <user> <password>[ x1]": all after the user but the extended-mode flag is masked, so a
        // password with blanks in it does not show either.
        const std::string_view rest = text.substr(kLogin.size());
        const auto nUserEnd = rest.find(' ');
        if (nUserEnd != std::string_view::npos) {
            constexpr std::string_view kExt = " x1";
            const bool bExt = rest.size() >= nUserEnd + kExt.size() && rest.substr(rest.size() - kExt.size()) == kExt;
            return "TCP送信:[LOGIN " + EscapeForLog(rest.substr(0, nUserEnd)) + " ********" +
                   std::string(bExt ? kExt : "") + "]\r\n";
        }
    }
    return "TCP送信:[" + EscapeForLog(text) + "]\r\n";
}
