// Reading the output window's control back in tests: its text and the colour of every character.
#pragma once
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include "app/info_window_dlg.h"
#include "shared/info_window.h"

using ColouredChar = std::pair<QChar, QRgb>;

// Every character but line breaks, with its colour, as the control shows it.
inline std::vector<ColouredChar> ColouredChars(const QTextDocument* pDocument)
{
    std::vector<ColouredChar> chars;
    for (QTextBlock block = pDocument->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QRgb colour = it.fragment().charFormat().foreground().color().rgb();
            for (QChar c : it.fragment().text())
                chars.emplace_back(c, colour);
        }
    }
    return chars;
}

// The same for the output object's runs.
inline std::vector<ColouredChar> ColouredChars(const std::vector<OutputRun>& runs)
{
    std::vector<ColouredChar> chars;
    for (const OutputRun& run : runs) {
        const QRgb colour = ColorFromColorref(run.colour).rgb();
        for (QChar c : QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size()))) {
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                chars.emplace_back(c, colour);
        }
    }
    return chars;
}

// The colour of the first fragment that holds the text, if any does.
inline std::optional<QColor> FindColouredText(const QTextDocument* pDocument, const QString& text)
{
    for (QTextBlock block = pDocument->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat().foreground().color();
        }
    }
    return std::nullopt;
}

// The output object's text as the control holds it: line breaks without carriage returns.
inline QString ExpectedPlainText(const CInfoWindow& infoWindow)
{
    return QString::fromStdString(infoWindow.GetText()).remove(QLatin1Char('\r'));
}
