#include "app/about_dlg.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/product.h"

namespace {

// Room the window manager's title bar takes beside the text: the window's icon, its three buttons and
// the margins between them.
constexpr int TITLE_BAR_EXTRA = 120;

// The box is at least as wide as its whole title in the title bar's bold letters.
int TitleWidth(const QWidget& dlg)
{
    QFont font = dlg.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(dlg.windowTitle()) + TITLE_BAR_EXTRA;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* pParent)
    : QDialog(pParent),
      m_pVersion(new QLabel(this)),
      m_pNotice(new QLabel(this)),
      m_pAddress(new QLabel(this)),
      m_pGo(new QPushButton(QStringLiteral("Go"), this))
{
    setWindowTitle(QStringLiteral("Tavrineのバージョン情報"));
    setMinimumWidth(TitleWidth(*this));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // "Go" opens the address the box shows, which the caller set from the product's constants.
    pButtons->addButton(m_pGo, QDialogButtonBox::ActionRole);
    m_pGo->setAutoDefault(false);
    connect(m_pGo, &QPushButton::clicked, this, [this] { OpenWebPage(m_strAddress.toUtf8().constData()); });
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pVersion);
    pLayout->addWidget(m_pNotice);
    pLayout->addWidget(m_pAddress);
    pLayout->addWidget(pButtons);
}

void CAboutDlg::showEvent(QShowEvent* pEvent)
{
    // The three texts are set by the caller after construction.
    m_pVersion->setText(m_strVersion);
    m_pNotice->setText(m_strNotice);
    m_pAddress->setText(m_strAddress);
    QDialog::showEvent(pEvent);
}

void ShowAboutBox(QWidget* pParent)
{
    CAboutDlg dlg(pParent);
    dlg.m_strVersion = QStringLiteral("Tavrine Ver ") + QString::fromUtf8(TAVRINE_VERSION);
    dlg.m_strNotice = QString::fromUtf8(TAVRINE_NOTICE);
    dlg.m_strAddress = QString::fromUtf8(TAVRINE_HOME_PAGE);
    dlg.exec();
}

void OpenWebPage(const char* szAddress)
{
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(szAddress)));
}
