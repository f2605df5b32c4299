// The record files' dialogs for the program: the desktop's open and save dialogs and an OK message box,
// installed into a document for as long as this object lives.
#pragma once
#include "records/record_file_ui.h"

class CTavrineDoc;
class QString;
class QWidget;

class CRecordFileUiQt : public IRecordFileUi {
public:
    // Installs itself into the document's m_pFileUi.
    CRecordFileUiQt(CTavrineDoc& doc, QWidget* pParent);
    ~CRecordFileUiQt() override;
    CRecordFileUiQt(const CRecordFileUiQt&) = delete;
    CRecordFileUiQt& operator=(const CRecordFileUiQt&) = delete;

    bool AskOpenPath(const CFileDialogSpec& dialog, std::string& path) override;
    bool AskSavePath(const CFileDialogSpec& dialog, std::string& path) override;
    void MessageBox(const std::string& text) override;

private:
    CTavrineDoc& m_doc;
    QWidget* m_pParent;
};

// The Qt file-dialog filter of a "Name (*.a;*.b)|*.a; *.b||" filter text: its names joined by ";;".
QString QtFileFilter(const std::string& filter);
