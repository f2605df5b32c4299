// The record files' dialogs for the program: the desktop's open and save dialogs and an OK message box,
// installed into a document for as long as this object lives.
#pragma once
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <memory>

#include "records/record_file_ui.h"

class CTavrineDoc;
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

// The Qt name filters of a "Name (*.a;*.b)|*.a; *.b||" filter text: "Name (*.a *.b *.A *.B)" per name,
// the patterns taken from the field after the name, blank-separated, each with its upper-case form
// ("*.*" is every file). Every file dialog of the program that filters takes its filters from here.
QStringList QtNameFilters(const std::string& filter);

// A file dialog's list in Japanese, its columns wide enough to read (every file dialog of the program):
// the name column keeps room for the program's own record names and for strName.
void UseJapaneseFileColumns(QFileDialog& dialog, const QString& strName = QString());

// The record files' open or save dialog for a request, Qt's own. Saving, a name whose extension is none
// of the filters' gets the chosen filter's (".kif" first), as the document writes the format the
// extension names.
std::unique_ptr<QFileDialog> MakeRecordFileDialog(QWidget* pParent, const CFileDialogSpec& request,
                                                  QFileDialog::AcceptMode mode);
