#pragma once
// TForm3, the effect panel: a narrow borderless window that slides out of the main window's right
// edge with the twelve effects as picture buttons. Choosing one names it in the main window (text
// and icon), slides the panel back and redraws the preview; the close button slides it back
// without a choice. While docked, moving either window moves the other along.
//
// Geometry: docked, the panel's Left is main.Left + main.Width − 2. During a slide its Left is
// main.Left + main.Width − k and its region runs from x = k to its width, so the visible part
// always starts at the main window's right edge.
#include <array>

#include "controls/qor_button.h"
#include "ui/form.h"
#include "ui/image.h"

struct TConverterSession;

class TForm3 : public TForm {
public:
  static constexpr int kSlideStep = 20;       // pixels per step
  static constexpr int kSlidePauseMs = 10;    // pause after each step
  static constexpr int kDockOverlap = 2;      // columns that lie over the main window's edge

  // session: the program's one session (its Form1 is the main window the panel docks to, its
  // PanelDocked joins their moves); it must outlive the window.
  explicit TForm3(TConverterSession& session);

  TConverterSession& Session;

  TImage* Image1;
  // The effect buttons in tag order: QorButton1, 2, 3, 5, 6, …, 13 (QorButton4 is the close button).
  std::array<TQorButton*, 12> EffectButtons{};
  TQorButton* QorButton4;

  void FormCreate();
  void FormShow();
  void FormClose();
  void Image1MouseDown(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  // The shared handler of the twelve effect buttons: the sender's tag tells the effect.
  void QorButton1Click(QObject* sender);
  void QorButton4Click(QObject* sender);

  // Slides out to the docked place, and back behind the main window's edge.
  void SlideOpen();
  void SlideShut();
  bool Sliding() const { return sliding_; }

  // The window has moved: while docked, the main window follows.
  void PanelMoved();
  // The main window has moved: while docked, the panel follows.
  void MainMoved();

  // The region of a slide step: the round rectangle from x = k to the panel's width. At k equal to
  // the width nothing shows.
  void SetSlideRegion(int k);

  // Each slide step, for tests: the k drawn and the panel's Left at that step.
  std::function<void(int k, int left)> OnSlideStep;

private:
  int TagOf(QObject* sender) const;
  void ShowRegion(const QRegion& region);

  bool sliding_ = false;
};
