#pragma once
// A text label. Its caption is kept exactly as set (code compares it), shown as plain text with a
// carriage return, with or without a line feed, starting a new line; an auto-sized label takes
// the size of its text.
#include <QLabel>

class TLabel : public QLabel {
public:
  explicit TLabel(QWidget* parent = nullptr);

  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }
  void SetAutoSize(bool autoSize);
  void SetTransparent(bool transparent);
  void SetHint(const QString& hint);
  void SetShowHint(bool show);
  bool ShowHint() const { return showHint_; }

  // The caption as the label lays it out: carriage returns become line breaks.
  static QString DisplayText(const QString& caption);

private:
  void ApplyHint();

  QString caption_;
  QString hint_;
  bool autoSize_ = true;
  bool showHint_ = false;
};
