/*
 * Loads the forms' pictures from the application's Qt resources under ":/pictures/". It also holds
 * the style sheet that dresses labels, fields, lists, spin boxes, check and radio buttons and tool
 * buttons in the same dark palette.
 */
#include "form_pictures.h"

// The name is the resource's file name within the pictures prefix; the loading itself is
// TPicture's.
TPicture FormPicture(const QString& name) {
  TPicture picture;
  picture.LoadBitmap(QStringLiteral(":/pictures/") + name);
  return picture;
}

// A name with no resource behind it gives a null QImage, as QImage's file constructor does.
QImage FormImage(const QString& name) { return QImage(QStringLiteral(":/pictures/") + name); }

// Selectors such as QLabel[role="dim"] and QLineEdit[flat="true"] apply only to widgets whose
// dynamic property is set to that value, and the arrows reuse pictures from the same resource
// prefix. The radio indicator's radial gradient draws a filled dot: cyan out to 0.45 of the
// radius, then the field colour from 0.55, with the 6px radius rounding the 11px square.
QString FormStyleSheet() {
  // The colours are those the pictures are drawn in (assets/theme.h).
  return QStringLiteral(R"(
QLabel { color: #e3e8ef; background: transparent; }
QLabel[role="dim"] { color: #9aa6b6; }
QLineEdit { color: #e3e8ef; background: #151920; border: 1px solid #3d4756; border-radius: 2px;
            selection-background-color: #247f8c; padding: 0px 1px; }
QLineEdit[flat="true"] { border: none; background: #151920; }
QComboBox { color: #e3e8ef; background: #151920; border: 1px solid #3d4756; border-radius: 3px;
            padding: 0px 4px; }
QComboBox:hover { border-color: #3fb8c8; }
QComboBox::drop-down { border: none; width: 16px; }
QComboBox::down-arrow { image: url(:/pictures/arrow_down.png); width: 7px; height: 4px; }
QComboBox QAbstractItemView { color: #e3e8ef; background: #1c212a; border: 1px solid #3d4756;
                              selection-background-color: #247f8c; outline: 0; }
QAbstractSpinBox { color: #e3e8ef; background: #151920; border: 1px solid #3d4756; border-radius: 3px;
                   padding: 0px 2px; }
QAbstractSpinBox:hover { border-color: #3fb8c8; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { width: 12px; border: none; background: #2b323d; }
QAbstractSpinBox::up-arrow { image: url(:/pictures/arrow_up.png); width: 7px; height: 4px; }
QAbstractSpinBox::down-arrow { image: url(:/pictures/arrow_down.png); width: 7px; height: 4px; }
QCheckBox, QRadioButton { color: #e3e8ef; background: transparent; spacing: 5px; }
QCheckBox::indicator, QRadioButton::indicator { width: 11px; height: 11px; border: 1px solid #556174;
                                                background: #151920; }
QCheckBox::indicator { border-radius: 2px; }
QRadioButton::indicator { border-radius: 6px; }
QCheckBox::indicator:checked { background: #3fb8c8; border-color: #8ee3ee; }
QRadioButton::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,
                                  stop:0 #8ee3ee, stop:0.45 #3fb8c8, stop:0.55 #151920, stop:1 #151920);
                                  border-color: #3fb8c8; }
QToolButton { color: #e3e8ef; background: #38404e; border: 1px solid #556174; border-radius: 2px;
              padding: 0px; }
QToolButton:hover { background: #247f8c; border-color: #3fb8c8; }
QToolButton:pressed { background: #1b5f69; }
QToolTip { color: #e3e8ef; background: #1c212a; border: 1px solid #3fb8c8; }
)");
}
