/*
 * Writes the work image as one still file in the plan's format. WriteStill picks a writer for the
 * format. Each writer sets the save parameters of the view's IO object from the options that are
 * present, then calls the matching save. This code never resets those parameters, so an option
 * left out keeps whatever an earlier file set.
 */
#include "engine/conversion_outputs/still_writer.h"

#include "engine/conversion_plan.h"
#include "imaging/image_view.h"
#include "imaging/monochrome.h"

namespace {

void SetDepth(TIOParamsVals& params, int bitsPerSample, int samplesPerPixel) {
  params.BitsPerSample = bitsPerSample;
  params.SamplesPerPixel = samplesPerPixel;
}

void SetDepth(TIOParamsVals& params, TStillDepth depth) {
  switch (depth) {
    case TStillDepth::Monochrome: SetDepth(params, 1, 1); break;
    case TStillDepth::Colors16: SetDepth(params, 4, 1); break;
    case TStillDepth::Colors256: SetDepth(params, 8, 1); break;
    case TStillDepth::TrueColor: SetDepth(params, 8, 3); break;
  }
}

void WriteJpeg(TImageEnIO& io, const TStillOptions& options, const std::string& name) {
  io.Params.JpegQuality = options.JpegQuality;
  // Set at the first JPEG of the program's run; every later one carries them too.
  if (io.Params.ExifMake.empty()) {
    io.Params.ExifMake = "Qor";
    io.Params.ExifModel = "Irvel Digital Studio";
    io.Params.ExifSoftware = "Tarnivo";
    io.Params.ExifPresent = true;
  }
  io.SaveJpegFile(name);
}

void WriteBmp(TImageEnView& work, const TStillOptions& options, const std::string& name) {
  TIOParamsVals& params = GetViewIO(work).Params;
  if (options.Bmp) {
    switch (*options.Bmp) {
      case TBmpOption::BlackWhite:
      case TBmpOption::BlackWhiteDithered:
        // The pixels themselves are converted before saving, with 0 for plain black and white and
        // 2 for dithered, and are then saved at 1 bit.
        ConvertToBlackWhiteBmp(work.IOBitmap(), *options.Bmp == TBmpOption::BlackWhite ? 0 : 2);
        SetDepth(params, TStillDepth::Monochrome);
        break;
      case TBmpOption::Colors16: SetDepth(params, TStillDepth::Colors16); break;
      case TBmpOption::Colors256: SetDepth(params, TStillDepth::Colors256); break;
      case TBmpOption::TrueColor: SetDepth(params, TStillDepth::TrueColor); break;
    }
  }
  GetViewIO(work).SaveBmpFile(name);
}

void WriteTiff(TImageEnIO& io, const TStillOptions& options, const std::string& name) {
  if (options.TiffDepth) SetDepth(io.Params, *options.TiffDepth);
  if (options.TiffCompression) {
    io.Params.TiffCompression = *options.TiffCompression;
    // TIFF with JPEG compression always uses quality 90, whatever the JPEG option is.
    if (*options.TiffCompression == ioTIFF_JPEG) io.Params.TiffJpegQuality = 90;
  }
  io.SaveTiffFile(name);
}

void WriteIcon(TImageEnView& work, const TStillOptions& options, const std::string& name) {
  TIOParamsVals& params = GetViewIO(work).Params;
  if (options.IconColours) {
    switch (*options.IconColours) {
      case TIconColours::Colors16:
        SetDepth(params, TStillDepth::Colors16);
        // Only the first icon image's bit count and size are set.
        params.IconBitCounts[0] = 4;
        break;
      case TIconColours::Colors256:
        SetDepth(params, TStillDepth::Colors256);
        params.IconBitCounts[0] = 8;
        break;
      case TIconColours::TrueColor:
        SetDepth(params, TStillDepth::TrueColor);
        params.IconBitCounts[0] = 32;
        break;
    }
  }
  if (options.IconSize) params.IconSizes[0] = {*options.IconSize, *options.IconSize};
  if (options.IconTransparent)
    GetViewProc(work).SetColorRangeTransparent(*options.IconTransparent, *options.IconTransparent, 0);
  GetViewIO(work).SaveIcoFile(name);
}

}  // namespace

void WriteStill(TImageEnView& work, TOutputFormat format, const TStillOptions& options, const std::string& name) {
  TImageEnIO& io = GetViewIO(work);
  switch (format) {
    // Animated GIF frames are written by the GIF outputs, not here.
    case TOutputFormat::AnimatedGif: return;
    case TOutputFormat::Jpeg: WriteJpeg(io, options, name); return;
    case TOutputFormat::Bmp: WriteBmp(work, options, name); return;
    case TOutputFormat::Tga:
      if (options.TgaDepth) SetDepth(io.Params, *options.TgaDepth);
      // The compression flag is set on every TGA, unlike the optional depth.
      io.Params.TgaCompressed = options.TgaCompressed;
      io.SaveTgaFile(name);
      return;
    case TOutputFormat::Tiff: WriteTiff(io, options, name); return;
    case TOutputFormat::Pcx:
      // PCX and PNG are always saved at 256 colours, whatever the options are.
      SetDepth(io.Params, TStillDepth::Colors256);
      io.SavePcxFile(name);
      return;
    case TOutputFormat::Png:
      SetDepth(io.Params, TStillDepth::Colors256);
      io.SavePngFile(name);
      return;
    case TOutputFormat::Ico: WriteIcon(work, options, name); return;
    case TOutputFormat::StillGif:
    // None is saved as a still GIF, which matches the "gif" that OutputExtension gives it.
    case TOutputFormat::None:
      SetDepth(io.Params, TStillDepth::Colors256);
      io.SaveGifFile(name);
      return;
  }
}
