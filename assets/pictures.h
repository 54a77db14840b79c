#pragma once
// Every picture the converter's windows show, each drawn by one function.
#include <QImage>
#include <QString>

#include <vector>

namespace art {

struct NamedPicture {
  QString name;  // file name under the pictures folder, e.g. "main_background.png"
  QImage image;
};

QImage SplashPicture();             // 390 × 217 title art
QImage MainBackground();            // 790 × 530
QImage MessageBackground();         // 363 × 197
QImage RunFormBackground();         // 459 × 326
QImage AnswerButtonSheet();         // 300 × 261: rows of 75 × 29 cells
QImage ProgramIcon(int size);
QImage EffectIcon(int tag);         // 32 × 32, tags 0..11
QImage EffectPanelBackground();     // 202 × 529
QImage AboutBackground();           // 400 × 234

// Every picture, named.
std::vector<NamedPicture> AllPictures();

}  // namespace art
