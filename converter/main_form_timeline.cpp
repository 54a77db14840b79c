// The timeline: the track, its two markers dragged through the mouse hook, the Start and End
// buttons and the six time fields.
#include <QPainter>
#include <QRegularExpressionValidator>

#include <algorithm>

#include "frame_grid.h"
#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "gdi/types.h"
#include "main_form.h"
#include "session_state.h"
#include "time_text.h"
#include "ui/bitmap_bridge.h"
#include "ui/cursors.h"
#include "video/av_probe.h"

namespace {

// A text that is no decimal integer counts as 0.
int FieldNumber(const TEdit* field) {
  bool ok = false;
  const int v = field->Text().toInt(&ok);
  return ok ? v : 0;
}

// Where a marker stands for a frame: on the track, whatever frame the time gives (a video's last
// whole second can hold frames beyond the track's count).
int MarkerLeft(std::int64_t frame, std::int64_t frameCount) {
  return std::clamp(MarkerLeftOfFrame(frame, frameCount), kTrackLeft, kTrackRight);
}

}  // namespace

void TForm1::BindTimelineHandlers() {
  PaintBox1->OnPaint = [this](QObject* s) { PaintBox1Paint(s); };
  PaintBox1->OnMouseDown = [this](QObject* s, ui::TMouseButton b, ui::TShiftState sh, int x, int y) {
    PaintBox1MouseDown(s, b, sh, x, y);
  };
  SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
  SpeedButton2->OnClick = [this](QObject* s) { SpeedButton2Click(s); };
  SH_EDIT->OnChange = [this](QObject* s) { SH_EDITChange(s); };
  SM_EDIT->OnChange = [this](QObject* s) { SM_EDITChange(s); };
  SS_EDIT->OnChange = [this](QObject* s) { SS_EDITChange(s); };
  EH_EDIT->OnChange = [this](QObject* s) { EH_EDITChange(s); };
  EM_EDIT->OnChange = [this](QObject* s) { EM_EDITChange(s); };
  ES_EDIT->OnChange = [this](QObject* s) { ES_EDITChange(s); };
  // The fields hold two digits each; a sign or a letter would read as a time nobody meant.
  static const QRegularExpression twoDigits(QStringLiteral("[0-9]{0,2}"));
  for (TEdit* e : {SH_EDIT, SM_EDIT, SS_EDIT, EH_EDIT, EM_EDIT, ES_EDIT})
    e->setValidator(new QRegularExpressionValidator(twoDigits, e));
}

void TForm1::RefreshSelectionTotals() {
  TConverterSession& s = Session;
  work_info->SetCaption(LengthTimeText(s.Video.RangeEnd - s.Video.RangeStart));
  s.Video.SelectionSeconds = static_cast<double>(s.Video.RangeEnd) / 1000000.0 - static_cast<double>(s.Video.RangeStart) / 1000000.0;
  s.Video.OutputFrameCount = static_cast<std::int32_t>(RoundHalfEven(s.Video.SelectionSeconds * IPS->Value()));
  total_info->SetCaption(QStringLiteral("Total:") + QString::number(s.Video.OutputFrameCount) + QStringLiteral(" Frames."));
}

void TForm1::PlaceSelectionBar() {
  work_image->setGeometry(Panel1->x() + 11, work_image->y(), Panel2->x() - Panel1->x(), work_image->height());
}

void TForm1::PaintBox1Paint(QObject*) {
  const TConverterSession& s = Session;
  QImage& surface = PaintBox1->Canvas();
  if (s.Video.PositionState.FrameCount == 0) {
    // Nothing is painted: the window's background shows, also after a video was given up.
    surface.fill(Qt::transparent);
    return;
  }
  if (!s.TimelineBitmap) return;
  TBitmap& track = *s.TimelineBitmap;
  ImageToBitmap(Image1->Picture().Image(), track);
  TBitmap column;
  ImageToBitmap(Image2->Picture().Image(), column);
  const double step = TrackStep(s.Video.PositionState.FrameCount);
  const std::int64_t n = RoundHalfEven(static_cast<double>(s.Video.PositionState.CurrentFrame) * step);
  if (n >= 0 && !column.Empty()) {
    TCanvas canvas(&track);
    // A position past the video's end fills the track to its end, never beyond it.
    const std::int64_t last = std::min<std::int64_t>(kTrackFillStart + n, track.Width() - 1);
    for (std::int64_t x = kTrackFillStart; x <= last; ++x) canvas.Draw(static_cast<int>(x), 0, column);
  }
  QPainter painter(&surface);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(0, 0), BitmapToImage(track));
}

