// The main window's video session: open, play, pause, stop, the frame steps and seeking.
#include <cstdint>

#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "gdi/types.h"
#include "frame_grid.h"
#include "imaging/frame_effects.h"
#include "main_form.h"
#include "message_dialog.h"
#include "session_state.h"
#include "time_text.h"
#include "ui/application.h"
#include "ui/bitmap_bridge.h"
#include "ui/cursors.h"
#include "ui/dialogs.h"
#include "ui/pump.h"
#include "video/av_probe.h"

#include <stdexcept>

namespace {

constexpr int kFirstVideoStream = -1;
const QString kFormatMessage = QStringLiteral("       Can not be recognize the video format!");

// The message dialog exists from the program's start on; a window made without one (a test's) skips it.
void AskFormatMessage(TConverterSession& session, const TForm& caller) {
  if (session.Windows.sure_Form) AskMessageDialog(*session.Windows.sure_Form, caller, TMessageMode::OkOnly, kFormatMessage);
}

}  // namespace

void TForm1::BindVideoHandlers() {
  OPEN_BUTTON->OnClick = [this](QObject* s) { OPEN_BUTTONClick(s); };
  PLAY_BUTTON->OnClick = [this](QObject* s) { PLAY_BUTTONClick(s); };
  PAUSE_BUTTON->OnClick = [this](QObject* s) { PAUSE_BUTTONClick(s); };
  STOP_BUTTON->OnClick = [this](QObject* s) { STOP_BUTTONClick(s); };
  PREV_BUTTON->OnClick = [this](QObject* s) { PREV_BUTTONClick(s); };
  NEXT_BUTTON->OnClick = [this](QObject* s) { NEXT_BUTTONClick(s); };
  Timer1.SetOnTimer([this] { Timer1Timer(); });
}

void TForm1::WaitPumping(std::int32_t milliseconds) { ui::PumpFor(milliseconds); }

void TForm1::ShowNextFrame() {
  if (!Probe || !FrameBitmap || !DisplayBitmap) return;
  Probe->DecodeNextFrame(kFirstVideoStream);
  if (!Probe->FrameDecoded) return;
  Session.Video.PlayPos += Session.Video.FrameDuration;
  Shown.Picture.Assign(&Probe->LastDecodedFrame());
  Shown.Pts = Probe->CurrentFramePts;
  PaintPreview();
}

bool TForm1::SeekVideoTo(std::int64_t target) {
  if (!Probe) return false;
  TConverterSession& s = Session;
  Probe->ChangeSeekFlags(TAVProbe::SeekAny, false);
  Probe->ChangeSeekFlags(TAVProbe::SeekBackward, true);
  Probe->SeekToTime(kFirstVideoStream, target);  // a failed seek decodes on from where the probe stands
  s.Video.PlayPos = target;
  std::int64_t pts = 0;
  for (int attempt = 0; attempt < 10; ++attempt) {
    Probe->DecodeNextFrame(kFirstVideoStream);
    if (!Probe->FrameDecoded) continue;
    s.Video.PlayPos += s.Video.FrameDuration;
    pts = Probe->CurrentFramePts;
    // A first frame stamped 0 is the video's real first frame, not a missing stamp: a target after
    // it is caught up to like any other, or every seek into the first key-frame interval would
    // show the video's second frame (and a conversion would start there).
    if (pts > 0 || pts < target) break;
    ShowNextFrame();
    return true;
  }
  // The catch-up pumps messages between frames, so that Escape (and a closing window) is noticed.
  // The main window's enabled state is left as it was: a modal dialog above it keeps it blocked.
  while (pts < target) {
    Probe->DecodeNextFrame(kFirstVideoStream);
    s.Video.PlayPos += s.Video.FrameDuration;
    if (!Probe->FrameDecoded) break;
    pts = Probe->CurrentFramePts;
    WaitPumping(1);
    if (s.Flags.EscapeHeld || !Probe) return false;
  }
  ShowNextFrame();
  s.Video.PlayPos += s.Video.FrameDuration;
  return true;
}

void TForm1::SetTimeFields(bool startGroup, std::int64_t time) {
  const QString t = FieldTimeText(time);
  Session.Flags.UpdatingEdits = true;
  (startGroup ? SH_EDIT : EH_EDIT)->SetText(t.mid(0, 2));
  (startGroup ? SM_EDIT : EM_EDIT)->SetText(t.mid(3, 2));
  (startGroup ? SS_EDIT : ES_EDIT)->SetText(t.mid(6, 2));
  Session.Flags.UpdatingEdits = false;
}

