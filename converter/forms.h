#pragma once
// The converter's windows, one of each, made at start-up in a fixed order and kept until the end
// (the splash is freed once it has been shown). Each is null until it is made.
class TForm;
class TForm1;
class Tlogo_flash;
class Tsure_Form;

extern TForm1* Form1;            // the main window, the application's main form
extern TForm* RUN_FORM;          // the conversion settings dialog
extern TForm* about_form;        // the about box
extern Tlogo_flash* logo_flash;  // the splash
extern Tsure_Form* sure_Form;    // the message dialog
extern TForm* Form3;             // the effect panel
