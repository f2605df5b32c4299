// The search-tree window's headless part: the tree model under one lock, the change list the window
// takes, and the handlers that build the node path and post the tree's messages.
#include "shared/tree_view.h"

#include <algorithm>

DlgTreeView* g_pDlgTreeView = nullptr;

namespace {

// The move text of an item: its text up to the first blank (the figures after it are notes).
std::string MoveTextOf(const std::string& text)
{
    // For "X 120" this yields "X"; a text with no blank makes find return npos, and substr then
    // keeps the whole text.
    return text.substr(0, text.find(' '));
}

}  // namespace

// Null for a handle the model does not hold. The pointer stays usable only until that node is
// erased.
const DlgTreeView::CNode* DlgTreeView::FindNode(HTREEITEM hItem) const
{
    const auto it = m_mapNodes.find(hItem);
    return it == m_mapNodes.end() ? nullptr : &it->second;
}

DlgTreeView::CNode* DlgTreeView::FindNode(HTREEITEM hItem)
{
    const auto it = m_mapNodes.find(hItem);
    return it == m_mapNodes.end() ? nullptr : &it->second;
}

// Every caller holds m_mutex. The set keeps one entry per item however often it changes before the
// window takes the changes.
void DlgTreeView::MarkChildListChanged(HTREEITEM hItem)
{
    m_setChangedChildLists.insert(hItem);
    NotifyWindow();
}

void DlgTreeView::MarkTextChanged(HTREEITEM hItem)
{
    m_setChangedTexts.insert(hItem);
    NotifyWindow();
}

// Runs under m_mutex, so TreeChanged is called with the lock held. m_bWindowTold stays set until
// TakeChanges clears it. A notice held back by LockRedraw is sent by the last UnlockRedraw.
void DlgTreeView::NotifyWindow()
{
    // One notice per batch of changes: the window takes them all at once.
    if (m_pWindow == nullptr || m_bWindowTold || m_nRedrawLock > 0)
        return;
    if (m_setChangedChildLists.empty() && m_setChangedTexts.empty())
        return;
    m_bWindowTold = true;
    m_pWindow->TreeChanged();
}

// Pending changes of erased nodes are dropped too, so TakeChanges never hands the window a handle
// that is gone. The parent's child list is left to the caller.
void DlgTreeView::EraseSubtree(HTREEITEM hItem)
{
    // Without recursion: a deep search line must not exhaust the stack.
    std::vector<HTREEITEM> vecPending{hItem};
    while (!vecPending.empty()) {
        const HTREEITEM h = vecPending.back();
        vecPending.pop_back();
        const auto it = m_mapNodes.find(h);
        if (it == m_mapNodes.end())
            continue;
        vecPending.insert(vecPending.end(), it->second.vecChildren.begin(), it->second.vecChildren.end());
        m_mapNodes.erase(it);
        m_setChangedChildLists.erase(h);
        m_setChangedTexts.erase(h);
    }
}

// The child list is cleared only after each subtree is gone, because EraseSubtree reads the
// children from the map, not from this vector.
void DlgTreeView::EraseChildren(CNode& node)
{
    for (const HTREEITEM hChild : node.vecChildren)
        EraseSubtree(hChild);
    node.vecChildren.clear();
}

// Handles come from a counter, so a deleted item's handle is not given out again. The new item
// goes last among its parent's children. An unknown parent yields nullptr.
HTREEITEM DlgTreeView::InsertItem(const std::string& text, HTREEITEM hParent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CNode* pParent = FindNode(hParent);
    if (pParent == nullptr)
        return nullptr;
    const HTREEITEM hItem = reinterpret_cast<HTREEITEM>(m_nNextItem++);
    pParent->vecChildren.push_back(hItem);  // references into the map survive the insertion below
    m_mapNodes.emplace(hItem, CNode{hParent, text, {}});
    MarkChildListChanged(hParent);
    return hItem;
}

