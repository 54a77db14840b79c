/*
 * A label that shows its caption as plain text, with CR LF and lone CR turned into line breaks.
 * When a wrap width is set, long lines are broken by hand to that width in the label's font. The
 * caption and hint are kept apart from what is shown, so a change of wrap width, font or hint
 * visibility redoes the shown text from them.
 */
#include "ui/label.h"

#include <QEvent>
#include <QTextLayout>

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  // Captions carry file names and other outside text: never let them be read as markup.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setAttribute(Qt::WA_TranslucentBackground);
}

QString TLabel::DisplayText(const QString& caption) {
  QString text = caption;
  // CR LF goes first; replacing lone CRs first would turn "a\r\nb" into two breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString TLabel::DisplayText(const QString& caption, const QFont& font, int width) {
  const QStringList lines = DisplayText(caption).split(QLatin1Char('\n'));
  // A width of zero or less means no wrapping, only the line breaks.
  if (width <= 0) return lines.join(QLatin1Char('\n'));
  const QFontMetrics metrics(font);
  QStringList shown;
  for (const QString& line : lines) {
    if (metrics.horizontalAdvance(line) <= width) {
      shown.push_back(line);
      continue;
    }
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Each line takes what fits in width, broken at a word where it can and inside a word too long
    // to fit alone.
    for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine()) {
      part.setLineWidth(width);
      // The blanks where a line breaks end the line above; they show nothing.
      QString piece = line.mid(part.textStart(), part.textLength());
      while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
      shown.push_back(piece);
    }
    layout.endLayout();
  }
  return shown.join(QLatin1Char('\n'));
}

void TLabel::SetCaption(const QString& caption) {
  caption_ = caption;
  ApplyText();
}

void TLabel::SetWrapWidth(int width) {
  wrapWidth_ = width;
  ApplyText();
}

void TLabel::ApplyText() {
  setText(DisplayText(caption_, font(), wrapWidth_));
  // With AutoSize on, every text change resizes the label to fit.
  if (autoSize_) resize(sizeHint());
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // The breaks depend on the font.
  if (wrapWidth_ > 0 && event->type() == QEvent::FontChange) ApplyText();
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

// The tooltip is empty while ShowHint is off; hint_ is kept for when it comes back on.
void TLabel::ApplyHint() { setToolTip(showHint_ ? hint_ : QString()); }
