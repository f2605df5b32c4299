// The desktop's file dialogs and message boxes for the record files.
#include "app/record_file_ui_qt.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <ctime>

#include "app/window_placement.h"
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

namespace {

// Widens a file dialog, within the screen, when the texts of the size, type and date columns leave the
// name column too narrow for the names the program gives its records. It acts as the dialog shows and
// as those columns grow with a folder's contents, never on the person's own resizing.
class CNameColumnKeeper : public QObject {
public:
    CNameColumnKeeper(QFileDialog& dialog, QTreeView& list, int nNameWidth)
        : QObject(&dialog), m_dialog(dialog), m_list(list), m_nNameWidth(nNameWidth)
    {
        dialog.installEventFilter(this);
        connect(list.header(), &QHeaderView::sectionResized, this, [this](int nSection, int nOld, int nNew) {
            if (nSection > 0 && nNew > nOld)
                Schedule();
        });
    }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pObject == &m_dialog && pEvent->type() == QEvent::Show)
            Schedule();
        return QObject::eventFilter(pObject, pEvent);
    }

private:
    void Schedule()
    {
        if (!m_bPending) {
            m_bPending = true;
            QTimer::singleShot(0, this, [this] { Fit(); });
        }
    }

    void Fit()
    {
        m_bPending = false;
        if (!m_dialog.isVisible())
            return;
        const QHeaderView* pHeader = m_list.header();
        int nWanted = m_nNameWidth;
        for (int nColumn = 1; nColumn < pHeader->count(); nColumn++) {
            if (!pHeader->isSectionHidden(nColumn))
                nWanted += pHeader->sectionSize(nColumn);
        }
        const int nShort = nWanted - m_list.viewport()->width();
        if (nShort <= 0)
            return;
        // Grown on both sides, so that a dialog centred over its owner stays so, and kept on the screen.
        const QRect outer = m_dialog.frameGeometry();
        const QRect place = KeepInArea(outer.adjusted(-nShort / 2, 0, nShort - nShort / 2, 0), AvailableArea());
        if (place.width() > outer.width())
            PlaceWindow(&m_dialog, place);
    }

    QFileDialog& m_dialog;
    QTreeView& m_list;
    const int m_nNameWidth;
    bool m_bPending = false;
};

// The width the name column needs for a name: its text, the file's icon and the margins around both.
int NameColumnWidth(const QTreeView& list, const QString& strName)
{
    const int nIcon = list.iconSize().isValid() ? list.iconSize().width() : list.style()->pixelMetric(QStyle::PM_SmallIconSize);
    return list.fontMetrics().horizontalAdvance(strName) + nIcon + list.fontMetrics().averageCharWidth() * 4;
}

}  // namespace

void UseJapaneseFileColumns(QFileDialog& dialog, const QString& strName)
{
    // Qt's own dialog, so that the list reads the same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new CJapaneseFileColumns(&dialog));
    dialog.setViewMode(QFileDialog::Detail);
    // The size, type and date columns as wide as their texts; the name takes the rest, and the dialog
    // grows until that is enough for the program's own record names (the given name if longer).
    if (auto* pList = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* pHeader = pList->header();
        pHeader->setStretchLastSection(false);
        pHeader->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int nColumn = 1; nColumn <= 3; nColumn++)
            pHeader->setSectionResizeMode(nColumn, QHeaderView::ResizeToContents);
        const int nWidth = std::max(NameColumnWidth(*pList, QString::fromStdString(DefaultRecordFileName(std::time(nullptr)))),
                                    NameColumnWidth(*pList, strName));
        new CNameColumnKeeper(dialog, *pList, nWidth);
    }
}

namespace {

// The extensions of a Qt name filter "Name (*.a *.b)", lower-case; "*" for every file.
QStringList FilterSuffixes(const QString& strFilter)
{
    const qsizetype nOpen = strFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype nClose = strFilter.lastIndexOf(QLatin1Char(')'));
    QStringList suffixes;
    if (nOpen < 0 || nClose < nOpen)
        return suffixes;
    for (const QString& pattern : strFilter.mid(nOpen + 1, nClose - nOpen - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (pattern == QStringLiteral("*"))
            suffixes << pattern;
        else if (pattern.startsWith(QStringLiteral("*.")))
            suffixes << pattern.mid(2).toLower();
    }
    return suffixes;
}

// The record files' dialog. Saving, the chosen format gives the extension a name gets when it has none
// of the formats' (the file is written in the format its extension names), so that "game.txt" becomes
// "game.txt.kif" before the dialog asks whether to replace an existing file.
class CRecordFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        auto* pEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (acceptMode() == AcceptSave && pEdit && !defaultSuffix().isEmpty()) {
            const QString strTyped = pEdit->text().trimmed();
            const QFileInfo typed(directory(), strTyped);
            if (!strTyped.isEmpty() && !typed.isDir() && !HasFormatSuffix(typed))
                pEdit->setText(strTyped + QLatin1Char('.') + defaultSuffix());
        }
        QFileDialog::accept();
    }

private:
    bool HasFormatSuffix(const QFileInfo& file) const
    {
        const QString strSuffix = file.fileName().contains(QLatin1Char('.')) ? file.suffix().toLower() : QString();
        for (const QString& filter : nameFilters()) {
            const QStringList suffixes = FilterSuffixes(filter);
            if (suffixes.contains(QStringLiteral("*")) || (!strSuffix.isEmpty() && suffixes.contains(strSuffix)))
                return true;
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<QFileDialog> MakeRecordFileDialog(QWidget* pParent, const CFileDialogSpec& request, QFileDialog::AcceptMode mode)
{
    auto pDialog = std::make_unique<CRecordFileDialog>(pParent);
    QFileDialog& dialog = *pDialog;
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(QtNameFilters(request.m_strFilter));
    // The names alone: the patterns, doubled for upper case, make a long line.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QString strName = QString::fromStdString(request.m_strFileName);
    UseJapaneseFileColumns(dialog, QFileInfo(strName).fileName());
    dialog.setDefaultSuffix(QString::fromStdString(request.m_strDefaultExt).toLower());
    // Saving, a name typed without an extension gets the chosen format's.
    // (The filter's text in the signal is its name alone, as the list shows it; the patterns are those
    // of the filter of that name.)
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& strName) {
        for (const QString& filter : dialog.nameFilters()) {
            if (filter != strName && !filter.startsWith(strName + QStringLiteral(" (")))
                continue;
            const QStringList suffixes = FilterSuffixes(filter);
            if (!suffixes.isEmpty() && suffixes.front() != QStringLiteral("*"))
                dialog.setDefaultSuffix(suffixes.front());
            return;
        }
    });
    if (!strName.isEmpty())
        dialog.selectFile(strName);
    return pDialog;
}

namespace {

bool RunFileDialog(QWidget* pParent, const CFileDialogSpec& request, QFileDialog::AcceptMode mode, std::string& path)
{
    const std::unique_ptr<QFileDialog> pDialog = MakeRecordFileDialog(pParent, request, mode);
    if (pDialog->exec() != QDialog::Accepted || pDialog->selectedFiles().isEmpty())
        return false;
    path = pDialog->selectedFiles().front().toStdString();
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
