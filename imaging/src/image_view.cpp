/*
 * Holds the picture as a list of layers and saves or processes it. A view starts with one layer
 * and keeps a current layer index, which AddLayer, SetCurrentLayer and MergeLayers move.
 * TImageEnIO chooses an encoder by format, either from an enumerator or from the file extension,
 * and every file save goes through Save with a lambda that encodes the view's IOBitmap into a
 * stream. Only the ICO save also passes the current layer's Alpha. TImageEnProc changes IOBitmap
 * in place; colour-range transparency writes into the current layer's Alpha instead.
 */
#include "imaging/image_view.h"

#include <algorithm>
#include <cctype>

#include "gdi/exceptions.h"
#include "imaging/still_writers.h"

TIELayer::TIELayer() {
  // Any change to the layer's bitmap clears its Alpha, so an alpha array never outlives the pixels
  // it was made for; an empty Alpha reads as fully opaque in the ICO writer.
  bitmap_.OnChange = [this](TPersistent*) { Alpha.clear(); };
}

TImageEnView::TImageEnView() : io_(*this), proc_(*this) { layers_.push_back(std::make_unique<TIELayer>()); }

int TImageEnView::AddLayer() {
  layers_.push_back(std::make_unique<TIELayer>());
  // A new layer goes to the top of the list and becomes the current layer.
  current_ = LayersCount() - 1;
  return current_;
}

TIELayer& TImageEnView::LayerAt(int index) {
  if (index < 0 || index >= LayersCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *layers_[static_cast<std::size_t>(index)];
}

void TImageEnView::SetCurrentLayer(int index) {
  // Called only for its bounds check, so an out-of-range index throws EListError before current_
  // changes.
  LayerAt(index);
  current_ = index;
}

void TImageEnView::MergeLayers(int first, int second) {
  const int lowerIndex = std::min(first, second), upperIndex = std::max(first, second);
  TIELayer& lower = LayerAt(lowerIndex);
  TIELayer& upper = LayerAt(upperIndex);
  // Both indices are checked before this return, so merging a layer with itself is a no-op only
  // when that index is valid.
  if (lowerIndex == upperIndex) return;
  // The upper layer's operation decides the merge: normal copies the upper bitmap over the lower
  // one, and screen blends it into the lower one. Any other operation throws before any layer
  // changes.
  switch (upper.LayerOperation) {
    case ielNormal: lower.Bitmap().Assign(&upper.Bitmap()); break;
    case ielScreen: ScreenBlend(upper.Bitmap(), lower.Bitmap()); break;
    default: throw EInvalidGraphicOperation("Layer operation not supported");
  }
  lower.LayerOperation = ielNormal;
  // Layers above upperIndex shift down by one, so indices held by callers for those layers become
  // stale.
  layers_.erase(layers_.begin() + upperIndex);
  current_ = lowerIndex;
}

TBitmap& TImageEnIO::IOBitmap() { return view_.IOBitmap(); }

namespace {

void Save(const std::filesystem::path& path, const std::function<void(TStream&)>& encode) { WriteEncodedFile(path, encode); }

}  // namespace

void TImageEnIO::SaveJpegFile(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WriteJpeg(IOBitmap(), Params, s); });
}
void TImageEnIO::SaveBmpFile(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WriteBmp(IOBitmap(), Params, s); });
}
void TImageEnIO::SaveOS2BmpFile(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WriteOS2Bmp(IOBitmap(), Params, s); });
}
void TImageEnIO::SaveTgaFile(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WriteTga(IOBitmap(), Params, s); });
}
void TImageEnIO::SaveTiffFile(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WriteTiff(IOBitmap(), Params, s); });
}
void TImageEnIO::SavePcxFile(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WritePcx(IOBitmap(), Params, s); });
}
void TImageEnIO::SaveDcxFile(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WriteDcx(IOBitmap(), Params, s); });
}
void TImageEnIO::SavePngFile(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WritePng(IOBitmap(), Params, s); });
}
void TImageEnIO::SaveIcoFile(const std::filesystem::path& path) {
  // ICO is the only format given alpha, taken from the current layer rather than from IOBitmap.
  Save(path, [&](TStream& s) { WriteIco(IOBitmap(), view_.CurrentLayerObject().Alpha, Params, s); });
}
void TImageEnIO::SaveGifFile(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WriteGif(IOBitmap(), Params, s); });
}
void TImageEnIO::SavePxmFile(const std::filesystem::path& path) {
  // The PNM kind comes from Params, unlike the three fixed-kind saves below.
  Save(path, [&](TStream& s) { WritePnm(IOBitmap(), PxmKindFor(Params), s); });
}
void TImageEnIO::SavePpmFile(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WritePnm(IOBitmap(), TPnmKind::Ppm, s); });
}
void TImageEnIO::SavePgmFile(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WritePnm(IOBitmap(), TPnmKind::Pgm, s); });
}
void TImageEnIO::SavePbmFile(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WritePnm(IOBitmap(), TPnmKind::Pbm, s); });
}
void TImageEnIO::SaveJ2kFile(const std::filesystem::path& path) {
  // true writes a bare codestream and false writes a JP2 file, matching the two enumerators.
  Save(path, [&](TStream& s) { WriteJpeg2000(IOBitmap(), true, s); });
}
void TImageEnIO::SaveJp2File(const std::filesystem::path& path) {
  Save(path, [&](TStream& s) { WriteJpeg2000(IOBitmap(), false, s); });
}

