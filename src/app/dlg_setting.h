// The settings dialog: hash size, search threads, analysis time, piece sound and piece images, with the
// memory and core checks; OK stores and saves the settings, Cancel changes nothing. Its button associates
// record files with the program after asking the person.
#pragma once
#include <string>

#include <QDialog>

#include "app/file_association.h"
#include "shared/setting.h"
#include "app/tool_worker.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QShowEvent;

// The piece-image set the board shows when the one the settings name cannot be loaded.
constexpr const char* KOMA_IMG_FALLBACK = "Koma_一文字";

class DlgSetting : public QDialog {
    Q_OBJECT
public:
    static constexpr int KOMA_IMG_MAX = 32;
    static constexpr int HASH_SIZE_MAX = CSetting::HASH_SIZE_MAX;
    static constexpr int ANALYSIS_TIME_MAX = 99999;

    // strDataDir: the folder of the piece-image sheets, ending in "/"; empty means the folder of the
    // settings file (the program's Data folder).
    explicit DlgSetting(QWidget* pParent = nullptr, std::string strDataDir = {});

    // Lists the piece-image sets ("Koma*.png" in the data folder, names without ".png", sorted, at most
    // KOMA_IMG_MAX) into m_strKomaImgList after its empty end marker; false when the folder cannot be read.
    bool EnumKomaImages();
    // The list shows the sheet the board shows: the set the settings name is added at the end when its
    // file is there under another name than "Koma*"; when its file is missing, the stand-in the board
    // falls back to is taken, if listed.
    void ListKomaImageInUse();

    // The refusal of the memory and core checks for a hash size (MB) and a thread count, given the
    // installed memory (MB) and the logical processors; empty when both pass. pnField gets 0 for the hash
    // size, 1 for the thread count.
    static std::string CheckLimits(int nHashSize, int nThreadNum, unsigned long long nMemoryMB,
                                   unsigned nProcessors, int* pnField);

    // The association's commands; empty: they run as child processes (tests give a stand-in).
    CommandRunner m_fnAssociationRunner;

    int m_nHashSize;
    int m_nThreadNum;
    int m_nAnalysisTime;
    int m_nKomaotoVolume;
    // The set in use: the one the settings name, or the stand-in the board shows when that file is
    // missing (so the list shows it selected).
    std::string m_strKomaImgFile;
    std::string m_strKomaImgList[KOMA_IMG_MAX + 1];

protected:
    void showEvent(QShowEvent* pEvent) override;
    // Message boxes, replaced by tests.
    virtual void ShowMessage(const QString& strText, bool bInformation = false);
    virtual bool AskYesNo(const QString& strText);

private:
    void BuildControls();
    void FillLists();
    void WriteControls();
    // The members from the controls; the text of a range refusal (focus on its edit), empty when all pass.
    QString ReadControls();
    void OnOK();
    void OnAssociate();
    void StoreSettings() const;

    std::string m_strDataDir;
    QLineEdit* m_pHashSizeEdit = nullptr;
    QLineEdit* m_pThreadNumEdit = nullptr;
    QLineEdit* m_pAnalysisTimeEdit = nullptr;
    QComboBox* m_pVolumeCombo = nullptr;
    QComboBox* m_pKomaImgCombo = nullptr;
    QPushButton* m_pAssociateButton = nullptr;
    // The association runs here, off the event loop; last, so that a running one ends before the rest goes.
    CToolWorker m_associationWorker{this};
};
