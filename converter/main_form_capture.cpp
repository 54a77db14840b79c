// The capture: the frame the preview shows, at the output size, with the resample style and the
// effect chosen in the window, written to a picture file in the format its extension names.
#include <QFileInfo>

#include <cmath>

#include "engine/conversion_names.h"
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
  // The frame the preview shows, at the video's own size. The probe's decoded flag cannot say
  // whether there is one: a decode at the video's end delivers nothing while the frame before stays
  // on screen, and a conversion decodes on past the frame shown. Only a video that has shown no
  // frame has nothing to save: the capture ends after its message rather than writing an empty
  // picture.
  if (!Probe || Shown.Picture.Empty()) {
    ui::ShowMessage(
        QStringLiteral("***ReadFrame failed: ") + QString::fromStdString(Probe ? Probe->LastError : std::string()), this);
    return;
  }
  // Through the picture holder into the work image as a 24-bit picture; the holder is emptied
  // again.
  Image5->Picture().SetBitmap(BitmapToImage(Shown.Picture));
  TImageEnView& work = save_image;
  ImageToBitmap(Image5->Picture().Image(), work.IOBitmap());
  Image5->Picture().Clear();

  // Always resampled to the output size, also at the frame's own size; a style outside the list
  // takes the nearest pixel.
  GetViewProc(work).ResampleImage(pic_width->Value(), pic_height->Value(),
                                  ResampleFilterOfStyle(ComboBox1->ItemIndex()).value_or(rfNone));
  ui::PumpOnce();
  ApplyOutputEffect(work, ChosenEffect());

  // The file, chosen in the save dialog; cancelling it writes nothing.
  if (!SaveDialog1.Execute()) {
    ui::PumpOnce();
    return;
  }
  ui::PumpOnce();
  const QString name = SaveDialog1.FileName;

  // An existing file is overwritten only on OK, asked as the run asks: the name cut to whole
  // characters, with the whole name as the hint. A folder at the name, or a link that leads to
  // one, is not replaced by any answer: nothing is asked, and the write below fails with its reason.
  const QFileInfo existing(name);
  if (!name.isEmpty() && existing.exists() && !existing.isDir() && Session.Windows.sure_Form) {
    bool longName = false;
    const std::string filePart = existing.fileName().toStdString();
    const std::string question = OverwriteQuestion(filePart, longName);
    const TAnswer answer =
        AskMessageDialog(*Session.Windows.sure_Form, *this, TMessageMode::OkCancel, QString::fromStdString(question),
                         longName ? QString::fromStdString(filePart) : QString());
    ui::PumpOnce();
    if (!AnswersOK(answer)) return;
  }

  // The writer that the extension names; one that names none is refused with its message, and
  // a failed write leaves an existing file as it was (the writers write beside and rename). The
  // failure leaves the handler: the forms turn what reaches them into the program's messages, here
  // the application's error box with the failure's own text.
  if (!name.isEmpty()) GetViewIO(work).SaveByExtension(name.toStdString());
  ui::PumpOnce();
}
