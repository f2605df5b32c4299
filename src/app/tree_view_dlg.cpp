/*
 * Mirrors the model's tree in a QTreeWidget: each control item keeps its model handle in its
 * Qt::UserRole data, and m_mapControlItems maps handles back to control items. Change notices from
 * any thread collapse into one queued Refresh, which brings each changed child list in line with
 * GetChildItems and rewrites changed texts. New items bring their whole subtree, and removed ones
 * leave the map with theirs. Mode toggles, the start-position button, right clicks and expansions
 * go to the model as handles.
 */
#include "app/tree_view_dlg.h"

#include <unordered_set>
#include <vector>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int BUTTON_STRIP_HEIGHT = 32;  // the buttons above the tree
constexpr int INITIAL_HEIGHT = 400;      // the width is the screen's; shown, the window is placed anew
constexpr int TREE_WINDOW_Y = 24;

// NewControlItem stores the handle as a quintptr; a null item, or one without that data, gives a
// null handle.
HTREEITEM HandleOf(const QTreeWidgetItem* pItem)
{
    return pItem == nullptr ? nullptr : reinterpret_cast<HTREEITEM>(pItem->data(0, Qt::UserRole).value<quintptr>());
}

QString ToControlText(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CTreeViewDlg::CTreeViewDlg(DlgTreeView* pTree)
    : CToolWindowDlg(QStringLiteral("探索木")),
      m_pTree(pTree),
      m_pModeButton{new QRadioButton(QStringLiteral("探索中に更新"), this),
                    new QRadioButton(QStringLiteral("ハッシュから更新"), this)},
      m_pStartPositionButton(new QPushButton(QStringLiteral("初期局面"), this)),
      m_pTreeCtrl(new QTreeWidget(this))
{
    setFont(QFont(QStringLiteral("IPAPGothic"), 9));

    auto* pStrip = new QWidget(this);
    pStrip->setFixedHeight(BUTTON_STRIP_HEIGHT);
    auto* pStripLayout = new QHBoxLayout(pStrip);
    pStripLayout->setContentsMargins(4, 0, 4, 0);
    pStripLayout->addWidget(m_pModeButton[0]);
    pStripLayout->addWidget(m_pModeButton[1]);
    pStripLayout->addWidget(m_pStartPositionButton);
    pStripLayout->addStretch(1);
    // Keeps Enter from pressing the start-position button.
    m_pStartPositionButton->setAutoDefault(false);

    m_pTreeCtrl->setHeaderHidden(true);
    m_pTreeCtrl->setColumnCount(1);
    m_pTreeCtrl->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pTreeCtrl->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTreeCtrl->header()->setStretchLastSection(false);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(pStrip);
    pLayout->addWidget(m_pTreeCtrl, 1);

    m_pModeButton[0]->setChecked(true);
    // The model is told directly, since this setChecked runs before the toggled connections exist.
    m_pTree->OnUpdateMode(0);
    for (QRadioButton* pButton : m_pModeButton) {
        connect(pButton, &QRadioButton::toggled, this, [this](bool bChecked) {
            // A switch emits toggled on both buttons, one with false; only the newly checked one
            // reports, so the model hears each switch once.
            if (bChecked)
                m_pTree->OnUpdateMode(m_pModeButton[0]->isChecked() ? 0 : 1);
        });
    }
    connect(m_pStartPositionButton, &QPushButton::clicked, this, [this] { m_pTree->OnStartPosition(); });
    // The right click picks the selected node, wherever it lands.
    connect(m_pTreeCtrl, &QTreeWidget::customContextMenuRequested, this,
            [this] { m_pTree->OnRClick(HandleOf(m_pTreeCtrl->currentItem())); });
    connect(m_pTreeCtrl, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* pItem) { m_pTree->OnItemExpanding(HandleOf(pItem)); });

    // Placed at the top left of the available area, as wide as the area and 400 high.
    PlaceAcrossScreen(INITIAL_HEIGHT);
}

CTreeViewDlg::~CTreeViewDlg() = default;

void CTreeViewDlg::TreeChanged()
{
    // One queued refresh is enough however many nodes arrive before it runs.
    if (!m_bRefreshQueued.exchange(true))
        QMetaObject::invokeMethod(this, &CTreeViewDlg::Refresh, Qt::QueuedConnection);
}

void CTreeViewDlg::ShowWindow(bool bShow)
{
    ShowOnUiThread(bShow);
}

void CTreeViewDlg::MoveToX(int x)
{
    MoveOnUiThread(x, TREE_WINDOW_Y);
}

void CTreeViewDlg::MoveTo(int x, int y)
{
    MoveToOnUiThread(x, y);
}

void CTreeViewDlg::SetSize(int nWidth, int nHeight)
{
    ResizeOuterOnUiThread(nWidth, nHeight);
}

void CTreeViewDlg::OnCloseBox()
{
    // The window is hidden only if the model asks for it.
    m_pTree->OnClose();
}