// The root holds no text of its own, so appending to it, or to an unknown item, does nothing.
void DlgTreeView::AppendItemText(HTREEITEM hItem, const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CNode* pNode = FindNode(hItem);
    if (pNode == nullptr || hItem == TVI_ROOT)
        return;
    pNode->strText += text;
    MarkTextChanged(hItem);
}

// This is a prefix match: the first child whose text begins with text wins, so an empty text
// matches the first child. Lookups with at() rely on every listed child being in the map.
HTREEITEM DlgTreeView::FindChild(const std::string& text, HTREEITEM hParent) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const CNode* pParent = FindNode(hParent);
    if (pParent == nullptr)
        return nullptr;
    for (const HTREEITEM hChild : pParent->vecChildren) {
        const std::string& childText = m_mapNodes.at(hChild).strText;
        if (childText.compare(0, text.size(), text) == 0)
            return hChild;
    }
    return nullptr;
}

// hParent is copied before EraseSubtree erases the node pNode points to. The item is taken out of
// its parent's list first, since EraseSubtree leaves that list alone.
void DlgTreeView::DeleteItem(HTREEITEM hItem)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const CNode* pNode = FindNode(hItem);
    if (pNode == nullptr || hItem == TVI_ROOT)
        return;
    const HTREEITEM hParent = pNode->hParent;
    std::vector<HTREEITEM>& vecSiblings = m_mapNodes.at(hParent).vecChildren;
    vecSiblings.erase(std::find(vecSiblings.begin(), vecSiblings.end(), hItem));
    EraseSubtree(hItem);
    MarkChildListChanged(hParent);
}

// An item without children marks nothing, so the window gets no notice.
void DlgTreeView::DeleteChildren(HTREEITEM hItem)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CNode* pNode = FindNode(hItem);
    if (pNode == nullptr || pNode->vecChildren.empty())
        return;
    EraseChildren(*pNode);
    MarkChildListChanged(hItem);
}

// A hidden tree keeps its items. Only the root's children go; the root itself stays.
void DlgTreeView::ClearTree()
{
    if (!m_bVisible)
        return;
    DeleteChildren(TVI_ROOT);
}

// Locks nest: each call needs one UnlockRedraw before notices flow again.
void DlgTreeView::LockRedraw()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nRedrawLock++;
}

// The count never drops below zero, so an extra unlock is harmless.
void DlgTreeView::UnlockRedraw()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nRedrawLock > 0)
        m_nRedrawLock--;
    NotifyWindow();
}

bool DlgTreeView::ItemExists(HTREEITEM hItem) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return hItem != TVI_ROOT && FindNode(hItem) != nullptr;
}

std::string DlgTreeView::GetItemText(HTREEITEM hItem) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const CNode* pNode = FindNode(hItem);
    return pNode == nullptr ? std::string() : pNode->strText;
}

HTREEITEM DlgTreeView::GetParentItem(HTREEITEM hItem) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const CNode* pNode = FindNode(hItem);
    return pNode == nullptr ? nullptr : pNode->hParent;
}

std::vector<CTreeItemInfo> DlgTreeView::GetChildItems(HTREEITEM hParent) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<CTreeItemInfo> vecChildren;
    const CNode* pParent = FindNode(hParent);
    if (pParent == nullptr)
        return vecChildren;
    vecChildren.reserve(pParent->vecChildren.size());
    for (const HTREEITEM hChild : pParent->vecChildren)
        vecChildren.push_back(CTreeItemInfo{hChild, m_mapNodes.at(hChild).strText});
    return vecChildren;
}

// The root is always in the map but is not counted as an item.
int DlgTreeView::GetItemCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_mapNodes.size()) - 1;
}

// Clearing m_bWindowTold lets the next change raise a new notice.
CTreeChanges DlgTreeView::TakeChanges()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CTreeChanges changes;
    changes.vecChildLists.assign(m_setChangedChildLists.begin(), m_setChangedChildLists.end());
    changes.vecTexts.assign(m_setChangedTexts.begin(), m_setChangedTexts.end());
    m_setChangedChildLists.clear();
    m_setChangedTexts.clear();
    m_bWindowTold = false;
    return changes;
}

