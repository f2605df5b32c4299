// The desktop's file dialogs and message boxes for the record files.
#include "app/record_file_ui_qt.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "records/tavrine_doc.h"

CRecordFileUiQt::CRecordFileUiQt(CTavrineDoc& doc, QWidget* pParent) : m_doc(doc), m_pParent(pParent)
{
    m_doc.m_pFileUi = this;
}

CRecordFileUiQt::~CRecordFileUiQt()
{
    if (m_doc.m_pFileUi == this)
        m_doc.m_pFileUi = nullptr;
}

QString QtFileFilter(const std::string& filter)
{
    // "name|pattern|name|pattern||": each name already lists its patterns.
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (!parts[i].isEmpty())
            filters << parts[i];
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

bool RunFileDialog(QWidget* pParent, const CFileDialogSpec& request, QFileDialog::AcceptMode mode, std::string& path)
{
    QFileDialog dialog(pParent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QtFileFilter(request.m_strFilter));
    dialog.setDefaultSuffix(QString::fromStdString(request.m_strDefaultExt).toLower());
    if (!request.m_strFileName.empty())
        dialog.selectFile(QString::fromStdString(request.m_strFileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().front().toStdString();
    return true;
}

}  // namespace

bool CRecordFileUiQt::AskOpenPath(const CFileDialogSpec& dialog, std::string& path)
{
    return RunFileDialog(m_pParent, dialog, QFileDialog::AcceptOpen, path);
}

bool CRecordFileUiQt::AskSavePath(const CFileDialogSpec& dialog, std::string& path)
{
    return RunFileDialog(m_pParent, dialog, QFileDialog::AcceptSave, path);
}

// Window-modal and not waited for, so that a record named at start-up reports its fault without holding
// the start-up back.
void CRecordFileUiQt::MessageBox(const std::string& text)
{
    auto* pBox = new QMessageBox(QMessageBox::Information, QStringLiteral("Tavrine"), QString::fromStdString(text),
                                 QMessageBox::Ok, m_pParent);
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    pBox->open();
}
