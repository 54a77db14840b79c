// The plan of a conversion run: the dialog's format, folder and option panels, and the main
// window's choices (its video, output size, resample style, effect, rate and layout), read once at
// Run.
#include "field_numbers.h"
#include "main_form.h"
#include "run_choices.h"
#include "run_form.h"
#include "session_state.h"
#include "imaging/io_params.h"
#include "os/typed_folder.h"

namespace {

// The last of the checked buttons wins, as when each one set the value in turn.
template <class T>
std::optional<T> Chosen(std::initializer_list<std::pair<const TRadioButton*, T>> buttons) {
  std::optional<T> chosen;
  for (const auto& [button, value] : buttons)
    if (button->Checked()) chosen = value;
  return chosen;
}

std::optional<int> TiffCompressionOf(const QString& text) {
  // The list is editable: text that names no item leaves the compression as it was.
  if (text == QLatin1String("UNCOMPRESSED")) return ioTIFF_UNCOMPRESSED;
  if (text == QLatin1String("LZW")) return ioTIFF_LZW;
  if (text == QLatin1String("JPEG")) return ioTIFF_JPEG;
  if (text == QLatin1String("ZIP")) return ioTIFF_ZIP;
  return std::nullopt;
}

}  // namespace

TConversionPlan TRUN_FORM::ReadPlan() const { return ReadPlan(Session.Windows.Form1->RunChoices()); }

TConversionPlan TRUN_FORM::ReadPlan(const TRunChoices& choices) const {
  TConversionPlan plan;
  plan.Format = OutputFormatOf(ComboBox1->ItemIndex());
  plan.ToTypedFolder = RadioButton2->Checked();
  // No shell reads the field: "~" is the home folder here, and the folder is made absolute, so
  // that it does not depend on where the program was started from. The field and "Setup.ini" keep
  // the text as typed.
  plan.TypedText = Edit1->Text().toStdString();
  plan.TypedFolder = os::TypedFolderPath(plan.TypedText).string();
  plan.Folder = OutputFolderFor(choices.VideoPath, plan.ToTypedFolder, plan.TypedFolder);
  plan.Base = BaseNameOf(choices.VideoPath);

  plan.OutputWidth = choices.OutputWidth;
  plan.OutputHeight = choices.OutputHeight;
  plan.Filter = choices.Filter;
  plan.Effect = choices.Effect;
  plan.Rate = choices.Rate;
  plan.Wall = choices.Wall;

  // Without a quality checked the image keeps its defaults, which are those of "General".
  plan.GifQuality = RadioButton3->Checked()   ? TGifQuality::Best
                    : RadioButton4->Checked() ? TGifQuality::General
                    : RadioButton5->Checked() ? TGifQuality::Good
                                              : TGifQuality::General;
  plan.FrameDelay = FrameDelayFor(ani_delay->Text().toStdString());

  TStillOptions& still = plan.Still;
  still.JpegQuality = jpeg_quality->Value();
  if (bmp_bw->Checked() || bmp_bw1->Checked())
    still.Bmp = bmp_bw->Checked() ? TBmpOption::BlackWhite : TBmpOption::BlackWhiteDithered;
  else if (bmp_16->Checked())
    still.Bmp = TBmpOption::Colors16;
  else if (bmp_256->Checked())
    still.Bmp = TBmpOption::Colors256;
  else if (bmp_24->Checked())
    still.Bmp = TBmpOption::TrueColor;
  still.TgaDepth = Chosen<TStillDepth>(
      {{tga_bw, TStillDepth::Monochrome}, {tga_256, TStillDepth::Colors256}, {tga_24, TStillDepth::TrueColor}});
  still.TgaCompressed = tga_comession->Checked();
  still.TiffDepth = Chosen<TStillDepth>(
      {{TIF_BW, TStillDepth::Monochrome}, {TIF_256, TStillDepth::Colors256}, {TIF_24, TStillDepth::TrueColor}});
  still.TiffCompression = TiffCompressionOf(TIF_COMBOBOX1->Text());
  still.IconColours = Chosen<TIconColours>(
      {{ico_16, TIconColours::Colors16}, {ico_256, TIconColours::Colors256}, {ico_32, TIconColours::TrueColor}});
  still.IconSize = Chosen<int>({{ico_size_16, 16}, {ico_size_32, 32}, {ico_size_64, 64}});
  if (ico_tc->Checked()) {
    const QColor c = ico_c->BrushColor();
    still.IconTransparent = ColorToTriple(static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16)));
  }
  return plan;
}
