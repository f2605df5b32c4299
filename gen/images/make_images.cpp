// make_images: draws the program's run-time pictures and sounds, so that no outside image or sound
// file is needed: the board, the two piece sheets, the piece sounds, the toolbar buttons, the program
// icon and its desktop entry.
// Usage: make_images DATA_FOLDER PROGRAM_PATH   (PROGRAM_PATH: the program the desktop entry starts)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>

#include "board_image.h"
#include "click_sound.h"
#include "desktop_entry.h"
#include "piece_sheet.h"
#include "program_icon.h"
#include "toolbar_icons.h"

namespace fs = std::filesystem;

namespace {

// Writes through a temporary file, so that a stopped build never leaves half a file behind.
bool WriteBytes(const fs::path& path, const std::string& bytes)
{
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.good())
            return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    return !ec;
}

bool WriteImage(const fs::path& path, const QImage& image, const char* pszFormat, int nQuality = -1)
{
    const fs::path temp = path.string() + ".tmp";
    if (image.isNull() || !image.save(QString::fromStdString(temp.string()), pszFormat, nQuality))
        return false;
    std::error_code ec;
    fs::rename(temp, path, ec);
    return !ec;
}

// The IPA font of the given family, added from its file when the font configuration lacks it.
QFont IpaFont(const QString& strFamily, const char* pszFile)
{
    if (!QFontDatabase::hasFamily(strFamily))
        QFontDatabase::addApplicationFont(QString::fromUtf8(pszFile));
    if (!QFontDatabase::hasFamily(strFamily))
        std::fprintf(stderr, "make_images: font %s not found, using the default font\n", qPrintable(strFamily));
    QFont font(strFamily);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

bool WriteSounds(const fs::path& folder)
{
    struct SLevel {
        const char* pszName;
        int nPeak;
    };
    const SLevel levels[] = {{"komaoto_160.wav", 8224}, {"komaoto_161.wav", 16416}, {"komaoto_159.wav", 32767}};
    for (const SLevel& level : levels) {
        if (!WriteBytes(folder / level.pszName, MakeWavFile(MakeClickSamples(level.nPeak))))
            return false;
    }
    return true;
}

bool WriteToolbarIcons(const fs::path& folder)
{
    for (const char* pszName : TOOLBAR_ICON_NAMES) {
        if (!WriteImage(folder / (std::string(pszName) + ".png"), MakeToolbarIcon(pszName), "PNG"))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_images DATA_FOLDER PROGRAM_PATH\n");
        return 2;
    }
    const fs::path folder = fs::absolute(argv[1]);
    const fs::path program = fs::absolute(argv[2]);

    // Drawing needs a GUI application, but no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int nQtArgc = 1;
    QGuiApplication app(nQtArgc, argv);

    std::error_code ec;
    fs::create_directories(folder / "Sound", ec);
    fs::create_directories(folder / "Icons", ec);

    const QFont gothic = IpaFont("IPAGothic", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
    const QFont mincho = IpaFont("IPAMincho", "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    const fs::path icon = folder / "tavrine.png";

    const bool bOk = WriteImage(folder / "board.jpg", MakeBoardImage(), "JPG", 95) &&
                     WriteImage(folder / "Koma_一文字.png", MakePieceSheet(gothic), "PNG") &&
                     WriteImage(folder / "駒_１文字.png", MakePieceSheet(mincho), "PNG") &&
                     WriteSounds(folder / "Sound") && WriteToolbarIcons(folder / "Icons") &&
                     WriteImage(icon, MakeProgramIcon(mincho), "PNG") &&
                     WriteBytes(folder / "tavrine.desktop", MakeDesktopEntry(program.string(), icon.string()));
    if (!bOk) {
        std::fprintf(stderr, "make_images: cannot write the files in %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}
