// What a conversion run takes of the main window: the one place that reads the window's controls
// for it, turning the list index and the effect caption into their values.
#include "main_form.h"
#include "resample_style.h"
#include "run_choices.h"

TRunChoices TForm1::RunChoices() const {
  TRunChoices choices;
  choices.VideoPath = path->Text().toStdString();
  choices.OutputWidth = pic_width->Value();
  choices.OutputHeight = pic_height->Value();
  choices.Filter = ResampleFilterOfStyle(ComboBox1->ItemIndex());
  choices.Effect = ChosenEffect();
  choices.Rate = IPS->Value();
  if (RadioButton2->Checked())
    choices.Wall = TWallLayout{row_info->Value(), col_info->Value(), static_cast<double>(space_info->Value())};
  return choices;
}
