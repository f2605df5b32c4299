#include "app/dlg_message.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pText);
    pLayout->addWidget(pButtons);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);

    show();
}
