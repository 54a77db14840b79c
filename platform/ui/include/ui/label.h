#pragma once
// A text label. Its caption is kept exactly as set (code compares it), shown as plain text with a
// carriage return, with or without a line feed, starting a new line; an auto-sized label takes
// the size of its text. With a wrap width, a line wider than that is broken between words, or
// inside a word too long for a line of its own, so that no text lies beyond the width.
#include <QLabel>

class TLabel : public QLabel {
public:
  explicit TLabel(QWidget* parent = nullptr);

  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }
  void SetAutoSize(bool autoSize);
  // 0: lines are never broken.
  void SetWrapWidth(int width);
  int WrapWidth() const { return wrapWidth_; }
  void SetTransparent(bool transparent);
  void SetHint(const QString& hint);
  void SetShowHint(bool show);
  bool ShowHint() const { return showHint_; }

  // The caption as the label lays it out: carriage returns become line breaks.
  static QString DisplayText(const QString& caption);
  // The same, with each line wider than `width` pixels in `font` broken as the label breaks it.
  static QString DisplayText(const QString& caption, const QFont& font, int width);

protected:
  void changeEvent(QEvent* event) override;

private:
  void ApplyHint();
  void ApplyText();

  QString caption_;
  QString hint_;
  int wrapWidth_ = 0;
  bool autoSize_ = true;
  bool showHint_ = false;
};
