// What the record files need of the user interface: the open and save dialogs and a message box with
// OK. The program fills it with its dialogs; tests answer it.
#pragma once
#include <string>

struct CFileDialogSpec {
    std::string m_strDefaultExt;  // "KIF"
    std::string m_strFileName;    // proposed name, may be empty
    std::string m_strFilter;      // "KIF Files (*.kif)|*.kif||"
};

class IRecordFileUi {
public:
    virtual ~IRecordFileUi() = default;
    // The chosen path; false when cancelled.
    virtual bool AskOpenPath(const CFileDialogSpec& dialog, std::string& path) = 0;
    virtual bool AskSavePath(const CFileDialogSpec& dialog, std::string& path) = 0;
    virtual void MessageBox(const std::string& text) = 0;
};
