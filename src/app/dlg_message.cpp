#include "app/dlg_message.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialog_body.h"
#include "app/screen_dpi.h"

CDlgMessage::CDlgMessage(QWidget* pParent, const QString& strMessage)
    : QDialog(pParent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Tavrine メッセージ"));
    // OK, Enter, Esc and the close box all close the window, and closing it deletes it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* pText = new QLabel(strMessage, this);
    pText->setAlignment(Qt::AlignCenter);
    pText->setWordWrap(true);
    // 173 x 37 dialog units: room for a few lines.
    pText->setMinimumSize(ScaleDpiX(260), ScaleDpiY(60));

    auto* pButtons = new QDialogButtonBox(this);
    QPushButton* pOk = pButtons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    pOk->setDefault(true);
    pButtons->setCenterButtons(true);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // A long text scrolls on a low screen; OK stays in sight below it.
    LayOutScrollingBody(this, pText, pButtons);

    show();
}
