#include "ui/label.h"

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  // Captions carry file names and other outside text: never let them be read as markup.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setAttribute(Qt::WA_TranslucentBackground);
}

QString TLabel::DisplayText(const QString& caption) {
  QString text = caption;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void TLabel::SetCaption(const QString& caption) {
  caption_ = caption;
  setText(DisplayText(caption));
  if (autoSize_) resize(sizeHint());
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  if (autoSize_) resize(sizeHint());
}

void TLabel::SetTransparent(bool transparent) {
  setAutoFillBackground(!transparent);
}

void TLabel::SetHint(const QString& hint) {
  hint_ = hint;
  ApplyHint();
}

void TLabel::SetShowHint(bool show) {
  showHint_ = show;
  ApplyHint();
}

void TLabel::ApplyHint() { setToolTip(showHint_ ? hint_ : QString()); }
