// The file dialogs' filters: the filter texts of the record files become the name filters Qt reads, and a
// dialog in a folder of records lists them, upper-case extensions included.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QTimer>

#include <gtest/gtest.h>

#include "../platform/temp_dir.h"
#include "app/record_file_ui_qt.h"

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

}  // namespace
