#include "app/dlg_message.h"

CDlgMessage::CDlgMessage(QWidget* pParent, const QString& strMessage) : QDialog(pParent)
{
    (void)strMessage;
    setAttribute(Qt::WA_DeleteOnClose);
    show();
}
