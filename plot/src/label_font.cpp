/*
 * Describes, creates and measures the font of the plot labels, and registers substitute faces so
 * that a system lacking the named face falls back to one of the listed gothic faces.
 */
#include "lomarek/label_font.h"

#include <QFontMetrics>
#include <QStringList>

namespace lomarek {

LabelFontDescription PlotLabelFontDescription()
{
    return {12, QFont::Normal, "ＭＳ ゴシック"};
}

QFont CreateLabelFont(const LabelFontDescription& description)
{
    QFont font(QString::fromStdString(description.faceName));
    // A pixel size keeps the label height fixed in pixels whatever the screen's resolution; with
    // antialiasing off the glyphs have hard edges.
    font.setPixelSize(description.height);
    font.setWeight(static_cast<QFont::Weight>(description.weight));
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void RegisterLabelFontSubstitutes()
{
    const QStringList gothic = {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                                QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic")};
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), gothic);
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), gothic);
}

int LabelTextWidth(const QFont& font, std::string_view text)
{
    // Each byte of the text counts as one Latin-1 character.
    return QFontMetrics(font).horizontalAdvance(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace lomarek
