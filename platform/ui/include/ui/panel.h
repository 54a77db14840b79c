#pragma once
// Panels, bevels and paint boxes: plain containers and drawing surfaces.
#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

#include "ui/image.h"

// A panel filled with one colour; it may hold other controls.
class TPanel : public QWidget {
public:
  explicit TPanel(QWidget* parent = nullptr);
  void SetColor(const QColor& color);
  QColor Color() const { return color_; }
  void SetHint(const QString& hint) { setToolTip(hint); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor color_ = Qt::black;
};

// A frame drawn around an area, holding nothing.
class TBevel : public QWidget {
public:
  explicit TBevel(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
};

// A surface that its owner paints. The owner draws into Canvas() at any time — inside OnPaint or
// not — and the surface shows it.
class TPaintBox : public QWidget {
public:
  explicit TPaintBox(QWidget* parent = nullptr);
  // The drawing surface, the size of the control. Using it schedules a repaint.
  QImage& Canvas();
  std::function<void(QObject* sender)> OnPaint;
  TMouseEvent OnMouseDown;  // any button; x and y in the control's pixels

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  QImage canvas_;
  bool painting_ = false;
};
