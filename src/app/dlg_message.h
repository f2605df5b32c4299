// A small modeless message window announcing a result without stopping the program. It owns itself:
// the caller creates it with new, keeps no pointer, and the window deletes itself when it is closed
// by OK, Enter, Esc or its close box. Several may be open at once.
#pragma once
#include <QDialog>
#include <QString>

class CDlgMessage : public QDialog {
    Q_OBJECT
public:
    // Shows the window at once, centred on the parent.
    CDlgMessage(QWidget* pParent, const QString& strMessage);
};
