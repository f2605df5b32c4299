// The search-tree window on screen: a tool window with the update-mode radio buttons and the
// "初期局面" button in a strip above a tree control that mirrors the tree model of DlgTreeView. The
// search threads only change the model, which tells this window; the window takes the changes later on
// the user-interface thread. Picks and unfoldings go to the model's handlers, which post to the view.
#pragma once
#include <atomic>
#include <unordered_map>

#include "app/tool_window_dlg.h"
#include "shared/tree_view.h"

class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class CTreeViewDlg : public CToolWindowDlg, public ITreeViewWindow {
    Q_OBJECT
public:
    // Created hidden at (0, 0) with the width of the available screen, in mode 0 ("探索中に更新");
    // the caller attaches it to the model (DlgTreeView::AttachWindow) and detaches it before deleting it.
    explicit CTreeViewDlg(DlgTreeView* pTree);
    ~CTreeViewDlg() override;

    // ITreeViewWindow: any thread, never waits for the user-interface thread.
    void TreeChanged() override;
    void ShowWindow(bool bShow) override;
    void MoveToX(int x) override;
    void MoveTo(int x, int y) override;
    void SetSize(int nWidth, int nHeight) override;

    // Brings the control up to the model (user-interface thread).
    void Refresh();

    QTreeWidget* GetTreeControl() const { return m_pTreeCtrl; }
    QRadioButton* GetModeButton(int nMode) const { return m_pModeButton[nMode == 0 ? 0 : 1]; }
    QPushButton* GetStartPositionButton() const { return m_pStartPositionButton; }
    // The control's item of a model item; null when it is not shown (yet).
    QTreeWidgetItem* FindControlItem(HTREEITEM hItem) const;

protected:
    void OnCloseBox() override;

private:
    void SyncChildren(HTREEITEM hParent);
    QTreeWidgetItem* NewControlItem(const CTreeItemInfo& info);
    void BuildSubtrees(QTreeWidgetItem* pItem);
    void ForgetSubtree(QTreeWidgetItem* pItem);

    DlgTreeView* m_pTree;
    QRadioButton* m_pModeButton[2];
    QPushButton* m_pStartPositionButton;
    QTreeWidget* m_pTreeCtrl;
    std::atomic<bool> m_bRefreshQueued{false};
    std::unordered_map<HTREEITEM, QTreeWidgetItem*> m_mapControlItems;
};
