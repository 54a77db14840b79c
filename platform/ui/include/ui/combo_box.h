#pragma once
// A drop-down list. Its change handler runs when the user picks an item; selecting an item from
// code does not run it.
#include <QComboBox>

#include <functional>

class TComboBox : public QComboBox {
public:
  explicit TComboBox(QWidget* parent = nullptr);

  void SetItems(const QStringList& items);
  void SetItemIndex(int index) { setCurrentIndex(index); }
  int ItemIndex() const { return currentIndex(); }
  QString Text() const { return currentText(); }

  std::function<void(QObject* sender)> OnChange;
};
