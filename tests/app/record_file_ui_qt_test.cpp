// The file dialogs' filters: the filter texts of the record files become the name filters Qt reads, and a
// dialog in a folder of records lists them, upper-case extensions included.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTreeView>
#include <QTimer>

#include <gtest/gtest.h>

#include "../platform/temp_dir.h"
#include "app/record_file_ui_qt.h"
#include "records/record_file_ui.h"

namespace {

// "a, b" for the failure messages.
std::string Joined(const QStringList& list)
{
    return list.join(QStringLiteral(", ")).toStdString();
}

TEST(RecordFileUiQt, FilterTextBecomesBlankSeparatedNameFilters)
{
    struct SCase {
        const char* szFilter;
        QStringList expected;
    };
    const SCase cases[] = {
        {"KIF Files (*.kif;*.kifu;*.ki2;*.ki2u;*.csa)|*.kif; *.kifu; *.ki2; *.ki2u; *.csa||",
         {"KIF Files (*.kif *.kifu *.ki2 *.ki2u *.csa *.KIF *.KIFU *.KI2 *.KI2U *.CSA)"}},
        {"KIF Files (*.kif;*.kifu)|*.kif; *.kifu||", {"KIF Files (*.kif *.kifu *.KIF *.KIFU)"}},
        // Several names; "*.*" is every file; patterns without blanks; a pattern given in both cases once.
        {"Book (*.dat)|*.dat|Image|*.bmp;*.PNG;*.png|All files (*.*)|*.*||",
         {"Book (*.dat *.DAT)", "Image (*.bmp *.PNG *.png *.BMP)", "All files (*)"}},
        // No closing "||"; a name without patterns takes every file; an empty text no filter.
        {"Tool (*.txt)|*.txt", {"Tool (*.txt *.TXT)"}},
        {"Any||", {"Any (*)"}},
        {"", {}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Joined(QtNameFilters(c.szFilter)), Joined(c.expected)) << c.szFilter;
}

// The names a file dialog lists in its folder once the folder has been read.
QStringList ListedNames(QFileDialog& dialog)
{
    auto* pModel = dialog.findChild<QFileSystemModel*>();
    auto* pList = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (pModel == nullptr || pList == nullptr)
        return {"no list in the dialog"};
    QEventLoop loop;
    QObject::connect(pModel, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);  // a safety net only
    if (pModel->rowCount(pList->rootIndex()) == 0)
        loop.exec();
    QCoreApplication::processEvents();
    QStringList names;
    const QModelIndex root = pList->rootIndex();
    for (int i = 0; i < pList->model()->rowCount(root); i++)
        names << pList->model()->index(i, 0, root).data().toString();
    names.sort();
    return names;
}

TEST(RecordFileUiQt, OpenDialogListsRecordFilesWhateverTheirCase)
{
    CTempDir dir;
    for (const char* szName : {"a.kif", "b.CSA", "c.txt"}) {
        QFile file(QString::fromStdString(dir.Path(szName)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(
        QtNameFilters("KIF Files (*.kif;*.kifu;*.ki2;*.ki2u;*.csa)|*.kif; *.kifu; *.ki2; *.ki2u; *.csa||"));
    dialog.setDirectory(QString::fromStdString(dir.Path("")));
    dialog.show();
    EXPECT_EQ(Joined(ListedNames(dialog)), "a.kif, b.CSA");
}

// The list's columns in Japanese on any desktop: the headers, a folder called a folder, the size and the
// date written the Japanese way; the size, type and date columns as wide as their texts.
TEST(RecordFileUiQt, FileListColumnsReadInJapaneseAndWholly)
{
    CTempDir dir;
    {
        QFile file(QString::fromStdString(dir.Path("対局.kif")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3 * 1024, 'x'));
    }
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir.Path("棋譜"))));
    QFileDialog dialog;
    UseJapaneseFileColumns(dialog);
    dialog.setDirectory(QString::fromStdString(dir.Path("")));
    dialog.show();
    ASSERT_EQ(ListedNames(dialog).size(), 2);
    auto* pTree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(pTree, nullptr);
    const QAbstractItemModel* pModel = pTree->model();
    QStringList headers;
    for (int nColumn = 0; nColumn < 4; nColumn++)
        headers << pModel->headerData(nColumn, Qt::Horizontal).toString();
    EXPECT_EQ(headers.join(QLatin1Char(',')).toStdString(), "名前,サイズ,種類,更新日時");
    const QRegularExpression date(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}$"));
    const QModelIndex root = pTree->rootIndex();
    for (int nRow = 0; nRow < pModel->rowCount(root); nRow++) {
        const QString strName = pModel->index(nRow, 0, root).data().toString();
        const QString strSize = pModel->index(nRow, 1, root).data().toString();
        const QString strType = pModel->index(nRow, 2, root).data().toString();
        const QString strDate = pModel->index(nRow, 3, root).data().toString();
        EXPECT_TRUE(date.match(strDate).hasMatch()) << strDate.toStdString();
        if (strName == QStringLiteral("棋譜")) {
            EXPECT_EQ(strType.toStdString(), "フォルダー");
            EXPECT_TRUE(strSize.isEmpty());
        } else {
            EXPECT_EQ(strSize.toStdString(), "3.0 KB");
        }
    }
    QApplication::processEvents();
    for (int nColumn = 1; nColumn <= 3; nColumn++) {
        int nWidest = 0;
        for (int nRow = 0; nRow < pModel->rowCount(root); nRow++)
            nWidest = std::max(nWidest, pTree->fontMetrics().horizontalAdvance(pModel->index(nRow, nColumn, root).data().toString()));
        EXPECT_GT(pTree->header()->sectionSize(nColumn), nWidest) << nColumn;
    }
}

// Saving, the name typed keeps an extension of the formats offered; any other name gets the chosen
// format's extension, so that the file is written in a format it opens again by.
TEST(RecordFileUiQt, SaveDialogGivesATypedNameAFormatsExtension)
{
    CTempDir dir;
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir.Path("棋譜"))));
    struct SCase {
        const char* szTyped;
        int nFilter;  // 0 KIF, 1 KI2, 2 CSA
        const char* szChosen;
    };
    const SCase cases[] = {
        {"game.kif", 0, "game.kif"}, {"game.kifu", 0, "game.kifu"}, {"game.csa", 0, "game.csa"},
        {"GAME.KI2", 0, "GAME.KI2"}, {"game", 0, "game.kif"},        {"game.txt", 0, "game.txt.kif"},
        {"game", 2, "game.csa"},     {"game.txt", 1, "game.txt.ki2"}, {"棋譜/game", 0, "棋譜/game.kif"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szTyped);
        const CFileDialogSpec request{"KIF", dir.Path("Tavrine_20261213_1956.kif"), RECORD_SAVE_FILTER};
        const std::unique_ptr<QFileDialog> pDialog = MakeRecordFileDialog(nullptr, request, QFileDialog::AcceptSave);
        pDialog->setDirectory(QString::fromStdString(dir.Path("")));
        pDialog->show();
        auto* pEdit = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* pTypes = pDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(pEdit, nullptr);
        ASSERT_NE(pTypes, nullptr);
        ASSERT_EQ(pTypes->count(), 3);
        EXPECT_EQ(pTypes->itemText(0).toStdString(), "KIF Files");
        EXPECT_EQ(pEdit->text().toStdString(), "Tavrine_20261213_1956.kif");
        // Chosen as a person chooses it.
        pTypes->setCurrentIndex(c.nFilter);
        emit pTypes->activated(c.nFilter);
        emit pTypes->textActivated(pTypes->currentText());
        pEdit->setText(QString::fromUtf8(c.szTyped));
        auto* pButtons = pDialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(pButtons, nullptr);
        pButtons->button(QDialogButtonBox::Save)->click();
        EXPECT_EQ(pDialog->result(), QDialog::Accepted);
        ASSERT_EQ(pDialog->selectedFiles().size(), 1);
        EXPECT_EQ(pDialog->selectedFiles().front().toStdString(), dir.Path(c.szChosen));
    }
}

}  // namespace
