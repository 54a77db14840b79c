// The timeline: the track, its two markers dragged through the mouse hook, the Start and End
// buttons and the six time fields.
#include "frame_grid.h"
#include "main_form.h"
#include "session_state.h"
#include "time_text.h"

void TForm1::BindTimelineHandlers() {}
void TForm1::RefreshSelectionTotals() {}
void TForm1::PaintBox1Paint(QObject*) {}
void TForm1::PaintBox1MouseDown(QObject*, ui::TMouseButton, ui::TShiftState, int, int) {}
void TForm1::TimelineMouseHook(const ui::TMouseHookStruct&) {}
void TForm1::SpeedButton1Click(QObject*) {}
void TForm1::SpeedButton2Click(QObject*) {}
void TForm1::SH_EDITChange(QObject*) {}
void TForm1::SM_EDITChange(QObject*) {}
void TForm1::SS_EDITChange(QObject*) {}
void TForm1::EH_EDITChange(QObject*) {}
void TForm1::EM_EDITChange(QObject*) {}
void TForm1::ES_EDITChange(QObject*) {}
void TForm1::PlaceSelectionBar() {}
void TForm1::TimeFieldChange(TEdit*, bool) {}
