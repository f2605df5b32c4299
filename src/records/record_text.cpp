#include "records/record_text.h"

#include <cctype>

#include "platform/codepage.h"
#include "platform/textwidth.h"

std::string UpperExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path.size() <= 3 ? path : path.substr(path.size() - 3);
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

bool IsUtf8RecordName(const std::string& path)
{
    const std::string ext = UpperExtension(path);
    return ext == "KIFU" || ext == "KI2U";
}

bool DecodeRecordBytes(std::string_view bytes, std::string& text, std::string& error)
{
    if (DecodeExternalText(bytes, text))
        return true;
    error = "文字コードがUTF-8でもShift_JIS(CP932)でもない";
    return false;
}

bool EncodeRecordText(const std::string& path, const std::string& text, std::string& bytes, std::string& error)
{
    if (IsUtf8RecordName(path)) {
        bytes = text;
        return true;
    }
    if (Utf8ToCp932(text, bytes))
        return true;
    // Name the first character that has no CP932 form, with its line, so the user can change it.
    int nLine = 1;
    std::size_t pos = 0;
    char32_t ch = 0;
    std::size_t nLength = 0;
    while (DecodeUtf8At(text, pos, ch, nLength)) {
        std::string one(text.substr(pos, nLength)), converted;
        if (!Utf8ToCp932(one, converted)) {
            error = std::to_string(nLine) + "行目の文字「" + one +
                    "」はShift_JIS(CP932)で保存できません。拡張子.kifuを付けるとUTF-8で保存できます。";
            return false;
        }
        if (ch == '\n')
            nLine++;
        pos += nLength;
    }
    error = "Shift_JIS(CP932)に変換できません。";
    return false;
}
