/*
 * Edits five program settings: hash size, thread count, analysis time, piece-sound volume and
 * piece-image sheet. The constructor copies them from the global settings, lists the Koma*.png
 * sheets of the data folder and adds the sheet in use if it is named otherwise. Each show refills
 * the lists and writes the members into the controls. OK reads and range-checks the edits, tests
 * hash size and threads against the machine's memory and processors, then stores into the global
 * settings and saves the file, putting the settings back when the save fails. The association
 * button runs the KIF registration in a worker and reports its outcome.
 */
#include "app/dlg_setting.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <vector>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/file_association.h"
#include "platform/system_info.h"
#include "shared/info_window.h"
#include "shared/setting.h"

namespace fs = std::filesystem;

namespace {

constexpr COLORREF LOG_ERROR = 0x000080;
// The list index is the stored volume: 0 for なし up to 3 for 大.
const char* const VOLUME_TEXTS[] = {"なし", "小", "中", "大"};

void Log(const std::string& strText, COLORREF colour)
{
    // Before the info window exists, log lines are dropped.
    if (g_pInfoWindow != nullptr)
        g_pInfoWindow->Output(strText, colour, 0);
}

QString Q(const std::string& str) { return QString::fromStdString(str); }

// An integer from an edit within [nMin, nMax]; the refusal text when it is not.
QString ReadInt(const QLineEdit* pEdit, long long nMin, long long nMax, int* pValue)
{
    bool bOk = false;
    const long long nValue = pEdit->text().trimmed().toLongLong(&bOk);
    // On failure *pValue is left untouched, so the member keeps its earlier value. Example: "12"
    // with 0..100 stores 12; "abc" fails the parse; "150" parses but fails the range.
    if (bOk && nValue >= nMin && nValue <= nMax) {
        *pValue = static_cast<int>(nValue);
        return {};
    }
    // With the full int range any integer passes, so the message leaves out the bounds. A number
    // past int still fails the range test above and gets this plain message.
    if (nMin == INT_MIN && nMax == INT_MAX)
        return QStringLiteral("整数を入力してください。");
    return QStringLiteral("%1 から %2 までの整数を入力してください。").arg(nMin).arg(nMax);
}

}  // namespace

DlgSetting::DlgSetting(QWidget* pParent, std::string strDataDir) : QDialog(pParent), m_strDataDir(std::move(strDataDir))
{
    setWindowTitle(QStringLiteral("Tavrine設定"));
    m_nHashSize = g_pSetting->m_nHashSize;
    m_nThreadNum = g_pSetting->m_nSearchThreads;
    m_nAnalysisTime = g_pSetting->m_nAnalysisTime;
    m_nKomaotoVolume = g_pSetting->m_nKomaotoVolume;
    m_strKomaImgFile = g_pSetting->m_strKomaImgFile;
    // Paths below are built by string concatenation, so the folder needs its trailing slash. An
    // ini path with no folder part gives "./".
    if (m_strDataDir.empty()) {
        const std::string strFolder = fs::path(g_pSetting->m_strIniPath).parent_path().string();
        m_strDataDir = strFolder.empty() ? std::string("./") : strFolder + "/";
    }
    m_strKomaImgList[0].clear();
    // The list has to be filled before the sheet in use is matched against it, and both before the
    // controls are built.
    EnumKomaImages();
    ListKomaImageInUse();
    BuildControls();
}

