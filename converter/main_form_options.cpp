// The output options: the size presets and the coupled width and height, the resample style, the
// images per second, the TV-wall layout, and Run.
#include "main_form.h"
#include "session_state.h"

void TForm1::BindOptionHandlers() {}
void TForm1::CheckBox5Click(QObject*) {}
void TForm1::pic_widthChange(QObject*) {}
void TForm1::pic_heightChange(QObject*) {}
void TForm1::pic_widthEditKeyDown(QObject*, ui::TKey&, ui::TShiftState) {}
void TForm1::pic_widthEditKeyPress(QObject*, QChar&) {}
void TForm1::ComboBox2Change(QObject*) {}
void TForm1::IPSChange(QObject*) {}
void TForm1::row_infoChange(QObject*) {}
void TForm1::col_infoChange(QObject*) {}
void TForm1::space_infoChange(QObject*) {}
void TForm1::RUN_BUTTONClick(QObject*) {}
