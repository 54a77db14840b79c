#pragma once
// The arithmetic of a conversion run that needs no window: the output formats and their
// extensions, the output frame count and interval, the output file names, the overwrite question's
// text, the reason of a missing frame and the TV wall's geometry. Rounding is to the nearest whole
// number, halves to the even neighbour.
#include <cstdint>
#include <string>

// The settings dialog's output formats, in the order of its list; None when none is selected.
enum class TOutputFormat { None = -1, AnimatedGif, StillGif, Jpeg, Bmp, Tga, Tiff, Pcx, Png, Ico };
// The format of a list index; None for any index outside the list.
TOutputFormat OutputFormatOf(int formatIndex);
// "gif", "gif", "jpg", "bmp", "tga", "tif", "pcx", "png", "ico" in list order; "gif" without a
// format (a series of still GIF files).
std::string OutputExtension(TOutputFormat format);

// Round(seconds × rate); counts beyond the 32-bit range are held at its ends.
std::int32_t OutputFrameCountFor(double seconds, double rate);
// Round(1 ÷ rate × 1,000,000) µs.
std::int64_t OutputIntervalFor(double rate);

// The file name without its last extension (from the last "." to the end); a name without a "."
// stays whole. Only the file part counts: "a.b/clip" has no extension.
std::string BaseNameOf(const std::string& fileName);
// The output folder: the video's own folder, or the typed folder with a separator added when it
// is not empty and does not end with one.
std::string OutputFolderFor(const std::string& videoPath, bool toTypedFolder, const std::string& typedFolder);
// The pass number padded on the left with "0" to the digit count of the frame count.
std::string SeriesNumber(int passIndex, int frameCount);
// folder + base + "." + extension for a single file; folder + base + number + "." + extension for
// a series.
std::string OutputFileName(const std::string& folder, const std::string& base, bool singleFile, int passIndex,
                           int frameCount, const std::string& extension);
// The file part of a name (without its folder).
std::string FilePartOf(const std::string& fileName);

// The overwrite question: the file part (its first 40 characters and "..." when longer), a
// carriage return and "already exist,overwrite currently file?". longName is set when the text was
// shortened, so that the whole name can be shown as the label's hint.
std::string OverwriteQuestion(const std::string& filePart, bool& longName);

// Why a pass or a file got no picture: "no frame could be taken from the video", with the video's
// own reason after a colon when it gave one.
std::string NoFrameReason(const std::string& videoError);

// The TV wall: rows × columns cells of cellWidth × cellHeight with space pixels around and between.
struct TWallGeometry {
  int Width = 0, Height = 0;
  // The top-left corner of the cell in the given zero-based row and column.
  int CellLeft(int column) const;
  int CellTop(int row) const;
  double CellWidth = 0, CellHeight = 0, Space = 0;
};
TWallGeometry WallGeometryFor(double cellWidth, double cellHeight, int rows, int columns, double space);