void TForm1::PaintBox1MouseDown(QObject*, ui::TMouseButton, ui::TShiftState, int X, int) {
  TConverterSession& s = Session;
  if (s.Video.PositionState.FrameCount == 0) return;
  const int x = X - kTrackFillStart;
  if (x < 0) return;
  s.Video.PositionState.CurrentFrame = FrameOfOffset(x, s.Video.PositionState.FrameCount);
  const std::int64_t t = TimeOfFrame(s.Video.PositionState.CurrentFrame, s.Video.PositionState.FrameRate);
  if (!SeekVideoTo(t)) return;
  PaintBox1Paint(PaintBox1);
  SetTimeFields(true, t);
}

void TForm1::TimelineMouseHook(const ui::TMouseHookStruct& m) {
  TConverterSession& s = Session;
  const bool onStart = m.hwnd == Panel1;
  const bool onEnd = m.hwnd == Panel2;
  if (m.message == ui::TMouseMessage::WM_LBUTTONDOWN && (onStart || onEnd)) {
    s.Drag.DragX = m.pt.x();
    s.Drag.Dragging = true;
    s.Drag.DragStartLeft = onStart ? Panel1->x() : Panel2->x();
  }
  // Every left release ends a drag, also one begun before a video was open.
  const bool dropping = m.message == ui::TMouseMessage::WM_LBUTTONUP && s.Drag.Dragging;
  if (dropping) s.Drag.Dragging = false;
  if (s.Video.PositionState.FrameCount == 0) return;

  s.Flags.UpdatingEdits = true;
  if (dropping && (onStart || onEnd) && PLAY_BUTTON->isEnabled()) {
    TPanel* marker = onStart ? Panel1 : Panel2;
    s.Video.PositionState.CurrentFrame = FrameOfOffset(marker->x() - kTrackLeft, s.Video.PositionState.FrameCount);
    std::int64_t t = TimeOfFrame(s.Video.PositionState.CurrentFrame, s.Video.PositionState.FrameRate);
    if (t >= s.Video.VideoDuration) t = s.Video.VideoDuration - 1;
    if (t <= 0) t = 1;
    // A drop obeys the rule of the buttons and fields: the start stays before the end.
    const bool accepted = onStart ? t < s.Video.RangeEnd : t > s.Video.RangeStart;
    if (!accepted) {
      marker->move(s.Drag.DragStartLeft, marker->y());
      PlaceSelectionBar();
    } else {
      if (onStart) {
        s.Video.PositionState.CurrentPos = t;
        s.Video.RangeStart = t;
      } else {
        s.Video.RangeEnd = t;
        s.Video.PositionState.CurrentPos = t;
      }
      ui::SetCursor(this, ui::TCursor::crHourGlass);
      SeekVideoTo(onStart ? s.Video.RangeStart : s.Video.RangeEnd);
      ui::SetCursor(this, ui::TCursor::crDefault);
      PaintBox1Paint(PaintBox1);
      SetTimeFields(onStart, t);
      RefreshSelectionTotals();
    }
  } else if (m.message == ui::TMouseMessage::WM_MOUSEMOVE && s.Drag.Dragging && (onStart || onEnd) &&
             PLAY_BUTTON->isEnabled()) {
    if (onStart) {
      int left = Panel1->x() + (m.pt.x() - s.Drag.DragX);
      if (left < kTrackLeft) left = kTrackLeft;
      if (left >= Panel2->x()) left = Panel2->x() - 1;
      Panel1->move(left, Panel1->y());
    } else {
      int left = Panel2->x() + (m.pt.x() - s.Drag.DragX);
      if (left > kTrackRight) left = kTrackRight;
      if (Panel1->x() >= left) left = Panel1->x() + 1;
      Panel2->move(left, Panel2->y());
    }
    // The marker follows the mouse's motion, not its place: a clamped marker waits for the next move.
    s.Drag.DragX = m.pt.x();
    PlaceSelectionBar();
  }
  s.Flags.UpdatingEdits = false;
}

