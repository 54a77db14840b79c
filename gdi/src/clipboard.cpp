/*
 * Keeps a process-wide table of named clipboard formats and one shared clipboard object. Names
 * match without regard to case and get numbers from 0xC000 in registration order, under a mutex.
 * The clipboard holds one byte block per format, in the order formats were first set, plus a
 * palette.
 */
#include "gdi/clipboard.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace {

struct TFormatNames {
  std::mutex mutex;
  std::vector<std::string> names;  // index i holds format 0xC000 + i
};

TFormatNames& FormatNames() {
  static TFormatNames table;
  return table;
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

constexpr TClipboardFormat FirstNamedFormat = 0xC000;

}  // namespace

// Registering "Png" and then "PNG" gives the same number both times; names are never removed, so
// numbers stay valid, and an empty name gets 0.
TClipboardFormat RegisterClipboardFormat(const std::string& name) {
  if (name.empty()) return 0;
  TFormatNames& table = FormatNames();
  std::lock_guard<std::mutex> guard(table.mutex);
  for (std::size_t i = 0; i < table.names.size(); ++i)
    if (SameName(table.names[i], name)) return FirstNamedFormat + static_cast<TClipboardFormat>(i);
  table.names.push_back(name);
  return FirstNamedFormat + static_cast<TClipboardFormat>(table.names.size() - 1);
}

std::string ClipboardFormatName(TClipboardFormat format) {
  TFormatNames& table = FormatNames();
  std::lock_guard<std::mutex> guard(table.mutex);
  // Numbers below 0xC000 or past the last registered name give an empty string.
  if (format < FirstNamedFormat || format - FirstNamedFormat >= table.names.size()) return {};
  return table.names[format - FirstNamedFormat];
}

TClipboardData::~TClipboardData() { Clear(); }

bool TClipboardData::SetAsBytes(TClipboardFormat format, std::vector<std::uint8_t> bytes) {
  // Accepts, when set, can refuse a format and size; a refused block leaves any earlier block of
  // that format in place.
  if (Accepts && !Accepts(format, bytes.size())) return false;
  for (auto& block : blocks_) {
    if (block.first == format) {
      block.second = std::move(bytes);
      return true;
    }
  }
  blocks_.emplace_back(format, std::move(bytes));
  return true;
}

const std::vector<std::uint8_t>* TClipboardData::Bytes(TClipboardFormat format) const {
  for (const auto& block : blocks_)
    if (block.first == format) return &block.second;
  return nullptr;
}

std::vector<TClipboardFormat> TClipboardData::Formats() const {
  std::vector<TClipboardFormat> formats;
  for (const auto& block : blocks_) formats.push_back(block.first);
  return formats;
}

void TClipboardData::SetPalette(HPALETTE palette) {
  palette_.reset(palette);
}

void TClipboardData::Clear() {
  blocks_.clear();
  // Passing 0 leaves no palette held after the blocks are gone.
  SetPalette(0);
}

TClipboardData& Clipboard() {
  static TClipboardData clipboard;
  return clipboard;
}
