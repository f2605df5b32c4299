// The network game's side of the window: the record-list lines the protocol rewrites, the chat window and
// the game-name choice.
#include <QListWidget>

#include "app/chat_dlg.h"
#include "app/dlg_game_name_sel.h"
#include "app/tavrine_view.h"

// Reads one record-list line by index; with no list yet, or an index outside 0 to count−1, it
// returns an empty string instead of touching an item.
std::string CTavrineView::GetKifuLine(int nLine)
{
    if (m_listKifu == nullptr || nLine < 0 || nLine >= m_listKifu->count())
        return {};
    return m_listKifu->item(nLine)->text().toStdString();
}

// Rewrites a line's text in place, so the list's line count and current row stay as they were; a
// missing list or an out-of-range index is ignored without notice.
void CTavrineView::ReplaceKifuLine(int nLine, const std::string& line)
{
    if (m_listKifu == nullptr || nLine < 0 || nLine >= m_listKifu->count())
        return;
    m_listKifu->item(nLine)->setText(QString::fromStdString(line));
}

bool CTavrineView::IsChatWindowShown()
{
    return g_pDlgChat && g_pDlgChat->m_bShown;
}

void CTavrineView::ShowChatWindow()
{
    if (!IsChatWindowShown())
        OnShowChatWindow();
}

void CTavrineView::ChatLine(const std::string& text)
{
    if (g_pDlgChat)
        g_pDlgChat->OnChatLine(text);
}

void CTavrineView::ChatAppend(const std::string& text, unsigned nColour)
{
    if (g_pDlgChat)
        g_pDlgChat->AppendText(text, nColour);
}

void CTavrineView::SetChatUser(const std::string& user)
{
    if (g_pDlgChat)
        g_pDlgChat->SetChatUser(user);
}

// Runs the name-choice dialog modally; pChosen is written only when the dialog is accepted, and on
// cancel it is left untouched and false is returned.
bool CTavrineView::ChooseGameName(const std::vector<std::string>& entries, std::string* pChosen)
{
    CDlgGameNameSel dlg(this);
    dlg.SetList(entries);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.GetChosen(pChosen);
    return true;
}
