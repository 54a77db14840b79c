// The main window's side of the effect panel: opening it, and the preview drawn anew once an
// effect has been chosen.
#include "effect_panel.h"
#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "imaging/frame_effects.h"
#include "main_form.h"
#include "session_state.h"
#include "ui/bitmap_bridge.h"
#include "video/av_probe.h"

void TForm1::QorButton1Click(QObject*) {
  if (!Session.Windows.Form3) return;
  // Disabled until the panel closes again, so a second panel cannot be opened over the first.
  QorButton1->setEnabled(false);
  Session.Windows.Form3->Show(this);
  Session.Windows.Form3->SlideOpen();
}

void TForm1::PaintPreview() {
  if (!Probe || !FrameBitmap || !DisplayBitmap) return;
  FrameBitmap->Assign(&Shown.Picture);
  if (FrameBitmap->Empty()) return;
  TCanvas canvas(DisplayBitmap.get());
  DrawFrameWithEffect(canvas, *FrameBitmap, ChosenEffect());
  display->Picture().SetBitmap(BitmapToImage(*DisplayBitmap));
  display->update();
}

TFrameEffect TForm1::ChosenEffect() const { return FrameEffectOfCaption(Label11->Caption()); }

void TForm1::ShowChosenEffect(TFrameEffect effect) {
  Label11->SetCaption(FrameEffectCaption(effect));
  effects_Image->Picture().SetBitmap(ImageList1.GetBitmap(static_cast<int>(effect)));
  effects_Image->update();
}