bool DlgSetting::EnumKomaImages()
{
    // The pattern only goes into the log; the filtering is done by hand in the loop below.
    const std::string strPattern = m_strDataDir + "Koma*.png";
    Log("■駒画像ファイルの列挙 [" + strPattern + "]\r\n", 0x000000);
    for (std::string& strEntry : m_strKomaImgList)
        strEntry.clear();
    std::error_code ec;
    // This is the non-throwing overload: an unreadable folder logs an error and leaves the list
    // empty.
    fs::directory_iterator it(m_strDataDir, ec);
    if (ec) {
        Log("ディレクトリが開けません [" + strPattern + "]\r\n", LOG_ERROR);
        return false;
    }
    // Sorted so that the list, and which sets are cut off past the limit, do not change from run to run.
    std::vector<std::string> names;
    // A folder that fails half-way keeps the sets read so far.
    while (!ec && it != fs::directory_iterator()) {
        const fs::path& path = it->path();
        const std::string strFile = path.filename().string();
        std::error_code ecEntry;
        // The rfind at position 0 is a prefix test. The entry check uses its own error code, so an
        // entry that cannot be checked is skipped without ending the loop; folders are skipped as
        // well.
        if (strFile.rfind("Koma", 0) == 0 && path.extension() == ".png" && it->is_regular_file(ecEntry))
            names.push_back(strFile);
        it.increment(ec);
    }
    std::sort(names.begin(), names.end());
    // With more sheets than KOMA_IMG_MAX, only the first ones in sort order are kept.
    if (names.size() > KOMA_IMG_MAX)
        names.resize(KOMA_IMG_MAX);
    for (size_t i = 0; i < names.size(); i++) {
        Log("  " + names[i] + "\r\n", 0x000000);
        // The stem drops the extension, so "KomaA.png" is kept as "KomaA". The in-use name is held
        // the same way, which is why ".png" is appended when it is checked later.
        m_strKomaImgList[i] = fs::path(names[i]).stem().string();
    }
    return true;
}

void DlgSetting::ListKomaImageInUse()
{
    const auto listed = [this](const std::string& strName) {
        // The list ends at its first empty entry or at KOMA_IMG_MAX.
        for (int i = 0; i < KOMA_IMG_MAX && !m_strKomaImgList[i].empty(); i++)
            if (m_strKomaImgList[i] == strName)
                return true;
        return false;
    };
    if (m_strKomaImgFile.empty() || listed(m_strKomaImgFile))
        return;
    std::error_code ec;
    if (fs::is_regular_file(fs::path(m_strDataDir + m_strKomaImgFile + ".png"), ec)) {
        // The board shows a sheet of another name than "Koma*": it goes at the end of the list.
        int nCount = 0;
        while (nCount < KOMA_IMG_MAX && !m_strKomaImgList[nCount].empty())
            nCount++;
        // When the list is already full the sheet is not added. The combo then shows no selection,
        // and OK keeps the current name unless another entry is picked.
        if (nCount < KOMA_IMG_MAX) {
            m_strKomaImgList[nCount] = m_strKomaImgFile;
            m_strKomaImgList[nCount + 1].clear();
        }
    } else if (listed(KOMA_IMG_FALLBACK)) {
        // A set whose file is missing is not what the board shows: the stand-in is.
        m_strKomaImgFile = KOMA_IMG_FALLBACK;
    }
}

// Returns an empty text when both values pass, leaving *pnField untouched. Otherwise *pnField
// becomes 0 for the hash field or 1 for the thread field. The hash size must stay strictly below
// memory (8192 against 8192 MB is refused), while the thread count may equal the processor count.
std::string DlgSetting::CheckLimits(int nHashSize, int nThreadNum, unsigned long long nMemoryMB, unsigned nProcessors,
                                    int* pnField)
{
    // Compared as unsigned numbers: a negative value counts as very large and is refused.
    if (static_cast<unsigned>(nHashSize) >= nMemoryMB) {
        *pnField = 0;
        return "搭載メモリ(" + std::to_string(nMemoryMB) + "MB)を超えています。";
    }
    // The thread edit accepts any int, so negative counts reach this point. For example, -1
    // becomes 4294967295 and is refused.
    if (static_cast<unsigned>(nThreadNum) > nProcessors) {
        *pnField = 1;
        return "実CPU数(" + std::to_string(nProcessors) + ")を超えています。";
    }
    return {};
}

// ---- Controls

