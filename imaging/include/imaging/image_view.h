#pragma once
// The work image: a hidden image view holding one picture (a stack of layers while a blend is
// being built), its input/output object with the persistent write parameters and the writers, and
// its processing object with resampling and the colour operations.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/stream.h"
#include "imaging/color_ops.h"
#include "imaging/frame_strip.h"
#include "imaging/io_params.h"
#include "imaging/resample.h"

// Layer operations: how a layer combines with the one below it when they are merged.
inline constexpr int ielNormal = 0;
inline constexpr int ielScreen = 11;

class TIELayer {
public:
  TIELayer();
  TIELayer(const TIELayer&) = delete;
  TIELayer& operator=(const TIELayer&) = delete;

  // The layer's picture. Replacing or resizing it (anything that raises its change notification)
  // drops the alpha channel; drawing into it keeps it. The layer owns the bitmap's OnChange for
  // this; callers leave it alone.
  TBitmap& Bitmap() { return bitmap_; }
  const TBitmap& Bitmap() const { return bitmap_; }
  // One byte per pixel, 0 transparent to 255 opaque; empty means opaque.
  std::vector<std::uint8_t> Alpha;
  int LayerOperation = ielNormal;

private:
  TBitmap bitmap_{0, 0, pf24bit};
};

class TImageEnView;

// Which writer SaveToFile uses.
enum class TIOFileType { Jpeg, Bmp, OS2Bmp, Tga, Tiff, Pcx, Dcx, Png, Ico, Gif, Pxm, Ppm, Pgm, Pbm, Jp2, J2k };

class TImageEnIO {
public:
  explicit TImageEnIO(TImageEnView& view) : view_(view) {}
  // The bitmap of the view's current layer.
  TBitmap& IOBitmap();
  // Persist for the life of the view; each writer reads the ones of its format.
  TIOParamsVals Params;

  void SaveJpegFile(const std::filesystem::path& path);
  void SaveBmpFile(const std::filesystem::path& path);
  void SaveOS2BmpFile(const std::filesystem::path& path);
  void SaveTgaFile(const std::filesystem::path& path);
  void SaveTiffFile(const std::filesystem::path& path);
  void SavePcxFile(const std::filesystem::path& path);
  void SaveDcxFile(const std::filesystem::path& path);
  void SavePngFile(const std::filesystem::path& path);
  void SaveIcoFile(const std::filesystem::path& path);
  void SaveGifFile(const std::filesystem::path& path);
  void SavePxmFile(const std::filesystem::path& path);
  void SavePpmFile(const std::filesystem::path& path);
  void SavePgmFile(const std::filesystem::path& path);
  void SavePbmFile(const std::filesystem::path& path);
  void SaveJ2kFile(const std::filesystem::path& path);
  void SaveJp2File(const std::filesystem::path& path);
  // BMP data into a stream, honouring BitsPerSample and SamplesPerPixel.
  void SaveBmpStream(TStream& stream);
  // A strip of frames as one BMP into a stream with these parameters (at 8 x 1: one palette for
  // every frame), the strip standing in for the view's picture.
  void SaveBmpStream(const TFrameStrip& strip, TStream& stream);
  void SaveToFile(const std::filesystem::path& path, TIOFileType type);
  // The writer that the name's extension selects (case-insensitive): .jpg .jpeg .gif .tif .tiff
  // .pcx .dcx .png .bmp .tga .ico .pxm .ppm .pgm .pbm .jp2 .j2k. Any other extension raises
  // "Unknown file format" and writes nothing. ".bmp" writes the Windows form.
  void SaveByExtension(const std::filesystem::path& path);

private:
  TImageEnView& view_;
};

class TImageEnProc {
public:
  explicit TImageEnProc(TImageEnView& view) : view_(view) {}
  // Resamples the current layer's picture to width x height; an empty picture stays empty.
  void ResampleImage(int width, int height, TResampleFilter filter);
  void MakeGray();
  void MakeNegative();
  // Pixels whose red, green and blue lie within [low, high] get the given alpha.
  void SetColorRangeTransparent(TRGB low, TRGB high, std::uint8_t alpha);

private:
  TImageEnView& view_;
  // Keeps the weights of the last frame size, which every frame of a run shares.
  TResampler resampler_;
};

class TImageEnView {
public:
  TImageEnView();
  TImageEnView(const TImageEnView&) = delete;
  TImageEnView& operator=(const TImageEnView&) = delete;

  TImageEnIO& IO() { return io_; }
  TImageEnProc& Proc() { return proc_; }
  // The bitmap of the current layer (the picture the writers and operations use).
  TBitmap& IOBitmap() { return CurrentLayerObject().Bitmap(); }

  int LayersCount() const { return static_cast<int>(layers_.size()); }
  // A new empty layer on top; it becomes the current layer. Returns its index.
  int AddLayer();
  // Raises EListError for an index outside the stack.
  TIELayer& LayerAt(int index);
  int CurrentLayer() const { return current_; }
  void SetCurrentLayer(int index);
  TIELayer& CurrentLayerObject() { return LayerAt(current_); }
  // Merges the two layers into one: the upper combined with the lower by the upper's
  // LayerOperation (normal: the upper's picture; screen: the screen blend). The result replaces
  // both at the lower index and becomes current; the merged layers are removed.
  void MergeLayers(int first, int second);

private:
  std::vector<std::unique_ptr<TIELayer>> layers_;
  int current_ = 0;
  TImageEnIO io_;
  TImageEnProc proc_;
};

inline TImageEnIO& GetViewIO(TImageEnView& view) { return view.IO(); }
inline TImageEnProc& GetViewProc(TImageEnView& view) { return view.Proc(); }
