// The animated GIF of a run: the image's set-up for the chosen quality, the frames with their loop
// and delay extensions, the "Best" strip reduced to one shared palette, and the finishing.
#include <memory>

#include "conversion_run.h"
#include "gif/gif_cleanup.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "imaging/image_view.h"
#include "main_form.h"
#include "session_state.h"
#include "ui/cursors.h"
#include "ui/pump.h"

namespace {

template <class Extension>
void AttachExtension(TGIFSubImage* frame, std::unique_ptr<Extension> extension) {
  // The frame's list owns what it accepts.
  if (frame->FrameExtensions().AppendItem(extension.get()) >= 0) extension.release();
}

void AddLoop(TGIFSubImage* frame) {
  auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
  loop->LoopCount = 0;
  AttachExtension(frame, std::move(loop));
}

void AddDelay(TGIFSubImage* frame, int delay) {
  auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
  control->SetFrameDelay(static_cast<std::uint16_t>(delay));
  AttachExtension(frame, std::move(control));
}

}  // namespace

void TRUN_FORM::SetUpGif(Run& run, bool& cancelled) {
  TForm1& main = *Session.Windows.Form1;
  run.Gif = std::make_unique<TGIFImage>();
  run.Best = RadioButton3->Checked();
  run.General = RadioButton4->Checked();
  run.Good = RadioButton5->Checked();
  run.FrameDelay = FrameDelayFor(ani_delay->Text().toStdString());
  if (run.Best) {
    const double pixels = static_cast<double>(main.pic_width->Value()) * main.pic_height->Value() * Session.Video.OutputFrameCount;
    if (pixels > 4000000.0) {
      Ask(TMessageMode::OkCancel, QStringLiteral("The large size and best quality need more time\r to conversion.Are you sure to continue?"));
      ui::PumpOnce();
      if (Session.Message.AnswerCancel) {
        cancelled = true;
        return;
      }
    }
    if (!run.Wall) run.Strip = std::make_unique<TFrameStrip>(run.OutputWidth, run.OutputHeight);
    run.Gif->ReductionMode = ReduceQuantize;
  }
  if (run.General) run.Gif->CodecKind = CodecLZW;
  if (run.Good) {
    run.Gif->ReductionMode = ReduceWebSafe;
    run.Gif->DitherKind = DitherFloydSteinberg;
  }
}

void TRUN_FORM::GifFrameStep(Run& run) {
  TImageEnView& work = Session.Windows.Form1->save_image;
  if (run.Best && !run.Wall) {
    run.Strip->AppendFrame(work.IOBitmap());
    return;
  }
  const int index = run.Gif->AppendFrame(&work.IOBitmap());
  TGIFSubImage* frame = run.Gif->FrameList().FrameAt(index);
  if (index == 0) AddLoop(frame);
  AddDelay(frame, run.FrameDelay);
}

bool TRUN_FORM::GifHasFrames(const Run& run) {
  if (run.Strip) return run.Strip->FrameCount() > 0;
  return run.Gif && !run.Gif->IsEmptyImage();
}

void TRUN_FORM::FinishGif(Run& run) {
  if (run.Best && !run.Wall) {
    FinishStrip(run);
    return;
  }
  // All five options: 0x1F.
  run.Gif->CleanUpFrames(CleanupTrimEdges | CleanupMergeUnchanged | CleanupDropRedundant | CleanupSortColors |
                             CleanupReduceColors,
                         ReduceNone, DitherNearest, 8);
  run.Gif->MergeColorTables();
  run.Gif->WriteToFile(run.Name);
  run.Gif.reset();
}

void TRUN_FORM::FinishStrip(Run& run) {
  TImageEnView& work = Session.Windows.Form1->save_image;
  const int count = run.Strip->FrameCount();
  Gauge1->SetMinValue(0);
  Gauge1->SetMaxValue(count - 1);
  Gauge1->SetValue(0);
  ui::PumpOnce();
  ui::SetCursor(this, ui::TCursor::crHourGlass);

  // One palette for every frame: the strip goes through the image pack's BMP writer at 8 bits and
  // is read back frame by frame.
  TImageEnIO& io = GetViewIO(work);
  io.Params.BitsPerSample = 8;
  io.Params.SamplesPerPixel = 1;
  TMemoryStream stream;
  io.SaveBmpStream(*run.Strip, stream);
  const int width = run.Strip->Width(), height = run.Strip->FrameHeight();
  run.Strip.reset();  // the 24-bit frames are no longer needed
  stream.SetPosition(0);
  TBmpStripReader reader(stream);

  TBitmap& picture = work.IOBitmap();
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(width, height);
  for (int k = 0; k < count; ++k) {
    reader.ReadBand(static_cast<std::int64_t>(height) * k, picture);
    Gauge1->SetValue(k);
    ui::PumpFor(10);
    const int index = run.Gif->AppendFrame(&picture);
    TGIFSubImage* frame = run.Gif->FrameList().FrameAt(index);
    if (index == 0) AddLoop(frame);
    ui::PumpFor(50);
    AddDelay(frame, run.FrameDelay);
  }
  // 0x17: every option but the colour sort, so each frame keeps its table of shared colours.
  run.Gif->CleanUpFrames(CleanupTrimEdges | CleanupMergeUnchanged | CleanupDropRedundant | CleanupReduceColors,
                         ReduceNone, DitherNearest, 8);
  run.Gif->WriteToFile(run.Name);
  run.Gif.reset();
  ui::SetCursor(this, ui::TCursor::crDefault);
}
