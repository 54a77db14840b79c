#pragma once
// The embedded pictures of the windows, and the look shared by the forms' own controls.
#include <QImage>
#include <QString>

#include "ui/picture.h"

// A picture drawn for the windows, by file name ("main_background.png"); empty when unknown.
TPicture FormPicture(const QString& name);
QImage FormImage(const QString& name);

// The style sheet of the converter's controls on its dark windows: labels, flat edits, the lists,
// spin edits, check and radio boxes and caption buttons.
QString FormStyleSheet();