QTreeWidgetItem* CTreeViewDlg::FindControlItem(HTREEITEM hItem) const
{
    const auto it = m_mapControlItems.find(hItem);
    return it == m_mapControlItems.end() ? nullptr : it->second;
}

void CTreeViewDlg::Refresh()
{
    // Cleared before taking the changes, so that a change made meanwhile queues the next refresh.
    m_bRefreshQueued.store(false);
    const CTreeChanges changes = m_pTree->TakeChanges();
    // Child lists first, so that an item added in this batch is in the map when its text is set
    // below.
    for (const HTREEITEM hParent : changes.vecChildLists)
        SyncChildren(hParent);
    for (const HTREEITEM hItem : changes.vecTexts) {
        QTreeWidgetItem* pItem = FindControlItem(hItem);
        // An item deleted since is removed by the refresh its deletion queued.
        if (pItem != nullptr && m_pTree->ItemExists(hItem))
            pItem->setText(0, ToControlText(m_pTree->GetItemText(hItem)));
    }
}

QTreeWidgetItem* CTreeViewDlg::NewControlItem(const CTreeItemInfo& info)
{
    auto* pItem = new QTreeWidgetItem(QStringList(ToControlText(info.strText)));
    pItem->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(info.hItem)));
    m_mapControlItems[info.hItem] = pItem;
    return pItem;
}

void CTreeViewDlg::BuildSubtrees(QTreeWidgetItem* pItem)
{
    // A new item brings its whole subtree as the model has it now; without recursion for deep lines.
    std::vector<QTreeWidgetItem*> vecPending{pItem};
    while (!vecPending.empty()) {
        QTreeWidgetItem* pParent = vecPending.back();
        vecPending.pop_back();
        QList<QTreeWidgetItem*> listChildren;
        // The handle of each pending item, read back from its UserRole data, gives its children in
        // the model.
        for (const CTreeItemInfo& child : m_pTree->GetChildItems(HandleOf(pParent)))
            listChildren.append(NewControlItem(child));
        pParent->addChildren(listChildren);
        // The new children are queued after they are attached, so each gets its own children in a
        // later round; the order of building does not change their order in the control.
        vecPending.insert(vecPending.end(), listChildren.begin(), listChildren.end());
    }
}

void CTreeViewDlg::ForgetSubtree(QTreeWidgetItem* pItem)
{
    std::vector<QTreeWidgetItem*> vecPending{pItem};
    while (!vecPending.empty()) {
        QTreeWidgetItem* pNext = vecPending.back();
        vecPending.pop_back();
        // Only the map entries go here; the items are deleted by the caller with the top one, a
        // QTreeWidgetItem deleting its children with it.
        m_mapControlItems.erase(HandleOf(pNext));
        for (int i = 0; i < pNext->childCount(); i++)
            vecPending.push_back(pNext->child(i));
    }
}

void CTreeViewDlg::SyncChildren(HTREEITEM hParent)
{
    // TVI_ROOT stands for the control's top level, the invisible root item.
    QTreeWidgetItem* pParent = hParent == TVI_ROOT ? m_pTreeCtrl->invisibleRootItem() : FindControlItem(hParent);
    if (pParent == nullptr)
        return;  // not shown yet: it comes with its whole subtree when its own parent is brought up
    const std::vector<CTreeItemInfo> vecChildren = m_pTree->GetChildItems(hParent);
    std::unordered_set<HTREEITEM> setWanted;
    for (const CTreeItemInfo& child : vecChildren)
        setWanted.insert(child.hItem);

    // Walked from the end, so that takeChild(i) does not shift the children still to be checked.
    // With control A, B, C and model A, C: i = 2 keeps C, i = 1 removes B, i = 0 keeps A.
    for (int i = pParent->childCount() - 1; i >= 0; i--) {
        if (setWanted.count(HandleOf(pParent->child(i))) == 0) {
            ForgetSubtree(pParent->child(i));
            // ForgetSubtree comes first because it reads the handles from the items this delete
            // frees.
            delete pParent->takeChild(i);
        }
    }
    // The model only appends and deletes, so the children left are in the model's order: walk both.
    std::vector<QTreeWidgetItem*> vecNew;
    for (int nPos = 0; nPos < static_cast<int>(vecChildren.size()); nPos++) {
        const CTreeItemInfo& child = vecChildren[nPos];
        QTreeWidgetItem* pShown = nPos < pParent->childCount() ? pParent->child(nPos) : nullptr;
        // With control A, C and model A, B, C: position 0 matches A and updates its text, position
        // 1 finds C instead of B and inserts B before it, position 2 then matches C.
        if (pShown != nullptr && HandleOf(pShown) == child.hItem) {
            pShown->setText(0, ToControlText(child.strText));
        } else {
            QTreeWidgetItem* pItem = NewControlItem(child);
            pParent->insertChild(nPos, pItem);
            vecNew.push_back(pItem);
        }
    }
    // Only new items get their subtrees here; a kept item's children change only when its own
    // handle is in the change list.
    for (QTreeWidgetItem* pItem : vecNew)
        BuildSubtrees(pItem);
}
