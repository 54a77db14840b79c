#pragma once
// TQorButton: a button drawn from a four-cell sprite (normal, hover, pressed, disabled, side by
// side). It switches between its normal and hover cells at once or, with Ani on, cross-fades
// between them in steps of 10 every 10 ms. Every state change draws its picture at once instead
// of waiting for a repaint; a repaint itself always shows the normal cell, or the disabled one.
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>

#include "ui/cross_fade.h"
#include "ui/image.h"
#include "ui/picture.h"
#include "ui/timer.h"

class TQorButton : public QWidget {
public:
  explicit TQorButton(QWidget* owner = nullptr);
  ~TQorButton() override;

  // Assigning a picture copies it; a non-empty one makes the button one cell in size and turns
  // the fade on. An empty one changes neither.
  void SetPicture(const TPicture& picture);
  void SetPicture(const QImage& bitmap) { SetPicture(TPicture::FromBitmap(bitmap)); }
  // Puts a stored picture in place as loading a form does: no change of size or fade.
  void LoadPicture(const TPicture& picture);
  const TPicture& Picture() const { return picture_; }

  void SetAni(bool ani) { ani_ = ani; }
  bool Ani() const { return ani_; }

  // The bitmap of the sprite, for callers that draw into it; an empty picture first becomes a
  // blank bitmap of the button's size. Fails with EInvalidOperation when the picture is not a
  // bitmap.
  QImage& PictureCanvas();

  void SetHint(const QString& hint) { hint_ = hint; ApplyHint(); }
  void SetShowHint(bool show) { showHint_ = show; ApplyHint(); }

  TNotify OnClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotify OnMouseEnter;
  TNotify OnMouseLeave;

  // One step of the fade; the fade timer calls it every 10 ms while a fade runs.
  void FadeTick();
  int FadeLevel() const { return fadeLevel_; }
  bool FadingIn() const { return fadingIn_; }
  bool FadingOut() const { return fadingOut_; }
  const TTimer& FadeTimer() const { return fadeTimer_; }

  // What the button drew last: the cell index 0 to 3, kBlendShown for a cross-fade step, or
  // kNothingShown before anything was drawn.
  static constexpr int kBlendShown = -1;
  static constexpr int kNothingShown = -2;
  int ShownCell() const { return shownCell_; }
  const QImage& ShownImage() const { return shown_; }

  int CellWidth() const { return picture_.Width() / 4; }
  int CellHeight() const { return picture_.Height(); }

  // The fade's table: entry (level, difference) = level × difference shifted right by 8 bits, for
  // levels 0..255 and differences −255..255. One table serves every button.
  static std::int32_t BlendTable(int level, int difference) { return TCrossFade::BlendTable(level, difference); }
  // Moves every byte of normal toward the matching byte of hover by level / 256 of their
  // difference (rounded toward minus infinity), over the size of hover. Both are 24-bit bitmaps;
  // the form layer's fade refuses any other format.
  static void BlendFrames(QImage& normal, const QImage& hover, int level) {
    TCrossFade::BlendFrames(normal, hover, level);
  }

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  QRect CellRect(int cell) const;
  void DrawCell(int cell);
  void DrawNow(const QImage& image, int cell);
  void StopFade();
  void ApplyHint();

  TPicture picture_;
  TCrossFade fade_;
  TTimer fadeTimer_;
  bool ani_ = false;
  int fadeLevel_ = 0;
  bool fadingIn_ = false;
  bool fadingOut_ = false;
  bool clickArmed_ = false;
  QString hint_;
  bool showHint_ = false;

  QImage shown_;
  int shownCell_ = kNothingShown;
  bool drawingNow_ = false;
};
