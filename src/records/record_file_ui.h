// What the record files need of the user interface: the open and save dialogs and a message box with
// OK. The program fills it with its dialogs; tests answer it.
#pragma once
#include <ctime>
#include <string>

struct CFileDialogSpec {
    std::string m_strDefaultExt;  // "KIF"
    std::string m_strFileName;    // proposed name, may be empty
    std::string m_strFilter;      // "KIF Files (*.kif)|*.kif||"
};

// The save dialog's formats, KIF first: a file is written in the format of its name's extension.
constexpr const char* RECORD_SAVE_FILTER =
    "KIF Files (*.kif;*.kifu)|*.kif; *.kifu|KI2 Files (*.ki2;*.ki2u)|*.ki2; *.ki2u|CSA Files (*.csa)|*.csa||";

// The name proposed for a record not loaded from a file: "Tavrine_YYYYMMDD_HHMM.kif" at local time now.
std::string DefaultRecordFileName(std::time_t now);
// The path a record is saved under: a name whose extension is not one of the save dialog's formats
// (none, or "game.txt") gets ".kif" added, as the save dialog adds it.
std::string RecordSavePath(const std::string& path);

class IRecordFileUi {
public:
    virtual ~IRecordFileUi() = default;
    // The chosen path; false when cancelled.
    virtual bool AskOpenPath(const CFileDialogSpec& dialog, std::string& path) = 0;
    virtual bool AskSavePath(const CFileDialogSpec& dialog, std::string& path) = 0;
    virtual void MessageBox(const std::string& text) = 0;
};
