/*
 * Turns the settings dialog's values into what a run writes: a list index into a format and its
 * extension, seconds and rate into a frame count and interval, a video path into output folders
 * and file names, and the cell sizes into the TV wall's layout. Every rounding goes through
 * RoundHalfEven. ClampedRound first holds a value inside the target range and turns NaN into 0, so
 * the casts that follow cannot overflow.
 */
#include "engine/conversion_names.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "gdi/types.h"

TOutputFormat OutputFormatOf(int formatIndex) {
  // The cast depends on the enum's values following the list order from 0 to Ico (8), so -1, 9 and
  // beyond all give None.
  if (formatIndex < 0 || formatIndex > static_cast<int>(TOutputFormat::Ico)) return TOutputFormat::None;
  return static_cast<TOutputFormat>(formatIndex);
}

std::string OutputExtension(TOutputFormat format) {
  // Indexed by the enum value: AnimatedGif and StillGif share "gif".
  static const char* const kExtensions[] = {"gif", "gif", "jpg", "bmp", "tga", "tif", "pcx", "png", "ico"};
  // None is -1 and would index before the table.
  if (format == TOutputFormat::None) return "gif";
  return kExtensions[static_cast<int>(format)];
}

namespace {
std::int64_t ClampedRound(double value, double low, double high) {
  // std::clamp lets NaN through unchanged, so NaN (0 seconds × an infinite rate, say) is caught
  // first.
  if (std::isnan(value)) return 0;
  return RoundHalfEven(std::clamp(value, low, high));
}
}  // namespace

std::int32_t OutputFrameCountFor(double seconds, double rate) {
  // Example: 2.5 s × 15 per second = 37.5, rounded half-even to 38.
  return static_cast<std::int32_t>(ClampedRound(seconds * rate, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()));
}

std::int64_t OutputIntervalFor(double rate) {
  // The rate field never reaches 0 in a run (Run refuses it); a zero rate would give no step.
  if (!(rate > 0)) return 0;
  // Example: 25 per second gives 40000 µs, and 3 per second gives 333333.33, which rounds to
  // 333333.
  return ClampedRound(1.0 / rate * 1000000.0, 0, 9.0e15);
}

std::string FilePartOf(const std::string& fileName) {
  // Only '/' separates folders here.
  const std::size_t slash = fileName.find_last_of('/');
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

std::string BaseNameOf(const std::string& fileName) {
  const std::string part = FilePartOf(fileName);
  // Example: "clip.tar.gz" gives "clip.tar", and ".rc" gives an empty base because its only dot is
  // at 0.
  const std::size_t dot = part.find_last_of('.');
  return dot == std::string::npos ? part : part.substr(0, dot);
}

std::string OutputFolderFor(const std::string& videoPath, bool toTypedFolder, const std::string& typedFolder) {
  if (!toTypedFolder) {
    const std::size_t slash = videoPath.find_last_of('/');
    // The folder keeps its trailing '/' so that a base name can be appended directly, and a path
    // without one gives an empty folder.
    return slash == std::string::npos ? std::string() : videoPath.substr(0, slash + 1);
  }
  // An empty typed folder stays empty.
  if (!typedFolder.empty() && typedFolder.back() != '/') return typedFolder + '/';
  return typedFolder;
}

std::string SeriesNumber(int passIndex, int frameCount) {
  std::string number = std::to_string(passIndex);
  // Example: pass 7 of 120 frames is "007". A pass number with more digits than the count stays as
  // it is.
  const std::size_t digits = std::to_string(frameCount).size();
  if (number.size() < digits) number.insert(0, digits - number.size(), '0');
  return number;
}

std::string OutputFileName(const std::string& folder, const std::string& base, bool singleFile, int passIndex,
                           int frameCount, const std::string& extension) {
  if (singleFile) return folder + base + "." + extension;
  return folder + base + SeriesNumber(passIndex, frameCount) + "." + extension;
}

std::string NoFrameReason(const std::string& videoError) {
  std::string text = "no frame could be taken from the video";
  if (!videoError.empty()) text += ": " + videoError;
  return text;
}

std::string OverwriteQuestion(const std::string& filePart, bool& longName) {
  // Characters, not bytes: a name in UTF-8 is cut between whole characters.
  std::size_t count = 0, cut = filePart.size();
  for (std::size_t i = 0; i < filePart.size(); ++i) {
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so the cut always falls on the first
    // byte of a character.
    if ((static_cast<unsigned char>(filePart[i]) & 0xC0) == 0x80) continue;
    // The cut is set on the first byte of the 41st character. A name of exactly 40 characters runs
    // to its end and is not shortened.
    if (count == 40) {
      cut = i;
      break;
    }
    ++count;
  }
  longName = cut < filePart.size();
  const std::string shown = longName ? filePart.substr(0, cut) + "..." : filePart;
  return shown + "\r" + "already exist,overwrite currently file?";
}

TWallGeometry WallGeometryFor(double cellWidth, double cellHeight, int rows, int columns, double space) {
  TWallGeometry g;
  g.CellWidth = cellWidth;
  g.CellHeight = cellHeight;
  g.Space = space;
  // Example: 3 columns of 100.4 with space 5 give 301.2 + 20 = 321.2, so 321.
  g.Width = static_cast<int>(RoundHalfEven(cellWidth * columns + (columns + 1) * space));
  g.Height = static_cast<int>(RoundHalfEven(cellHeight * rows + (rows + 1) * space));
  return g;
}

int TWallGeometry::CellLeft(int column) const {
  // Each step is rounded on its own, so the cells can drift from the rounded total. Example:
  // CellWidth 100.4, Space 5, column 2 gives 5 + 2 × 105 = 215.
  return static_cast<int>(RoundHalfEven(Space) + column * RoundHalfEven(CellWidth + Space));
}

int TWallGeometry::CellTop(int row) const {
  return static_cast<int>(RoundHalfEven(Space) + row * RoundHalfEven(CellHeight + Space));
}
