// The game-name dialog: the players waiting on the game server, listed in the order given, one to be
// picked with OK or a double click; the caller reads the chosen entry after OK. With no entry selected,
// OK does nothing and the dialog stays open (the caller expects an entry or a cancel).
#pragma once
#include <string>
#include <vector>

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QShowEvent;

class CDlgGameNameSel : public QDialog {
    Q_OBJECT
public:
    explicit CDlgGameNameSel(QWidget* pParent = nullptr);

    // The entries to list, set before the dialog is shown.
    void SetList(const std::vector<std::string>& entries);
    // The entry chosen with OK.
    void GetChosen(std::string* pOut) const;

    QListWidget* GetList() const { return m_pList; }

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void OnOK();

    std::vector<std::string> m_entries;
    std::string m_strChosen;
    QListWidget* m_pList = nullptr;
};
