/*
 * Hosts the OpenGL plot in a fixed-size widget and supplies the label glyphs that DrawPlot needs.
 * paintGL takes a frame from the source set by SetFrameSource and passes the surface itself to
 * DrawPlot as the TextLists object; its BuildTextLists turns each label character into a display
 * list holding one glBitmap. Qt renders each glyph bitmap once per character and caches it; the
 * cache is dropped whenever the label font or the device pixel ratio changes, because both change
 * the bitmaps. PlotControl wraps the surface in a plain black border.
 */
#include "lomarek/plot_surface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSurfaceFormat>

#include <cmath>

#include "gl_headers.h"
#include "lomarek/label_font.h"

namespace lomarek {

PlotSurface::PlotSurface(QWidget* parent) : QOpenGLWidget(parent)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    // The compatibility profile is needed for the fixed-function calls and display lists the
    // renderer uses; the stencil buffer matches the stencil clear in InitOpenGL.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    // No alpha: the cleared surface is opaque white, not a transparent hole.
    format.setAlphaBufferSize(0);
    setFormat(format);
    setFixedSize(kSize, kSize);
}

// The renderer deletes each label's lists once drawn: none outlive a frame.
PlotSurface::~PlotSurface() = default;

void PlotSurface::SetFrameSource(std::function<PlotFrame()> source)
{
    m_source = std::move(source);
}

void PlotSurface::SetLabelFont(const QFont& font)
{
    m_labelFont = font;
    // The cached glyphs were drawn in the old font, so they are dropped.
    m_glyphs.clear();
}

int PlotSurface::TextWidth(std::string_view text) const
{
    return LabelTextWidth(m_labelFont, text);
}

void PlotSurface::initializeGL()
{
    InitOpenGL(kSize, kSize);
}

void PlotSurface::paintGL()
{
    // The fixed state names 350 x 350, which is what the surface is at a
    // ratio of 1; the frame fills the surface at its own pixel size.
    const qreal ratio = devicePixelRatioF();
    // Glyphs are drawn at the ratio's pixel size, so a new ratio makes every cached bitmap stale.
    if (ratio != m_glyphRatio) {
        m_glyphs.clear();
        m_glyphRatio = ratio;
    }
    // For example, a size of 350 at ratio 1.5 gives a 525-pixel viewport.
    const auto pixels = static_cast<GLsizei>(std::lround(kSize * ratio));
    glViewport(0, 0, pixels, pixels);
    DrawPlot(m_source ? m_source() : PlotFrame{}, *this, static_cast<float>(ratio));
}

// Glyphs are drawn by Qt in the label font, without smoothing, and kept as
// the one-bit bitmaps that glBitmap takes.
const PlotSurface::Glyph& PlotSurface::GlyphOf(unsigned char c)
{
    const auto found = m_glyphs.find(c);
    if (found != m_glyphs.end())
        return found->second;

    QFont font = m_labelFont;
    // A font set in pixels is scaled and rounded in pixels, one set in points in points, so that
    // the glyph matches device pixels.
    if (font.pixelSize() > 0)
        font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * m_glyphRatio)));
    else
        font.setPointSizeF(font.pointSizeF() * m_glyphRatio);
    const QFontMetrics metrics(font);
    const QChar character = QChar::fromLatin1(static_cast<char>(c));
    Glyph glyph;
    glyph.advance = metrics.horizontalAdvance(character);
    const QRect box = metrics.boundingRect(character);
    glyph.descent = metrics.descent();
    // The bitmap starts at the ink's left edge when that lies left of the origin, and reaches past
    // both the advance and the ink's right edge.
    glyph.left = std::min(0, box.left());
    glyph.width = std::max(glyph.advance, box.right() + 1) - glyph.left;
    glyph.height = metrics.ascent() + metrics.descent();
    // Rows are padded to a multiple of 4 bytes, OpenGL's default unpack alignment: a width of 10
    // pixels needs 2 bytes and is stored in 4.
    const int rowBytes = ((glyph.width + 7) / 8 + 3) / 4 * 4;
    // At least one byte, so that glBitmap gets a real pointer even for an empty glyph.
    glyph.bits.assign(static_cast<std::size_t>(std::max(1, rowBytes * glyph.height)), 0);
    if (glyph.width > 0 && glyph.height > 0) {
        QImage image(glyph.width, glyph.height, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(-glyph.left, metrics.ascent(), QString(character));
        }
        for (int row = 0; row < glyph.height; ++row) {
            // glBitmap reads rows from the bottom, so row 0 takes the image's last scan line; dark
            // pixels set bits from the high bit down.
            const uchar* line = image.constScanLine(glyph.height - 1 - row);
            for (int column = 0; column < glyph.width; ++column) {
                if (line[column] < 128)
                    glyph.bits[static_cast<std::size_t>(row * rowBytes + column / 8)] |=
                        static_cast<unsigned char>(0x80 >> (column % 8));
            }
        }
    }
    return m_glyphs.emplace(c, std::move(glyph)).first->second;
}

void PlotSurface::BuildTextLists(const char* text)
{
    const auto length = static_cast<GLsizei>(std::strlen(text));
    // glGenLists returns 0 for empty text or when no names are free; the list fields then stay as
    // they were.
    const GLuint base = glGenLists(length);
    if (base == 0)
        return;
    m_nListBase = base;
    m_nListCount = static_cast<std::uint32_t>(length);
    m_nListEnd = base + static_cast<GLuint>(length);
    for (GLsizei k = 0; k < length; ++k) {
        const Glyph& glyph = GlyphOf(static_cast<unsigned char>(text[k]));
        glNewList(base + static_cast<GLuint>(k), GL_COMPILE);
        // The origin offsets put the glyph's left origin and baseline at the raster position, and
        // the advance moves that position on for the next list.
        glBitmap(glyph.width, glyph.height, static_cast<GLfloat>(-glyph.left), static_cast<GLfloat>(glyph.descent),
                 static_cast<GLfloat>(glyph.advance), 0, glyph.bits.data());
        glEndList();
    }
}

PlotControl::PlotControl(QWidget* parent) : QFrame(parent), m_surface(new PlotSurface(this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(kBorder);
    QPalette border = palette();
    border.setColor(QPalette::WindowText, Qt::black);
    setPalette(border);
    setFixedSize(kSize, kSize);
    // The surface sits inside the border, so the frame line stays uncovered.
    m_surface->move(kBorder, kBorder);
}

} // namespace lomarek
