#pragma once

#include <QFont>

#include <string>
#include <string_view>

namespace lomarek {

// The label font's description: a 12-pixel Japanese gothic of normal weight.
struct LabelFontDescription {
    int height = 0;
    int weight = 0;
    std::string faceName;
};

// The description that the window's plot and the figures use.
LabelFontDescription PlotLabelFontDescription();

// The font of a description, drawn without smoothing as the plot's bitmap glyphs are.
QFont CreateLabelFont(const LabelFontDescription& description);

// "ＭＳ ゴシック" and "MS Gothic" with the Linux gothics that stand in for them.
void RegisterLabelFontSubstitutes();

// Width of a text in the font, in pixels.
int LabelTextWidth(const QFont& font, std::string_view text);

} // namespace lomarek
