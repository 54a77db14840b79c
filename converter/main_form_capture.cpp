// The capture: the frame last decoded, at the output size, with the resample style and the effect
// chosen in the window, written to a picture file in the format its extension names.
#include <QFileInfo>

#include <cmath>

#include "gdi/bitmap.h"
#include "imaging/frame_effects.h"
#include "imaging/image_view.h"
#include "effect_panel.h"
#include "main_form.h"
#include "message_dialog.h"
#include "message_form.h"
#include "resample_style.h"
#include "session_state.h"
#include "ui/bitmap_bridge.h"
#include "ui/dialogs.h"
#include "ui/pump.h"
#include "video/av_probe.h"

namespace {

constexpr int kShownNameLength = 40;

}  // namespace

void TForm1::SetUpEffectPanelAndCapture() {
  QorButton1->OnClick = [this](QObject* s) { QorButton1Click(s); };
  CAP_BUTTON->OnClick = [this](QObject* s) { CAP_BUTTONClick(s); };
  OnMove = [this] {
    if (Session.Windows.Form3) Session.Windows.Form3->MainMoved();
  };
  SaveDialog1.Filter = QStringLiteral(
      "JPEG Bitmap (JPG)|*.jpg|"
      "CompuServe Bitmap (GIF)|*.gif|"
      "TIFF Bitmap (TIF)|*.tif|"
      "PaintBrush (PCX)|*.pcx|"
      "Portable Network Graphics (PNG)|*.png|"
      "Windows Bitmap (BMP)|*.bmp|"
      "OS/2 Bitmap (BMP)|*.bmp|"
      "Targa Bitmap (TGA)|*.tga|"
      "Portable PixMap (PXM)|*.pxm|"
      "Portable PixMap (PPM)|*.ppm|"
      "Portable GreyMap (PGM)|*.pgm|"
      "Portable Bitmap (PBM)|*.pbm|"
      "JPEG2000 (JP2)|*.jp2|"
      "JPEG2000 Code Stream (J2K)|*.j2k|"
      "Multipage PCX (DCX)|*.dcx");
  SaveDialog1.FilterIndex = 3;
}

void TForm1::CAP_BUTTONClick(QObject*) {
  // 1. The frame last decoded. Without one there is nothing to save: the capture ends after its
  // message rather than writing an empty picture.
  if (!Probe || !Probe->FrameDecoded) {
    ui::ShowMessage(QStringLiteral("***ReadFrame failed: ") +
                    QString::fromStdString(Probe ? Probe->LastError : std::string()));
    return;
  }
  Image5->Picture().SetBitmap(BitmapToImage(Probe->LastDecodedFrame()));
  // 2.–3. As a 24-bit picture into the work image; the holder is emptied again.
  TImageEnView& work = save_image;
  ImageToBitmap(Image5->Picture().Image(), work.IOBitmap());
  Image5->Picture().Clear();

  // 4. Always resampled, also at the frame's own size; a style outside the list takes the nearest
  // pixel.
  GetViewProc(work).ResampleImage(pic_width->Value(), pic_height->Value(),
                                  ResampleFilterOfStyle(ComboBox1->ItemIndex()).value_or(rfNone));
  ui::PumpOnce();
  // 6. The effect named in the window.
  ApplyOutputEffect(work, ChosenEffect());

  // 7.–8. Where to.
  if (!SaveDialog1.Execute()) {
    ui::PumpOnce();
    return;
  }
  ui::PumpOnce();
  const QString name = SaveDialog1.FileName;

  // 9. An existing file is overwritten only on OK. A folder at the name, or a link that leads to
  // one, is not replaced by any answer: nothing is asked, and the write below fails with its reason.
  const QFileInfo existing(name);
  if (!name.isEmpty() && existing.exists() && !existing.isDir() && Session.Windows.sure_Form) {
    Tsure_Form& dialog = *Session.Windows.sure_Form;
    QString shown = QFileInfo(name).fileName();
    if (shown.size() > kShownNameLength) {
      dialog.Label1->SetHint(shown);
      dialog.Label1->SetShowHint(true);
      shown = shown.left(kShownNameLength) + QStringLiteral("...");
    }
    const TAnswer answer = AskMessageDialog(dialog, *this, TMessageMode::OkCancel,
                                            shown + QLatin1Char('\r') + QStringLiteral("already exist,overwrite currently file?"));
    dialog.Label1->SetShowHint(false);
    ui::PumpOnce();
    if (!AnswersOK(answer)) return;
  }

  // 10. The writer that the extension names; one that names none is refused with its message, and
  // a failed write leaves an existing file as it was (the writers write beside and rename). The
  // failure leaves the handler: the forms turn what reaches them into the program's messages, here
  // the application's error box with the failure's own text.
  if (!name.isEmpty()) GetViewIO(work).SaveByExtension(name.toStdString());
  ui::PumpOnce();
}