void TForm1::SpeedButton1Click(QObject*) {
  TConverterSession& s = Session;
  if (s.Video.PositionState.FrameCount == 0) return;
  // The frame on screen marks the place, whatever the probe read after it (a run, or a decode at
  // the video's end).
  s.Video.PositionState.CurrentPos = Shown.Pts;
  if (s.Video.PositionState.CurrentPos == 0) s.Video.PositionState.CurrentPos = s.Video.PlayPos;
  if (!(s.Video.PositionState.CurrentPos >= 0 && s.Video.PositionState.CurrentPos < s.Video.RangeEnd)) return;
  s.Video.RangeStart = s.Video.PositionState.CurrentPos;
  s.Video.PositionState.CurrentFrame = FrameOfTime(s.Video.PositionState.CurrentPos, s.Video.PositionState.FrameRate);
  Panel1->move(MarkerLeft(s.Video.PositionState.CurrentFrame, s.Video.PositionState.FrameCount), Panel1->y());
  PlaceSelectionBar();
  RefreshSelectionTotals();
  PaintBox1Paint(PaintBox1);
}

void TForm1::SpeedButton2Click(QObject*) {
  TConverterSession& s = Session;
  if (s.Video.PositionState.FrameCount == 0) return;
  s.Video.PositionState.CurrentPos = Shown.Pts;
  if (s.Video.PositionState.CurrentPos == 0) s.Video.PositionState.CurrentPos = s.Video.PlayPos;
  if (!(s.Video.PositionState.CurrentPos > 0 && s.Video.PositionState.CurrentPos > s.Video.RangeStart)) return;
  s.Video.RangeEnd = s.Video.PositionState.CurrentPos;
  s.Video.PositionState.CurrentFrame = FrameOfTime(s.Video.PositionState.CurrentPos, s.Video.PositionState.FrameRate);
  Panel2->move(MarkerLeft(s.Video.PositionState.CurrentFrame, s.Video.PositionState.FrameCount), Panel2->y());
  PlaceSelectionBar();
  RefreshSelectionTotals();
  PaintBox1Paint(PaintBox1);
  SetTimeFields(false, s.Video.RangeEnd);
}

void TForm1::SH_EDITChange(QObject*) { TimeFieldChange(SH_EDIT, true); }
void TForm1::SM_EDITChange(QObject*) { TimeFieldChange(SM_EDIT, true); }
void TForm1::SS_EDITChange(QObject*) { TimeFieldChange(SS_EDIT, true); }
void TForm1::EH_EDITChange(QObject*) { TimeFieldChange(EH_EDIT, false); }
void TForm1::EM_EDITChange(QObject*) { TimeFieldChange(EM_EDIT, false); }
void TForm1::ES_EDITChange(QObject*) { TimeFieldChange(ES_EDIT, false); }

void TForm1::TimeFieldChange(TEdit* field, bool startGroup) {
  TConverterSession& s = Session;
  if (s.Video.PositionState.FrameCount == 0 || s.Flags.UpdatingEdits || field->Text().size() < 2) return;
  TEdit* const hours = startGroup ? SH_EDIT : EH_EDIT;
  TEdit* const minutes = startGroup ? SM_EDIT : EM_EDIT;
  TEdit* const seconds = startGroup ? SS_EDIT : ES_EDIT;
  auto timeOfFields = [&] {
    const std::int32_t sum = FieldNumber(hours) * 3600 + FieldNumber(minutes) * 60 + FieldNumber(seconds);
    return static_cast<std::int64_t>(sum) * 1000000;
  };
  std::int64_t t = timeOfFields();
  // The stream's own duration bounds the fields; a stream that reports none is bounded by the file's.
  std::int64_t limit = Probe->QueryVideoInfo().StreamDuration;
  if (limit <= 0) limit = s.Video.VideoDuration;
  if (t >= limit) {
    // The reset is the program's own write: its change must not run this handler a second time.
    s.Flags.UpdatingEdits = true;
    field->SetText(QStringLiteral("00"));
    s.Flags.UpdatingEdits = false;
    t = timeOfFields();
  }
  if (startGroup) {
    if (!(t < s.Video.RangeEnd)) return;
    s.Video.PositionState.CurrentPos = t;
    s.Video.RangeStart = t;
  } else {
    if (!(t > s.Video.RangeStart)) return;
    s.Video.PositionState.CurrentPos = t;
    s.Video.RangeEnd = t;
  }
  ui::SetCursor(this, ui::TCursor::crHourGlass);
  SeekVideoTo(t);
  ui::SetCursor(this, ui::TCursor::crDefault);
  s.Video.PositionState.CurrentFrame = FrameOfTime(t, s.Video.PositionState.FrameRate);
  PaintBox1Paint(PaintBox1);
  TPanel* marker = startGroup ? Panel1 : Panel2;
  marker->move(MarkerLeft(s.Video.PositionState.CurrentFrame, s.Video.PositionState.FrameCount), marker->y());
  PlaceSelectionBar();
  RefreshSelectionTotals();
}
