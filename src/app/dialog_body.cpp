#include "app/dialog_body.h"

#include <algorithm>

#include <QDialog>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The least a scroll area gives way to: a few controls' worth.
constexpr int MIN_SCROLL_WIDTH = 240;
constexpr int MIN_SCROLL_HEIGHT = 120;

}  // namespace

CFitScrollArea::CFitScrollArea(QWidget* pParent) : QScrollArea(pParent)
{
    setObjectName(QStringLiteral("dialogBodyScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QSize CFitScrollArea::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    // The whole widget, and room for the vertical bar that a low screen brings, so that nothing is cut
    // at the side when it appears.
    const QSize body = widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    const int nFrame = 2 * frameWidth();
    return QSize(body.width() + nFrame + verticalScrollBar()->sizeHint().width(), body.height() + nFrame);
}

QSize CFitScrollArea::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return QSize(std::min(hint.width(), MIN_SCROLL_WIDTH), std::min(hint.height(), MIN_SCROLL_HEIGHT));
}

void LayOutScrollingBody(QDialog* pDialog, QWidget* pBody, QWidget* pButtons)
{
    auto* pScroll = new CFitScrollArea(pDialog);
    pScroll->setWidget(pBody);
    auto* pLayout = new QVBoxLayout(pDialog);
    pLayout->addWidget(pScroll, 1);
    pLayout->addWidget(pButtons);
}
