/*
 * Shows a list of waiting players' entries from which one is picked. SetList stores the entries,
 * and each non-spontaneous show refills the list from them and widens the dialog to fit the
 * longest entry. OK or a double-click copies the selected entry into m_strChosen and accepts, for
 * GetChosen to read afterwards. Cancel rejects and leaves the chosen entry as it was.
 */
#include "app/dlg_game_name_sel.h"

#include <algorithm>

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

CDlgGameNameSel::CDlgGameNameSel(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("GameName選択"));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("gameNameList"));
    // The rows stay in the order given: the selected row indexes the entries.
    m_pList->setSortingEnabled(false);
    // An entry (player, game name, side) is shown whole: never cut, scrolled when wider than the screen.
    m_pList->setTextElideMode(Qt::ElideNone);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setObjectName(QStringLiteral("okButton"));
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    pCancel->setObjectName(QStringLiteral("cancelButton"));
    auto* pNote = new QLabel(QStringLiteral("※この画面ではGameNameを指定するだけですので、選択したユーザと対局できるとは"
                                            "限りません。（同じGameNameのユーザの中からサーバが組み合わせを決めます）"),
                             this);
    pNote->setWordWrap(true);
    connect(pOk, &QPushButton::clicked, this, &CDlgGameNameSel::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CDlgGameNameSel::OnOK);

    auto* pButtons = new QVBoxLayout;
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);
    pButtons->addStretch();
    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(new QLabel(QStringLiteral("対局待ちユーザ一覧"), this), 0, 0);
    pGrid->addWidget(m_pList, 1, 0);
    pGrid->addLayout(pButtons, 0, 1, 2, 1);
    pGrid->addWidget(pNote, 2, 0, 1, 2);
    resize(380, 380);
}

void CDlgGameNameSel::SetList(const std::vector<std::string>& entries)
{
    // Only stores the entries; the list shows them at the next show.
    m_entries = entries;
}

void CDlgGameNameSel::GetChosen(std::string* pOut) const
{
    *pOut = m_strChosen;
}

void CDlgGameNameSel::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // A show caused by the window system, such as restoring from minimized, keeps the rows and the
    // selection as they are.
    if (pEvent->spontaneous())
        return;
    m_pList->clear();
    int nWidest = 0;
    for (const std::string& entry : m_entries) {
        const QString text = QString::fromStdString(entry);
        m_pList->addItem(text);
        nWidest = std::max(nWidest, m_pList->fontMetrics().horizontalAdvance(text));
    }
    // Wide enough for the longest entry, as far as the screen allows.
    const int nMissing = nWidest + 2 * m_pList->frameWidth() + 8 - m_pList->viewport()->width();
    if (nMissing > 0) {
        int nWidth = width() + nMissing;
        if (const QScreen* pScreen = screen())
            nWidth = std::min(nWidth, pScreen->availableGeometry().width());
        resize(nWidth, height());
    }
}

void CDlgGameNameSel::OnOK()
{
    const int nRow = m_pList->currentRow();
    // With no current row in range or nothing selected, the click does nothing and the dialog
    // stays open.
    if (nRow < 0 || nRow >= static_cast<int>(m_entries.size()) || m_pList->selectedItems().isEmpty())
        return;
    m_strChosen = m_entries[static_cast<std::size_t>(nRow)];
    accept();
}
