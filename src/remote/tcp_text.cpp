// Texts of the TCP link: error texts and peer bytes made safe for the log.
#include <cerrno>
#include <cstdio>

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

// Length of the UTF-8 sequence a lead byte starts (0 for a byte that cannot start one).
std::size_t SequenceLength(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}

void AppendEscaped(std::string& out, unsigned char c)
{
    char sz[8];
    std::snprintf(sz, sizeof sz, "\\x%02X", c);
    out += sz;
}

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

std::string TcpLogText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t nLength = SequenceLength(c);
        if (nLength == 1) {
            if (c < 0x20 || c == 0x7F || c == '\\')
                AppendEscaped(out, c);
            else
                out += static_cast<char>(c);
            ++i;
        } else if (nLength > 1 && i + nLength <= text.size() && IsValidUtf8(text.substr(i, nLength))) {
            out.append(text.substr(i, nLength));
            i += nLength;
        } else {
            AppendEscaped(out, c);
            ++i;
        }
    }
    return out;
}
