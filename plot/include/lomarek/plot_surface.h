#pragma once

#include <QFont>
#include <QFrame>
#include <QImage>
#include <QOpenGLWidget>

#include <functional>
#include <map>
#include <vector>

#include "lomarek/plot_frame.h"
#include "lomarek/plot_renderer.h"

namespace lomarek {

// The 350 x 350 OpenGL surface of the plot. It draws only when painted;
// a new frame is asked for with update(). The frame comes from the source
// it is given. On a high-density display lines, labels and their places
// grow with the device pixel ratio, so the plot looks the same at any scale.
class PlotSurface final : public QOpenGLWidget, public TextLists {
    Q_OBJECT

public:
    static constexpr int kSize = 350;

    explicit PlotSurface(QWidget* parent = nullptr);
    ~PlotSurface() override;

    void SetFrameSource(std::function<PlotFrame()> source);
    // The font of the labels; widths are measured and glyphs drawn with it.
    void SetLabelFont(const QFont& font);
    // Width of a text in the label font, in pixels.
    int TextWidth(std::string_view text) const;

    void BuildTextLists(const char* text) override;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    struct Glyph {
        int width = 0;
        int height = 0;
        int left = 0;     // pixels from the pen position to the bitmap's left edge
        int descent = 0;  // rows below the baseline
        int advance = 0;
        std::vector<unsigned char> bits; // rows bottom up, 4-byte aligned, never empty
    };

    const Glyph& GlyphOf(unsigned char c);

    std::function<PlotFrame()> m_source;
    QFont m_labelFont;
    // Glyphs in device pixels, made for this device pixel ratio.
    std::map<unsigned char, Glyph> m_glyphs;
    qreal m_glyphRatio = 1;
};

// The plot control: the surface inside a thin dark border, which takes
// nothing from the 350 x 350 drawing area.
class PlotControl final : public QFrame {
    Q_OBJECT

public:
    static constexpr int kBorder = 1;
    static constexpr int kSize = PlotSurface::kSize + 2 * kBorder;

    explicit PlotControl(QWidget* parent = nullptr);

    PlotSurface* surface() const { return m_surface; }

private:
    PlotSurface* m_surface;
};

} // namespace lomarek
