#pragma once
// What the two animated GIF outputs share: the image set up for the chosen quality, the question
// before a large "Best" run, the frames with their loop and delay extensions, and the finishing.
#include <memory>
#include <string>

#include "gif/gif_cleanup.h"

class TBitmap;
class TGIFImage;
class TGIFSubImage;
struct TOutputContext;
enum class TGifQuality;

// A new image with the reduction and codec of the quality.
std::unique_ptr<TGIFImage> MakeGifFor(TGifQuality quality);
// "Best" above 4,000,000 output pixels in all asks first; false when the answer is Cancel. Any
// other quality, or a smaller run, asks nothing.
bool LargeBestRunAccepted(const TOutputContext& context);
// The picture as the image's next frame; the first frame gets the endless loop.
TGIFSubImage* AppendGifFrame(TGIFImage& gif, TBitmap& picture);
// The frame's delay in hundredths of a second, after its other extensions.
void AddFrameDelay(TGIFSubImage* frame, int delay);
// The end of both: the frames cleaned up with the options given (no reduction, nearest colours, 8
// bits), their colour tables merged when asked, the file written under the name, and the image
// freed. A failure is raised and leaves the image as it is.
void FinishGif(std::unique_ptr<TGIFImage>& gif, TFrameCleanup cleanup, bool mergeColorTables, const std::string& name);
