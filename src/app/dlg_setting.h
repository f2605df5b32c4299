// The settings dialog: hash size, search threads, analysis time, piece sound and piece images, with the
// memory and core checks; OK stores and saves the settings, Cancel changes nothing.
#pragma once
#include <QDialog>

class DlgSetting : public QDialog {
    Q_OBJECT
public:
    explicit DlgSetting(QWidget* pParent = nullptr);
};
