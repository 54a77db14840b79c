// The still-image output of a run (the numbered series, or the one TV wall file) with the write
// parameters each format and option sets, and the TV wall: its set-up, the placing of the frames,
// its own step to the next sample time and the moments it is written.
#include <cstring>

#include "conversion_run.h"
#include "imaging/color_ops.h"
#include "imaging/image_view.h"
#include "imaging/monochrome.h"
#include "main_form.h"
#include "session_state.h"

namespace {

void SetDepth(TIOParamsVals& params, int bitsPerSample, int samplesPerPixel) {
  params.BitsPerSample = bitsPerSample;
  params.SamplesPerPixel = samplesPerPixel;
}

}  // namespace

void TRUN_FORM::WriteStill(Run& run) {
  TImageEnView& work = Session.Windows.Form1->save_image;
  TImageEnIO& io = GetViewIO(work);
  TIOParamsVals& params = io.Params;
  const std::string& kind = run.Kind;
  if (kind == ".jpg") {
    params.JpegQuality = jpeg_quality->Value();
    // Set at the first JPEG of the program's run; every later one carries them too.
    if (params.ExifMake.empty()) {
      params.ExifMake = "Qor";
      params.ExifModel = "Irvel Digital Studio";
      params.ExifSoftware = "Tarnivo";
      params.ExifPresent = true;
    }
    io.SaveJpegFile(run.Name);
  } else if (kind == ".bmp") {
    if (bmp_bw->Checked() || bmp_bw1->Checked()) {
      ConvertToBlackWhiteBmp(work.IOBitmap(), bmp_bw->Checked() ? 0 : 2);
      SetDepth(params, 1, 1);
    } else if (bmp_16->Checked()) {
      SetDepth(params, 4, 1);
    } else if (bmp_256->Checked()) {
      SetDepth(params, 8, 1);
    } else if (bmp_24->Checked()) {
      SetDepth(params, 8, 3);
    }
    io.SaveBmpFile(run.Name);
  } else if (kind == ".tga") {
    if (tga_bw->Checked()) SetDepth(params, 1, 1);
    if (tga_256->Checked()) SetDepth(params, 8, 1);
    if (tga_24->Checked()) SetDepth(params, 8, 3);
    params.TgaCompressed = tga_comession->Checked();
    io.SaveTgaFile(run.Name);
  } else if (kind == ".tif") {
    if (TIF_BW->Checked()) SetDepth(params, 1, 1);
    if (TIF_256->Checked()) SetDepth(params, 8, 1);
    if (TIF_24->Checked()) SetDepth(params, 8, 3);
    // The list is editable: text that names no item leaves the compression as it was.
    const QString compression = TIF_COMBOBOX1->Text();
    if (compression == QLatin1String("UNCOMPRESSED")) params.TiffCompression = ioTIFF_UNCOMPRESSED;
    if (compression == QLatin1String("LZW")) params.TiffCompression = ioTIFF_LZW;
    if (compression == QLatin1String("JPEG")) {
      params.TiffCompression = ioTIFF_JPEG;
      params.TiffJpegQuality = 90;
    }
    if (compression == QLatin1String("ZIP")) params.TiffCompression = ioTIFF_ZIP;
    io.SaveTiffFile(run.Name);
  } else if (kind == ".pcx") {
    SetDepth(params, 8, 1);
    io.SavePcxFile(run.Name);
  } else if (kind == ".png") {
    SetDepth(params, 8, 1);
    io.SavePngFile(run.Name);
  } else if (kind == ".ico") {
    if (ico_16->Checked()) {
      SetDepth(params, 4, 1);
      params.IconBitCounts[0] = 4;
    }
    if (ico_256->Checked()) {
      SetDepth(params, 8, 1);
      params.IconBitCounts[0] = 8;
    }
    if (ico_32->Checked()) {
      SetDepth(params, 8, 3);
      params.IconBitCounts[0] = 32;
    }
    if (ico_size_16->Checked()) params.IconSizes[0] = {16, 16};
    if (ico_size_32->Checked()) params.IconSizes[0] = {32, 32};
    if (ico_size_64->Checked()) params.IconSizes[0] = {64, 64};
    if (ico_tc->Checked()) {
      const QColor c = ico_c->BrushColor();
      const TRGB colour = ColorToTriple(static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16)));
      GetViewProc(work).SetColorRangeTransparent(colour, colour, 0);
    }
    io.SaveIcoFile(run.Name);
  } else if (kind == ".gif") {
    SetDepth(params, 8, 1);
    io.SaveGifFile(run.Name);
  } else {
    return;
  }
  ++LastTally.Written;
}

void TRUN_FORM::SetUpWall(Run& run) {
  TForm1& main = *Session.Windows.Form1;
  run.Rows = main.row_info->Value();
  run.Columns = main.col_info->Value();
  const double space = main.space_info->Value();
  run.WallGeometry = WallGeometryFor(run.CellWidth, run.CellHeight, run.Rows, run.Columns, space);
  run.WallBitmap = std::make_unique<TBitmap>(run.WallGeometry.Width, run.WallGeometry.Height, pf24bit);
  for (int y = 0; y < run.WallBitmap->Height(); ++y)
    std::memset(run.WallBitmap->ScanLine(y), 0xFF, static_cast<std::size_t>(run.WallBitmap->Width()) * 3);
  run.WallX = run.WallGeometry.CellLeft(0);
  run.WallY = run.WallGeometry.CellTop(0);
  run.WallRow = 1;
  run.WallColumn = 1;
  const std::int64_t cells = static_cast<std::int64_t>(run.Rows) * run.Columns;
  if (Session.Video.OutputFrameCount >= cells) {
    Session.Video.OutputFrameCount = static_cast<std::int32_t>(std::min<std::int64_t>(cells, INT32_MAX));
    Gauge1->SetMaxValue(Session.Video.OutputFrameCount);
  }
}

void TRUN_FORM::WriteWall(Run& run) {
  TBitmap& picture = Session.Windows.Form1->save_image.IOBitmap();
  picture.Assign(run.WallBitmap.get());
  OutputStep(run);
}

TRUN_FORM::WallOutcome TRUN_FORM::WallPass(Run& run) {
  if (run.WallRow > run.Rows) return WallOutcome::Leave;
  run.WallBitmap->Canvas().Draw(run.WallX, run.WallY, Session.Windows.Form1->save_image.IOBitmap());
  const TWallGeometry& g = run.WallGeometry;
  run.WallX += g.CellLeft(1) - g.CellLeft(0);
  ++run.WallColumn;
  if (run.WallColumn > run.Columns) {
    run.WallColumn = 1;
    ++run.WallRow;
    run.WallX = g.CellLeft(0);
    run.WallY += g.CellTop(1) - g.CellTop(0);
  }
  if (Session.Video.PositionState.CurrentPos > Session.Video.RangeEnd || run.WallRow > run.Rows) {
    WriteWall(run);
    return WallOutcome::Step;
  }
  // The wall's own step: a sample past the selection end does not end the loop here; the next pass
  // places the frame found there and then writes the wall.
  const double rate = Session.Windows.Form1->IPS->Value();
  Session.Video.PositionState.CurrentPos += OutputIntervalFor(rate);
  if (FrameTimeNow() > Session.Video.RangeEnd) {
    WriteWall(run);
    return WallOutcome::Leave;
  }
  try {
    MoveToSample(rate);
  } catch (const std::exception&) {
    // Ignored: the pass goes on.
  }
  if (run.PassIndex == Session.Video.OutputFrameCount - 1) {
    WriteWall(run);
    return WallOutcome::Step;
  }
  return WallOutcome::EndPass;
}
