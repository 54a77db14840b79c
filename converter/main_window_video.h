#pragma once
// The main window as the conversion run's video: its probe's last picture and forward decode and
// its seek, over the engine's video seam.
#include <memory>

#include "engine/conversion_video.h"

class TForm1;

// The main window's probe and its seek; the window must outlive the result.
std::unique_ptr<TConversionVideo> MainWindowVideo(TForm1& mainWindow);
