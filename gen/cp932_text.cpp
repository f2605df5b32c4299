// cp932_text: writes a UTF-8 source text as the CP932 text with CR LF line ends that the program ships
// (the formation and strategy files). Usage: cp932_text <UTF-8 source> <output>.
// Fails, writing nothing, when the source is not UTF-8 or holds a character CP932 lacks.
#include <cstdio>
#include <string>

#include "platform/codepage.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: cp932_text <UTF-8 source> <output>\n");
        return 2;
    }
    std::string bytes;
    if (!ReadFileBytes(argv[1], bytes)) {
        std::fprintf(stderr, "cp932_text: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!IsValidUtf8(bytes)) {
        std::fprintf(stderr, "cp932_text: %s is not UTF-8\n", argv[1]);
        return 1;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    // Every line end becomes CR LF, whether the source has LF or CR LF.
    std::string crlf;
    crlf.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (bytes[i] == '\n')
            crlf += '\r';
        crlf += bytes[i];
    }
    std::string cp932;
    if (!Utf8ToCp932(crlf, cp932)) {
        std::fprintf(stderr, "cp932_text: %s holds a character CP932 lacks\n", argv[1]);
        return 1;
    }
    if (!WriteFileAtomically(argv[2], cp932)) {
        std::fprintf(stderr, "cp932_text: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
