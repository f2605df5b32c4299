// The document's file dialogs and message boxes for tavrine-cli: no dialogs, and the messages kept so
// that the command can tell them on standard error.
#pragma once
#include <string>
#include <vector>

#include "records/record_file_ui.h"

class CCliFileUi : public IRecordFileUi {
public:
    bool AskOpenPath(const CFileDialogSpec&, std::string&) override { return false; }
    bool AskSavePath(const CFileDialogSpec&, std::string&) override { return false; }
    void MessageBox(const std::string& text) override { m_Messages.push_back(text); }
    std::vector<std::string> m_Messages;
};