// Detaching with nullptr leaves the pending changes in place for a later window.
void DlgTreeView::AttachWindow(ITreeViewWindow* pWindow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pWindow = pWindow;
    m_bWindowTold = false;
    // A new window starts empty and reads the whole tree from the root level down.
    if (pWindow != nullptr)
        MarkChildListChanged(TVI_ROOT);
}

// The pointer is read under the lock, but the window calls below are made without it, as the view
// interface expects.
ITreeViewWindow* DlgTreeView::Window() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pWindow;
}

// The visibility flag is kept even when no window is attached, and ClearTree tests it.
void DlgTreeView::Show()
{
    m_bVisible = 1;
    if (ITreeViewWindow* pWindow = Window())
        pWindow->ShowWindow(true);
}

void DlgTreeView::Hide()
{
    m_bVisible = 0;
    if (ITreeViewWindow* pWindow = Window())
        pWindow->ShowWindow(false);
}

void DlgTreeView::MoveToX(int x)
{
    if (ITreeViewWindow* pWindow = Window())
        pWindow->MoveToX(x);
}

void DlgTreeView::MoveTo(int x, int y)
{
    if (ITreeViewWindow* pWindow = Window())
        pWindow->MoveTo(x, y);
}

void DlgTreeView::SetSize(int nWidth, int nHeight)
{
    if (ITreeViewWindow* pWindow = Window())
        pWindow->SetSize(nWidth, nHeight);
}

// The path is written root first and ended by an empty entry. For example, with TREE_PATH_SIZE 4
// and an item five moves deep, nKept is 3: entries 0–2 get the three moves nearest the root, entry
// 3 is cleared, and the result is false. TVI_ROOT gives an empty path and true.
bool DlgTreeView::SetNodePath(HTREEITEM hItem)
{
    // Gathered leaf first under the lock, so that the walk sees one consistent tree.
    std::vector<std::string> vecTexts;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const CNode* pNode = hItem == TVI_ROOT ? nullptr : FindNode(hItem); pNode != nullptr;
             pNode = pNode->hParent == TVI_ROOT ? nullptr : FindNode(pNode->hParent))
            vecTexts.push_back(MoveTextOf(pNode->strText));
    }
    // The terminator needs the last entry: a deeper path keeps its moves nearest the root.
    const std::size_t nMoves = vecTexts.size();
    const std::size_t nKept = std::min<std::size_t>(nMoves, TREE_PATH_SIZE - 1);
    for (std::size_t i = 0; i < nKept; i++)
        m_strNodePath[i] = vecTexts[nMoves - 1 - i];
    m_strNodePath[nKept].clear();
    return nKept == nMoves;
}

void DlgTreeView::Post(UINT nMsg) const
{
    // The message carries no parameters; its handler reads m_strNodePath and m_hExpandItem.
    PostMessage(m_hViewWnd, nMsg, 0, 0);
}

void DlgTreeView::OnUpdateMode(int nMode)
{
    // Any nonzero mode counts as 1, the mode OnItemExpanding acts in.
    m_nTreeUpdateMode = nMode == 0 ? 0 : 1;
}

int DlgTreeView::OnRClick(HTREEITEM hSelected)
{
    // The message is posted whatever SetNodePath returns.
    SetNodePath(hSelected);
    Post(WM_TREE_SELECT);
    return 0;
}

void DlgTreeView::OnStartPosition()
{
    // An empty first entry is an empty path, which names the starting position.
    m_strNodePath[0].clear();
    Post(WM_TREE_SELECT);
}

int DlgTreeView::OnItemExpanding(HTREEITEM hItem)
{
    if (m_nTreeUpdateMode != 1)
        return 0;
    // This is recorded before the message is posted so that its handler finds the item.
    m_hExpandItem = hItem;
    // A cut path names another position: the search would fill the node with that one's moves.
    if (SetNodePath(hItem))
        Post(WM_TREE_EXPAND);
    return 0;
}

void DlgTreeView::OnClose()
{
    // Closing only hides the window; the tree model and its items are kept.
    Hide();
}
