// The codec's unit-wide values and its start-up and shut-down: between them the extension
// registries stand and the image class is known to the picture class under the file extension
// "GIF" and the clipboard format "GIF Image". Each program's entry makes the calls itself (a static
// object in this library would run only while its object file happened to be linked).
#include <memory>
#include <mutex>

#include "gdi/clipboard.h"
#include "gdi/picture.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"

int DefaultQuantizeBits = 8;
TClipboardFormat GIFClipboardFormat = 0;

namespace {
// Start-ups not yet matched by a shut-down; the unit stands while there is one.
std::mutex unitLock;
int unitStarts = 0;
}  // namespace

void GIFCodecStartUp() {
  std::lock_guard lock(unitLock);
  if (unitStarts++ > 0) return;
  CreateExtensionRegistries();
  auto make = []() -> std::unique_ptr<TGraphic> { return std::make_unique<TGIFImage>(); };
  TPicture::RegisterFileFormat("GIF", gifmsg::GIFImageDescription, "TGIFImage", make);
  GIFClipboardFormat = RegisterClipboardFormat(gifmsg::GIFImageDescription);
  TPicture::RegisterClipboardFormat(GIFClipboardFormat, "TGIFImage", make);
}

void GIFCodecShutDown() {
  std::lock_guard lock(unitLock);
  if (unitStarts == 0 || --unitStarts > 0) return;
  ReleaseExtensionRegistries();
  TPicture::UnregisterGraphicClass("TGIFImage");
}
