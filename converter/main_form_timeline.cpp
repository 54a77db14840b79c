// The timeline: the track, its two markers dragged through the mouse hook, the Start and End
// buttons and the six time fields.
#include "main_form.h"

void TForm1::TimelineMouseHook(const ui::TMouseHookStruct&) {
  // Every mouse message passes on unchanged; nothing on the timeline is draggable yet.
}