void DlgSetting::BuildControls()
{
    m_pHashSizeEdit = new QLineEdit(this);
    m_pHashSizeEdit->setObjectName(QStringLiteral("hashSizeEdit"));
    m_pThreadNumEdit = new QLineEdit(this);
    m_pThreadNumEdit->setObjectName(QStringLiteral("threadNumEdit"));
    m_pAnalysisTimeEdit = new QLineEdit(this);
    m_pAnalysisTimeEdit->setObjectName(QStringLiteral("analysisTimeEdit"));
    m_pVolumeCombo = new QComboBox(this);
    m_pVolumeCombo->setObjectName(QStringLiteral("volumeCombo"));
    m_pKomaImgCombo = new QComboBox(this);
    m_pKomaImgCombo->setObjectName(QStringLiteral("komaImgCombo"));

    auto* pHashRow = new QHBoxLayout;
    pHashRow->addWidget(m_pHashSizeEdit);
    pHashRow->addWidget(new QLabel(QStringLiteral("MB"), this));
    auto* pForm = new QFormLayout;
    pForm->addRow(QStringLiteral("使用メモリー(※)："), pHashRow);
    pForm->addRow(QStringLiteral("スレッド数(※)："), m_pThreadNumEdit);
    pForm->addRow(QStringLiteral("次の１手回答 制限時間(秒)："), m_pAnalysisTimeEdit);
    pForm->addRow(QStringLiteral("駒音 音量："), m_pVolumeCombo);
    pForm->addRow(QStringLiteral("駒表示："), m_pKomaImgCombo);

    auto* pAssociate = new QPushButton(QStringLiteral("関連付け"), this);
    m_pAssociateButton = pAssociate;
    pAssociate->setObjectName(QStringLiteral("associateButton"));
    auto* pAssociateRow = new QHBoxLayout;
    pAssociateRow->addWidget(new QLabel(QStringLiteral("拡張子KIFをTavrineに関連付けます。"), this));
    pAssociateRow->addWidget(pAssociate);

    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setObjectName(QStringLiteral("okButton"));
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    pCancel->setObjectName(QStringLiteral("cancelButton"));
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(new QLabel(QStringLiteral("※変更した場合はTavrineを再起動してください。"), this));
    pLayout->addLayout(pAssociateRow);
    pLayout->addLayout(pButtons);

    connect(pOk, &QPushButton::clicked, this, &DlgSetting::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pAssociate, &QPushButton::clicked, this, &DlgSetting::OnAssociate);
}

void DlgSetting::showEvent(QShowEvent* pEvent)
{
    // Filled before the base show on every show, so the controls always start from the members,
    // including after a Cancel or a refused OK.
    FillLists();
    WriteControls();
    QDialog::showEvent(pEvent);
}

void DlgSetting::FillLists()
{
    m_pVolumeCombo->clear();
    for (const char* pszText : VOLUME_TEXTS)
        m_pVolumeCombo->addItem(QString::fromUtf8(pszText));
    m_pKomaImgCombo->clear();
    for (int i = 0; i < KOMA_IMG_MAX && !m_strKomaImgList[i].empty(); i++)
        m_pKomaImgCombo->addItem(Q(m_strKomaImgList[i]));
}

void DlgSetting::WriteControls()
{
    m_pHashSizeEdit->setText(QString::number(m_nHashSize));
    m_pThreadNumEdit->setText(QString::number(m_nThreadNum));
    m_pAnalysisTimeEdit->setText(QString::number(m_nAnalysisTime));
    // A stored volume outside 0..3 shows no selection, and ReadControls then keeps it.
    m_pVolumeCombo->setCurrentIndex(m_nKomaotoVolume >= 0 && m_nKomaotoVolume < m_pVolumeCombo->count() ? m_nKomaotoVolume
                                                                                                     : -1);
    // Cleared first, so a name missing from the list shows no selection instead of the previous
    // one.
    m_pKomaImgCombo->setCurrentIndex(-1);
    for (int i = 0; i < KOMA_IMG_MAX && !m_strKomaImgList[i].empty(); i++) {
        if (m_strKomaImgList[i] == m_strKomaImgFile) {
            m_pKomaImgCombo->setCurrentIndex(i);
            break;
        }
    }
}

QString DlgSetting::ReadControls()
{
    struct CField {
        QLineEdit* pEdit;
        long long nMin;
        long long nMax;
        int* pValue;
    };
    // The order of these fields decides which bad field is reported and focused first. Fields read
    // before a bad one have already updated their members.
    const CField fields[] = {
        {m_pHashSizeEdit, 0, HASH_SIZE_MAX, &m_nHashSize},
        {m_pThreadNumEdit, INT_MIN, INT_MAX, &m_nThreadNum},
        {m_pAnalysisTimeEdit, 0, ANALYSIS_TIME_MAX, &m_nAnalysisTime},
    };
    for (const CField& field : fields) {
        const QString strBad = ReadInt(field.pEdit, field.nMin, field.nMax, field.pValue);
        if (!strBad.isEmpty()) {
            field.pEdit->setFocus();
            return strBad;
        }
    }
    // With nothing selected a list keeps the value the dialog started with.
    if (m_pVolumeCombo->currentIndex() >= 0)
        m_nKomaotoVolume = m_pVolumeCombo->currentIndex();
    const int nImage = m_pKomaImgCombo->currentIndex();
    // A selection maps back through the same list that FillLists put into the combo, index for
    // index.
    if (nImage >= 0 && nImage < KOMA_IMG_MAX)
        m_strKomaImgFile = m_strKomaImgList[nImage];
    return {};
}