void TForm1::ShowNoVideo() {
  for (TQorButton* b : {PLAY_BUTTON, PAUSE_BUTTON, STOP_BUTTON, PREV_BUTTON, NEXT_BUTTON, CAP_BUTTON})
    b->setEnabled(false);
  for (TLabel* l : {duration_info, frame_info, size_info, aspect_info, fps_info, work_info}) l->SetCaption(QString());
  // The probe holds no usable file any more: the timeline goes back to doing nothing.
  Session.Video.PositionState.FrameCount = 0;
  PaintBox1Paint(PaintBox1);
}

void TForm1::OPEN_BUTTONClick(QObject*) {
  TConverterSession& s = Session;
  auto restore = [this] {
    ui::SetCursor(this, ui::TCursor::crDefault);
    ui::SetCursor(display, ui::TCursor::crHandPoint);
    OPEN_BUTTON->setEnabled(true);
  };
  ui::SetCursor(this, ui::TCursor::crHourGlass);
  ui::SetCursor(display, ui::TCursor::crHourGlass);
  OPEN_BUTTON->setEnabled(false);
  ui::PumpOnce();

  if (!OpenDialog1.Execute()) {
    ui::PumpOnce();
    restore();
    return;
  }
  const QString fileName = OpenDialog1.FileName;
  path->SetText(fileName);
  ui::PumpOnce();

  // Without a known program folder there is no LibAV folder of ours: code is never loaded from a
  // folder that only stands in for it.
  if (!Probe->MediaLibrariesLoaded() &&
      (s.AppFolder.empty() || !Probe->LoadMediaLibraries(std::filesystem::path(s.AppFolder) / "LibAV"))) {
    ui::ShowMessage(QStringLiteral("Launch error, please reinstall."), this);
    path->SetText(QString());
    restore();
    return;
  }

  ui::PumpOnce();
  const bool hadVideo = s.Video.PositionState.FrameCount != 0;
  const bool opened = Probe->OpenMediaFile(std::filesystem::path(fileName.toStdString()));
  // Whatever the outcome, the probe has closed the video before: none of its frames is shown any
  // more for the capture and the steps to take.
  Shown.Picture.SetSize(0, 0);
  Shown.Pts = -1;
  if (!opened) {
    AskFormatMessage(s, *this);
    path->SetText(QString());
    // The probe closed the video that was open before; the window must not go on offering it.
    if (hadVideo) ShowNoVideo();
    restore();
    return;
  }

  bool accepted = false;
  try {
    ComboBox2->SetItemIndex(0);
    s.Video.PositionState.CurrentPos = 0;
    s.Video.RangeStart = 0;
    s.Video.RangeEnd = Probe->QueryFileInfo().Duration;
    const TVideoStreamInfo video = Probe->QueryVideoInfo();
    // A file without a picture (audio only) has nothing to show or convert.
    if (video.Width <= 0 || video.Height <= 0) throw std::runtime_error("no video stream");
    s.Video.VideoWidth = video.Width;
    s.Video.VideoHeight = video.Height;
    s.Video.OutputAspect = static_cast<double>(s.Video.VideoWidth) / s.Video.VideoHeight;
    pic_width->SetValue(s.Video.VideoWidth);
    pic_height->SetValue(s.Video.VideoHeight);
    CheckBox5Click(CheckBox5);

    s.Video.VideoDuration = s.Video.RangeEnd;
    if (video.FrameRateDen == 0) throw std::runtime_error("no frame rate");
    s.Video.PositionState.FrameRate = static_cast<std::int32_t>(video.FrameRateNum / video.FrameRateDen);
    if (s.Video.PositionState.FrameRate == 0) s.Video.PositionState.FrameRate = 1;
    s.Video.PositionState.FrameCount = s.Video.PositionState.FrameRate * (s.Video.VideoDuration / 1000000);
    if (s.Video.PositionState.FrameCount <= 0) throw std::runtime_error("shorter than a second");
    s.Video.FrameDuration = s.Video.VideoDuration / s.Video.PositionState.FrameCount;
    s.Video.PlayPos = 0;

    ShowNextFrame();

    duration_info->SetCaption(LengthTimeText(s.Video.VideoDuration));
    frame_info->SetCaption(QString::number(s.Video.PositionState.FrameCount));
    size_info->SetCaption(QStringLiteral("%1 x %2").arg(s.Video.VideoWidth).arg(s.Video.VideoHeight));
    aspect_info->SetCaption(RatioText(static_cast<double>(s.Video.VideoWidth) / s.Video.VideoHeight) + QStringLiteral(" : 1"));
    fps_info->SetCaption(QString::number(s.Video.PositionState.FrameRate) + QStringLiteral(" FPS"));
    RefreshSelectionTotals();
    s.Flags.UpdatingEdits = true;
    for (TEdit* e : {SH_EDIT, SM_EDIT, SS_EDIT}) e->SetText(QStringLiteral("00"));
    s.Flags.UpdatingEdits = false;
    SetTimeFields(false, s.Video.VideoDuration);
    work_image->show();
    s.Video.PositionState.CurrentFrame = 0;
    PaintBox1Paint(PaintBox1);
    for (TQorButton* b : {PLAY_BUTTON, PAUSE_BUTTON, STOP_BUTTON, PREV_BUTTON, NEXT_BUTTON, CAP_BUTTON})
      b->setEnabled(true);
    Panel1->move(274, Panel1->y());
    Panel2->move(481, Panel2->y());
    PlaceSelectionBar();
    accepted = true;
  } catch (const std::exception&) {
    accepted = false;
  }
  if (!accepted) {
    s.Flags.UpdatingEdits = false;
    AskFormatMessage(s, *this);
    path->SetText(QString());
    ShowNoVideo();
  }
  ui::PumpOnce();
  restore();
}

