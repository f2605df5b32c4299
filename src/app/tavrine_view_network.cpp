// The network game's side of the window: the record-list lines the protocol rewrites, the chat window and
// the game-name choice.
#include <QListWidget>

#include "app/tavrine_view.h"

std::string CTavrineView::GetKifuLine(int nLine)
{
    if (m_listKifu == nullptr || nLine < 0 || nLine >= m_listKifu->count())
        return {};
    return m_listKifu->item(nLine)->text().toStdString();
}

void CTavrineView::ReplaceKifuLine(int nLine, const std::string& line)
{
    if (m_listKifu == nullptr || nLine < 0 || nLine >= m_listKifu->count())
        return;
    m_listKifu->item(nLine)->setText(QString::fromStdString(line));
}

bool CTavrineView::IsChatWindowShown()
{
    return false;
}

void CTavrineView::ShowChatWindow() {}

void CTavrineView::ChatLine(const std::string&) {}

void CTavrineView::ChatAppend(const std::string&, unsigned) {}

void CTavrineView::SetChatUser(const std::string&) {}

bool CTavrineView::ChooseGameName(const std::vector<std::string>&, std::string*)
{
    return false;
}
