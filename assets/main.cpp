// Draws every picture of the converter's windows into the folder given as the only argument.
// The build runs it and embeds the pictures as resources.
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

#include "pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  QGuiApplication app(argc, argv);
  QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }
  for (const auto& picture : art::AllPictures()) {
    QString path = out.filePath(picture.name);
    if (!picture.image.save(path, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
