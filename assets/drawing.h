#pragma once
// Drawing helpers shared by the pictures: button cells in their four states, glyphs, panels.
#include <QImage>
#include <QPainter>
#include <QRect>

#include <functional>

namespace art {

enum class CellState { Normal, Hover, Pressed, Disabled };
inline constexpr CellState kCellOrder[4] = {CellState::Normal, CellState::Hover, CellState::Pressed,
                                            CellState::Disabled};

enum class ButtonKind {
  Standard,  // raised slate button, teal when hovered
  Accent,    // the teal call-to-action button
  Close,     // turns red when hovered
  Flat,      // a link-like button that only shows a frame when hovered
};

// Draws the content (glyph, caption) of one cell in the given foreground colour.
using CellContent = std::function<void(QPainter& p, const QRectF& area, const QColor& fg, CellState s)>;

// A sheet of four cells of cellWidth × cellHeight side by side, on the backdrop colour.
QImage SpriteSheet(int cellWidth, int cellHeight, const QColor& backdrop, ButtonKind kind, const CellContent& content);
// One cell of a button into rect of an existing picture.
void DrawButtonCell(QPainter& p, const QRect& rect, const QColor& backdrop, ButtonKind kind, CellState state,
                    const CellContent& content);

// A caption centred in the area.
CellContent Caption(const QString& text, int pixels, bool bold = false);
// A glyph drawn by fn, centred in the area in a square of side size.
CellContent Glyph(std::function<void(QPainter& p, const QRectF& box, const QColor& fg)> fn, double size);
// A glyph followed by a caption.
CellContent GlyphAndCaption(std::function<void(QPainter& p, const QRectF& box, const QColor& fg)> fn, double size,
                            const QString& text, int pixels, bool bold = false);

// A flat rounded panel with a one-pixel line.
void Panel(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& line, double radius = 5);

// Glyphs, each filling the box.
void PlayGlyph(QPainter& p, const QRectF& box, const QColor& fg);
void PauseGlyph(QPainter& p, const QRectF& box, const QColor& fg);
void StopGlyph(QPainter& p, const QRectF& box, const QColor& fg);
void PrevGlyph(QPainter& p, const QRectF& box, const QColor& fg);
void NextGlyph(QPainter& p, const QRectF& box, const QColor& fg);
void CameraGlyph(QPainter& p, const QRectF& box, const QColor& fg);
void FolderGlyph(QPainter& p, const QRectF& box, const QColor& fg);
void FilmGlyph(QPainter& p, const QRectF& box, const QColor& fg);
void CrossGlyph(QPainter& p, const QRectF& box, const QColor& fg);
void MinimiseGlyph(QPainter& p, const QRectF& box, const QColor& fg);
void SparkleGlyph(QPainter& p, const QRectF& box, const QColor& fg);

}  // namespace art
