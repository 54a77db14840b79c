#pragma once
// What the two animated GIF outputs share: the image set up for the chosen quality, the question
// before a large "Best" run, and the frames with their loop and delay extensions.
#include <memory>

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