void TForm1::PLAY_BUTTONClick(QObject*) {
  TConverterSession& s = Session;
  Timer1.SetEnabled(true);
  s.Flags.Stopped = false;
  // The video was read to its end (by playback, a conversion or a seek): the probe has no frame to
  // follow the one shown, and playing starts again from the selection's start.
  if (Probe && !Probe->FrameDecoded && !Shown.Picture.Empty() && !SeekVideoTo(s.Video.RangeStart))
    s.Flags.Stopped = true;
  while (!s.Flags.Stopped && Probe) {
    if (Probe->CurrentFramePts == 0 && s.Video.PlayPos >= s.Video.RangeEnd) break;
    if (Probe->CurrentFramePts >= s.Video.RangeEnd) break;
    ShowNextFrame();
    WaitPumping(30);
    if (!Probe || !Probe->FrameDecoded) break;
  }
  Timer1.SetEnabled(false);
  s.Flags.Stopped = true;
}

void TForm1::PAUSE_BUTTONClick(QObject*) {
  Session.Flags.Stopped = true;
  Timer1.SetEnabled(false);
}

void TForm1::STOP_BUTTONClick(QObject*) {
  TConverterSession& s = Session;
  s.Flags.Stopped = true;
  Timer1.SetEnabled(false);
  s.Video.PositionState.CurrentPos = s.Video.RangeStart;
  SeekVideoTo(s.Video.RangeStart);
  s.Video.PositionState.CurrentFrame = FrameOfTime(s.Video.RangeStart, s.Video.PositionState.FrameRate);
  SetTimeFields(true, s.Video.RangeStart);
  PaintBox1Paint(PaintBox1);
}

void TForm1::PREV_BUTTONClick(QObject*) {
  TConverterSession& s = Session;
  // Back from the frame on screen, whatever the probe read after it.
  std::int64_t p = Shown.Pts;
  if (p == 0) p = s.Video.PlayPos;
  p -= 800000;  // 0.8 s back, not one frame
  if (p < 0) return;
  if (!SeekVideoTo(p)) return;
  SetTimeFields(true, p);
  SetTimeFields(false, s.Video.RangeEnd);
  s.Video.PositionState.CurrentFrame = FrameOfTime(p, s.Video.PositionState.FrameRate);
  PaintBox1Paint(PaintBox1);
}

void TForm1::NEXT_BUTTONClick(QObject*) {
  TConverterSession& s = Session;
  ShowNextFrame();
  std::int64_t p = Probe->CurrentFramePts;
  if (p == 0) p = s.Video.PlayPos;
  if (p <= 0) return;
  SetTimeFields(true, p);
  SetTimeFields(false, s.Video.RangeEnd);
  s.Video.PositionState.CurrentFrame = FrameOfTime(p, s.Video.PositionState.FrameRate);
  PaintBox1Paint(PaintBox1);
}

void TForm1::Timer1Timer() {
  TConverterSession& s = Session;
  if (!Probe) return;
  std::int64_t p = Probe->CurrentFramePts;
  if (p <= 0) p = s.Video.PlayPos;
  if (p <= 0) return;
  SetTimeFields(true, p);
  SetTimeFields(false, s.Video.RangeEnd);
  s.Video.PositionState.CurrentFrame = FrameOfTime(p, s.Video.PositionState.FrameRate);
  PaintBox1Paint(PaintBox1);
}
