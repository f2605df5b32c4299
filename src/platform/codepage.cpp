// Code-page conversion through iconv.
#include "platform/codepage.h"

#include "platform/textwidth.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace {

// Converts the whole text; any character without a counterpart or any malformed byte fails it.
bool Convert(const char* toCode, const char* fromCode, std::string_view in, std::string& out)
{
    iconv_t cd = iconv_open(toCode, fromCode);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string result;
    result.resize(in.size() * 2 + 16);
    char* pIn = const_cast<char*>(in.data());
    std::size_t nIn = in.size();
    std::size_t nDone = 0;
    bool bOk = true;
    while (true) {
        char* pOut = result.data() + nDone;
        std::size_t nOut = result.size() - nDone;
        // A last call with no input flushes any shift state.
        const std::size_t r = nIn > 0 ? iconv(cd, &pIn, &nIn, &pOut, &nOut) : iconv(cd, nullptr, nullptr, &pOut, &nOut);
        nDone = result.size() - nOut;
        if (r != static_cast<std::size_t>(-1)) {
            if (nIn == 0 && pIn != nullptr) {
                pIn = nullptr;  // input consumed: one more round to flush
                continue;
            }
            break;
        }
        if (errno == E2BIG) {
            result.resize(result.size() * 2);
            continue;
        }
        bOk = false;  // EILSEQ or EINVAL: not text of the source code page
        break;
    }
    iconv_close(cd);
    if (!bOk)
        return false;
    result.resize(nDone);
    out = std::move(result);
    return true;
}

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

bool IsValidUtf8(std::string_view text)
{
    char32_t ch;
    std::size_t n;
    for (std::size_t pos = 0; DecodeUtf8At(text, pos, ch, n); pos += n) {
        if (ch == 0xFFFD && n == 1)
            return false;
    }
    return true;
}

bool Cp932ToUtf8(std::string_view cp932, std::string& utf8)
{
    return Convert("UTF-8", "CP932", cp932, utf8);
}

bool Utf8ToCp932(std::string_view utf8, std::string& cp932)
{
    // iconv accepts some malformed UTF-8 (surrogates); refuse it before converting.
    return IsValidUtf8(utf8) && Convert("CP932", "UTF-8", utf8, cp932);
}

bool DecodeExternalText(std::string_view bytes, std::string& utf8)
{
    if (IsValidUtf8(bytes)) {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        utf8.assign(bytes);
        return true;
    }
    return Cp932ToUtf8(bytes, utf8);
}

std::string EscapeForLog(std::string_view text)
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
