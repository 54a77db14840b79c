#pragma once
// Placing a form's components as the forms were drawn: a named control at its place and size.
#include <QString>
#include <QWidget>

namespace ui {

// A new T owned by parent, named name, at (left, top) with the given size.
template <class T>
T* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
  T* c = new T(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(left, top, width, height);
  return c;
}

}  // namespace ui