void TImageEnIO::SaveBmpStream(const TFrameStrip& strip, TStream& stream) { WriteBmpStrip(strip, Params, stream); }

void TImageEnIO::SaveBmpStream(TStream& stream) {
  // Encodes into memory first, so a failing encoder writes nothing to the caller's stream, which
  // then receives the whole file in one write.
  TMemoryStream encoded;
  WriteBmp(IOBitmap(), Params, encoded);
  stream.WriteBuffer(encoded.Memory(), encoded.Size());
}

void TImageEnIO::SaveToFile(const std::filesystem::path& path, TIOFileType type) {
  switch (type) {
    case TIOFileType::Jpeg: return SaveJpegFile(path);
    case TIOFileType::Bmp: return SaveBmpFile(path);
    case TIOFileType::OS2Bmp: return SaveOS2BmpFile(path);
    case TIOFileType::Tga: return SaveTgaFile(path);
    case TIOFileType::Tiff: return SaveTiffFile(path);
    case TIOFileType::Pcx: return SavePcxFile(path);
    case TIOFileType::Dcx: return SaveDcxFile(path);
    case TIOFileType::Png: return SavePngFile(path);
    case TIOFileType::Ico: return SaveIcoFile(path);
    case TIOFileType::Gif: return SaveGifFile(path);
    case TIOFileType::Pxm: return SavePxmFile(path);
    case TIOFileType::Ppm: return SavePpmFile(path);
    case TIOFileType::Pgm: return SavePgmFile(path);
    case TIOFileType::Pbm: return SavePbmFile(path);
    case TIOFileType::Jp2: return SaveJp2File(path);
    case TIOFileType::J2k: return SaveJ2kFile(path);
  }
  // Reached only for a value outside the listed enumerators.
  throw EInvalidGraphicOperation("Unknown file format");
}

void TImageEnIO::SaveByExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The extension is compared in lower case, so ".JPG" matches ".jpg"; a path with no extension
  // yields an empty string and throws below.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::pair<const char*, TIOFileType> kByExtension[] = {
      {".jpg", TIOFileType::Jpeg}, {".jpeg", TIOFileType::Jpeg}, {".gif", TIOFileType::Gif},  {".tif", TIOFileType::Tiff},
      {".tiff", TIOFileType::Tiff}, {".pcx", TIOFileType::Pcx},  {".dcx", TIOFileType::Dcx},  {".png", TIOFileType::Png},
      {".bmp", TIOFileType::Bmp},  {".tga", TIOFileType::Tga},   {".ico", TIOFileType::Ico},  {".pxm", TIOFileType::Pxm},
      {".ppm", TIOFileType::Ppm},  {".pgm", TIOFileType::Pgm},   {".pbm", TIOFileType::Pbm},  {".jp2", TIOFileType::Jp2},
      {".j2k", TIOFileType::J2k},
  };
  for (const auto& [e, type] : kByExtension)
    if (ext == e) return SaveToFile(path, type);
  throw EInvalidGraphicOperation("Unknown file format");
}

void TImageEnProc::ResampleImage(int width, int height, TResampleFilter filter) {
  TBitmap& bitmap = view_.IOBitmap();
  // An empty bitmap is left as it is, with no resampling.
  if (bitmap.Empty()) return;
  resampler_.Resample(bitmap, bitmap, width, height, filter);
}

void TImageEnProc::MakeGray() { ::MakeGray(view_.IOBitmap()); }
void TImageEnProc::MakeNegative() { ::MakeNegative(view_.IOBitmap()); }

void TImageEnProc::SetColorRangeTransparent(TRGB low, TRGB high, std::uint8_t alpha) {
  TIELayer& layer = view_.CurrentLayerObject();
  ::SetColorRangeTransparent(layer.Bitmap(), layer.Alpha, low, high, alpha);
}
