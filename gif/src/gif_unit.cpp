// The codec's unit-wide values and its start-up and shut-down: the image class is known to the
// picture class under the file extension "GIF" and the clipboard format "GIF Image" for the whole
// run of the program.
#include <memory>

#include "gdi/clipboard.h"
#include "gdi/picture.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"

int DefaultQuantizeBits = 8;
TClipboardFormat GIFClipboardFormat = 0;

namespace {
bool unitStarted = false;
}

void GIFCodecStartUp() {
  if (unitStarted) return;
  unitStarted = true;
  auto make = []() -> std::unique_ptr<TGraphic> { return std::make_unique<TGIFImage>(); };
  TPicture::RegisterFileFormat("GIF", gifmsg::GIFImageDescription, "TGIFImage", make);
  GIFClipboardFormat = RegisterClipboardFormat(gifmsg::GIFImageDescription);
  TPicture::RegisterClipboardFormat(GIFClipboardFormat, "TGIFImage", make);
}

void GIFCodecShutDown() {
  if (!unitStarted) return;
  unitStarted = false;
  ReleaseExtensionRegistries();
  TPicture::UnregisterGraphicClass("TGIFImage");
}

namespace {
// Runs the start-up when the program starts and the shut-down when it ends. This file is always
// linked with the image class, which reads DefaultQuantizeBits.
struct TGIFUnit {
  TGIFUnit() { GIFCodecStartUp(); }
  ~TGIFUnit() { GIFCodecShutDown(); }
} gifUnit;
}  // namespace