// ---- OK: the range checks, the memory and core checks, then the settings stored and written.

void DlgSetting::OnOK()
{
    const QString strBad = ReadControls();
    if (!strBad.isEmpty()) {
        ShowMessage(strBad);
        return;
    }
    const SystemFacts facts = GetSystemFacts();
    int nField = 0;
    const std::string strRefusal = CheckLimits(m_nHashSize, m_nThreadNum, facts.nPhysicalMemoryMB,
                                               static_cast<unsigned>(facts.nLogicalProcessors), &nField);
    if (!strRefusal.empty()) {
        ShowMessage(Q(strRefusal));
        (nField == 0 ? m_pHashSizeEdit : m_pThreadNumEdit)->setFocus();
        return;
    }
    // The file first: when it cannot be written the settings object stays as it was.
    CSetting& setting = *g_pSetting;
    // The whole settings object is copied, so a failed save restores every field that
    // StoreSettings touched.
    const CSetting before = setting;
    StoreSettings();
    if (!setting.SaveSetting()) {
        // The error text is copied before the restore, because the restore overwrites
        // m_strFileError.
        const std::string strError = setting.m_strFileError;
        setting = before;
        ShowMessage(QStringLiteral("設定ファイルに書き込めません。\n") + Q(strError));
        return;
    }
    accept();
}

void DlgSetting::StoreSettings() const
{
    CSetting& setting = *g_pSetting;
    setting.m_nHashSize = m_nHashSize;
    // The thread count in use changes only at the next start.
    setting.m_nThreadNum = m_nThreadNum;
    setting.m_nKomaotoVolume = m_nKomaotoVolume;
    setting.m_strKomaImgFile = m_strKomaImgFile;
    setting.m_nAnalysisTime = m_nAnalysisTime;
}

// ---- The association, after asking.

void DlgSetting::OnAssociate()
{
    // Answering No, or closing the box, does nothing; the default button is No.
    if (!AskYesNo(QStringLiteral("拡張子KIFをTavrineに関連付けます。\nよろしいですか？")))
        return;
    CAssociationTarget target;
    // The target and the exe path are captured by value, so the worker works on its own copies
    // rather than on dialog members.
    target.strDataHome = UserDataHome();
    target.runner = m_fnAssociationRunner;
    // The desktop's commands may take a while: they run in a worker, the button greyed until the answer.
    struct SOutcome {
        int nDone = 0;
        std::string strError;
    };
    // The outcome is shared by the worker and the completion callback, so it outlives this
    // function. The button stays disabled until the completion callback runs.
    auto pOutcome = std::make_shared<SOutcome>();
    const std::string strExePath = GetExePath();
    m_pAssociateButton->setEnabled(false);
    m_associationWorker.Start(
        [pOutcome, target, strExePath](const CToolRun&) {
            // A nonzero result is read below as success; otherwise strError carries the text that
            // is logged and shown.
            pOutcome->nDone = RegisterKifAssociation(strExePath, target, &pOutcome->strError);
        },
        {},
        [this, pOutcome] {
            m_pAssociateButton->setEnabled(true);
            if (pOutcome->nDone) {
                ShowMessage(QStringLiteral("KIF拡張子の関連付けが正常に終了しました。"), true);
                return;
            }
            Log("関連付け: " + pOutcome->strError + "\r\n", LOG_ERROR);
            ShowMessage(QStringLiteral("KIF拡張子の関連付けに失敗しました。\n") + QString::fromStdString(pOutcome->strError));
        });
}

// bInformation only chooses the icon: Information for success, none for refusals and errors.
void DlgSetting::ShowMessage(const QString& strText, bool bInformation)
{
    QMessageBox box(bInformation ? QMessageBox::Information : QMessageBox::NoIcon, QStringLiteral("Tavrine"), strText,
                    QMessageBox::Ok, this);
    box.exec();
}

bool DlgSetting::AskYesNo(const QString& strText)
{
    return QMessageBox::question(this, QStringLiteral("Tavrine"), strText, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}
