// Writes the twelve opening books as valid empty books: the header, a node count of one and a root
// without moves, as the program itself saves a book that holds only its start position.
// Usage: make_empty_books OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "opening/book.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_empty_books OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    std::string bytes(CBook::HEADER);
    bytes.resize(CBook::HEADER_SIZE, '\0');
    bytes += std::string("\x01\x00\x00\x00", 4);  // node count 1, little-endian
    bytes.push_back('\0');                          // the root: no moves

    for (int i = 0; i < CBook::BOOK_NUM; i++) {
        char name[16];
        std::snprintf(name, sizeof(name), "Book%02d.dat", i);
        const std::filesystem::path path = folder / name;
        const std::filesystem::path temp = folder / (std::string(name) + ".tmp");
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out.good()) {
                std::fprintf(stderr, "make_empty_books: cannot write %s\n", temp.string().c_str());
                return 1;
            }
        }
        std::filesystem::rename(temp, path, ec);
        if (ec) {
            std::fprintf(stderr, "make_empty_books: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
