// A dialog whose controls may be more than a small screen holds: the controls scroll, the buttons stay
// below them in sight. On a screen with room the dialog is as large as its controls want and shows no
// scroll bar.
#pragma once
#include <QScrollArea>

class QDialog;

// A frameless scroll area that asks for its whole widget and gives way to a small screen.
class CFitScrollArea : public QScrollArea {
public:
    explicit CFitScrollArea(QWidget* pParent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// Lays the dialog out: pBody in a scroll area, pButtons under it outside the scroll area.
void LayOutScrollingBody(QDialog* pDialog, QWidget* pBody, QWidget* pButtons);
