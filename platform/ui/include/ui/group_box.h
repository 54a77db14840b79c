#pragma once
// A captioned frame that holds controls, and a shape: a plain rectangle filled with one colour.
#include <QColor>
#include <QGroupBox>
#include <QWidget>

#include "ui/image.h"

class TGroupBox : public QGroupBox {
public:
  explicit TGroupBox(QWidget* parent = nullptr);
  void SetCaption(const QString& caption) { setTitle(caption); }
};

class TShape : public QWidget {
public:
  explicit TShape(QWidget* parent = nullptr);
  void SetBrushColor(const QColor& color);
  QColor BrushColor() const { return brush_; }
  TMouseEvent OnMouseDown;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  QColor brush_ = Qt::white;
};
