#include "app/dlg_setting.h"

DlgSetting::DlgSetting(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("設定"));
}
