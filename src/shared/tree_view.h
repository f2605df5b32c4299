// The search-tree window's headless part: the tree of the last search as a thread-safe model that the
// search threads fill, the update mode, the path of the picked node and the window that receives the
// tree's messages. A window (Qt) attaches as a view and mirrors the tree on the user-interface thread.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/message.h"

// A tree item: an opaque handle, never dereferenced, that is never given again once its item is
// deleted, so a stale handle finds nothing instead of another item. Null is no item; TVI_ROOT stands for
// the root level as a parent.
struct CTreeItem;
using HTREEITEM = CTreeItem*;
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(~std::uintptr_t{0xFFFF});

// m_strNodePath: the move texts of a node, root first, ended by an empty text.
constexpr int TREE_PATH_SIZE = 64;

// What the window does for the tree model. TreeChanged comes from any thread with the model's lock held:
// it must neither block nor call back into the model; it only queues a refresh, in which the window
// takes the changes (DlgTreeView::TakeChanges) on its own thread. The other calls come from the thread
// that calls Show, Hide, MoveToX or SetSize, without a lock.
class ITreeViewWindow {
public:
    virtual ~ITreeViewWindow() = default;
    virtual void TreeChanged() = 0;
    virtual void ShowWindow(bool bShow) = 0;
    virtual void MoveToX(int x) = 0;
    virtual void MoveTo(int x, int y) = 0;  // the outer top-left corner, on the screen
    virtual void SetSize(int nWidth, int nHeight) = 0;
};

// What changed since the window last looked: items whose list of children changed (TVI_ROOT for the
// root level) and items whose text changed. Items deleted since may be among them.
struct CTreeChanges {
    std::vector<HTREEITEM> vecChildLists;
    std::vector<HTREEITEM> vecTexts;
};

// One child as the window reads it.
struct CTreeItemInfo {
    HTREEITEM hItem;
    std::string strText;
};

class DlgTreeView {
public:
    DlgTreeView() = default;
    DlgTreeView(const DlgTreeView&) = delete;
    DlgTreeView& operator=(const DlgTreeView&) = delete;

    // ---- Tree operations, from any thread (the search threads and the user-interface thread).
    // Inserts a node with the text as the last child of the parent (TVI_ROOT: the root level) and
    // returns it; null when the parent does not exist (null or deleted).
    HTREEITEM InsertItem(const std::string& text, HTREEITEM hParent);
    // The node's text followed by the given text.
    void AppendItemText(HTREEITEM hItem, const std::string& text);
    // The first child of the parent, in order, whose text begins with the given text; null for none.
    HTREEITEM FindChild(const std::string& text, HTREEITEM hParent) const;
    // Deletes the node with its subtree.
    void DeleteItem(HTREEITEM hItem);
    // Deletes every child of the node, each with its subtree.
    void DeleteChildren(HTREEITEM hItem);
    // While the window is shown: deletes every node.
    void ClearTree();
    // The window is not told of changes between LockRedraw and UnlockRedraw (which nest); the search
    // thread holds the lock for a whole search, and the window catches up on the last unlock.
    void LockRedraw();
    void UnlockRedraw();

    // ---- Reading, from any thread.
    bool ItemExists(HTREEITEM hItem) const;
    std::string GetItemText(HTREEITEM hItem) const;
    // The node's parent: TVI_ROOT for a root-level node, null for a node that does not exist.
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    std::vector<CTreeItemInfo> GetChildItems(HTREEITEM hParent) const;
    int GetItemCount() const;
    // Hands the changes gathered since the last call to the window, which is told again of the next.
    CTreeChanges TakeChanges();

    // ---- The window (user-interface thread).
    void AttachWindow(ITreeViewWindow* pWindow);
    // m_bVisible 1 and the window shown / m_bVisible 0 and the window hidden.
    void Show();
    void Hide();
    // To (x, 24), keeping the size. / The size, keeping the top-left corner.
    void MoveToX(int x);
    // The outer top-left corner to (x, y), keeping the size.
    void MoveTo(int x, int y);
    void SetSize(int nWidth, int nHeight);

    // ---- The window's handlers (user-interface thread). Each message is posted to m_hViewWnd with
    // wParam 0 and lParam 0, and only when it is set.
    // Either radio button: 0 "探索中に更新" selected, else 1 "ハッシュから更新".
    void OnUpdateMode(int nMode);
    // Right click: the path of the selected node (null: none, an empty path) and WM_TREE_SELECT; returns 0.
    int OnRClick(HTREEITEM hSelected);
    // "初期局面": an empty path (the root position) and WM_TREE_SELECT.
    void OnStartPosition();
    // A node unfolds: in mode 1 it becomes m_hExpandItem with its path, and WM_TREE_EXPAND is posted;
    // returns 0 (the unfolding is allowed).
    int OnItemExpanding(HTREEITEM hItem);
    // The close box only hides the window.
    void OnClose();

    // The path of a node into m_strNodePath: each node's text up to its first blank, from the root-level
    // node down to this one, then an empty text. A path of more than TREE_PATH_SIZE - 1 moves keeps its
    // moves nearest the root and answers false; true when the whole path fits.
    bool SetNodePath(HTREEITEM hItem);

    std::atomic<int> m_bVisible{0};              // the search feeds the tree only while it is 1
    MessageReceiver* m_hViewWnd = nullptr;       // receiver of WM_TREE_SELECT / WM_TREE_EXPAND (UI thread)
    std::atomic<int> m_nTreeUpdateMode{0};       // 0 "探索中に更新", 1 "ハッシュから更新"
    std::array<std::string, TREE_PATH_SIZE> m_strNodePath;  // UI thread
    HTREEITEM m_hExpandItem = nullptr;           // the node being unfolded (mode 1; UI thread)

private:
    struct CNode {
        HTREEITEM hParent;
        std::string strText;
        std::vector<HTREEITEM> vecChildren;
    };

    const CNode* FindNode(HTREEITEM hItem) const;
    CNode* FindNode(HTREEITEM hItem);
    void EraseSubtree(HTREEITEM hItem);
    void EraseChildren(CNode& node);
    void MarkChildListChanged(HTREEITEM hItem);
    void MarkTextChanged(HTREEITEM hItem);
    void NotifyWindow();
    ITreeViewWindow* Window() const;
    void Post(UINT nMsg) const;

    mutable std::mutex m_mutex;
    // The nodes by handle; the root level is the node TVI_ROOT, which is never deleted.
    std::unordered_map<HTREEITEM, CNode> m_mapNodes{{TVI_ROOT, CNode{nullptr, {}, {}}}};
    std::uintptr_t m_nNextItem = 1;  // the number of the next handle
    std::unordered_set<HTREEITEM> m_setChangedChildLists;
    std::unordered_set<HTREEITEM> m_setChangedTexts;
    bool m_bWindowTold = false;  // the window has been told of changes it has not taken yet
    int m_nRedrawLock = 0;
    ITreeViewWindow* m_pWindow = nullptr;
};

// The one search-tree window, created hidden at start-up right after the output window.
extern DlgTreeView* g_pDlgTreeView;
