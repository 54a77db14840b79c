#pragma once
// Resampling of the work image: nearest pixel, cubic B-spline or Lanczos 3, separable.
#include <cstdint>
#include <vector>

#include "gdi/bitmap.h"

enum TResampleFilter { rfNone, rfBSpline, rfLanczos3 };

// Which vector steps filter the rows: the widest the processor has, or four floats at a time on any
// processor. Both give the same picture to the bit; the choice exists so that each can be checked.
enum class TResampleSteps { Widest, Narrow };

// Resamples pictures and keeps the filter weights of the last sizes and filter it was asked for, so
// that a run of frames of one size pays for them once. One object serves one thread at a time.
//
// Resample makes a 24-bit picture of width x height from source. An empty source, or a size of 0
// or less, gives an empty picture. With rfNone every output pixel is the source pixel under its
// centre, so a same-size resample is an exact copy; the filters' weights sum to one exactly, so a
// constant picture stays constant. The filters stay within 1 per channel of the same filter worked
// out in double precision. threads: 1 keeps the work on the caller's thread; 0 lets a large frame's
// output rows be split over the machine's cores; n > 1 asks for n threads. The result is the same
// whichever count does the work.
class TResampler {
public:
  explicit TResampler(TResampleSteps steps = TResampleSteps::Widest);
  void Resample(const TBitmap& source, TBitmap& dest, int width, int height, TResampleFilter filter, int threads = 0);

  // The weights of one axis: output coordinate i reads Taps source pixels from First[i] on, with
  // weights Weights[i * Taps ...]; Pairs holds them again for two neighbouring outputs at once (only
  // for the axis that the wide steps filter across).
  struct Axis {
    int SourceSize = -1, DestSize = -1;
    TResampleFilter Filter = rfNone;
    int Taps = 0;
    std::vector<int> First;
    std::vector<float> Weights;
    std::vector<float> Pairs;
  };

private:
  // The cached weights when they are for these sizes and filter, else worked out anew (with the
  // pairs when asked for).
  const Axis& AxisFor(Axis& cached, int sourceSize, int destSize, TResampleFilter filter, bool pairs);
  bool wide_;
  Axis across_, down_;
};

// One resample with weights worked out for it alone (see TResampler::Resample).
void ResampleBitmap(const TBitmap& source, TBitmap& dest, int width, int height, TResampleFilter filter,
                    int threads = 0);
