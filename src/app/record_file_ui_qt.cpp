// The desktop's file dialogs and message boxes for the record files.
#include "app/record_file_ui_qt.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <QTreeView>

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

QStringList QtNameFilters(const std::string& filter)
{
    // "name|patterns|name|patterns||": each name with the patterns of its field, blank-separated as Qt
    // wants them, each with its upper-case form, since a file from another system is often "*.KIF".
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        if (name.isEmpty())
            continue;
        // The name's own list of patterns gives way to the one Qt reads.
        const int nOpen = name.lastIndexOf(QLatin1Char('('));
        if (nOpen > 0 && name.endsWith(QLatin1Char(')')))
            name = name.left(nOpen).trimmed();
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");  // every file, also one without an extension
            if (!pattern.isEmpty() && !patterns.contains(pattern))
                patterns << pattern;
        }
        const qsizetype nGiven = patterns.size();
        for (qsizetype k = 0; k < nGiven; k++) {
            const QString upper = patterns[k].toUpper();
            if (!patterns.contains(upper))
                patterns << upper;
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        filters << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

namespace {

// The file list's columns in Japanese whatever the desktop's language: the sizes and dates written the
// Japanese way and a folder called a folder (Qt's own model takes these from the desktop's language);
// the names and the files' types as the file system and the type database give them.
class CJapaneseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int nRole) const override
    {
        const auto* pFiles = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (nRole != Qt::DisplayRole || !pFiles || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, nRole);
        const QFileInfo info = pFiles->fileInfo(mapToSource(index));
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : japanese.formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
        case 2:
            return info.isDir() ? QStringLiteral("フォルダー") : QIdentityProxyModel::data(index, nRole);
        default:
            return japanese.toString(info.lastModified(), QStringLiteral("yyyy/MM/dd HH:mm"));
        }
    }

    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole) const override
    {
        static const char* const s_szHeaders[] = {"名前", "サイズ", "種類", "更新日時"};
        if (orientation == Qt::Horizontal && nRole == Qt::DisplayRole && nSection >= 0 && nSection < 4)
            return QString::fromUtf8(s_szHeaders[nSection]);
        return QIdentityProxyModel::headerData(nSection, orientation, nRole);
    }
};

}  // namespace

void UseJapaneseFileColumns(QFileDialog& dialog)
{
    // Qt's own dialog, so that the list reads the same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new CJapaneseFileColumns(&dialog));
    dialog.setViewMode(QFileDialog::Detail);
    // The size, type and date columns as wide as their texts; the name takes the rest.
    if (auto* pList = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* pHeader = pList->header();
        pHeader->setStretchLastSection(false);
        pHeader->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int nColumn = 1; nColumn <= 3; nColumn++)
            pHeader->setSectionResizeMode(nColumn, QHeaderView::ResizeToContents);
    }
}

namespace {

bool RunFileDialog(QWidget* pParent, const CFileDialogSpec& request, QFileDialog::AcceptMode mode, std::string& path)
{
    QFileDialog dialog(pParent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(QtNameFilters(request.m_strFilter));
    // The names alone: the patterns, doubled for upper case, make a long line.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    UseJapaneseFileColumns(dialog);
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
