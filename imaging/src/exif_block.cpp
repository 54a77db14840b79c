// The EXIF block of our JPEG files: "Exif\0\0", then a little-endian TIFF structure whose IFD0
// holds Make, Model and Software as ASCII fields and points to an Exif sub-IFD that carries the
// Exif version; the values longer than four bytes follow each directory.
#include "imaging/still_writers.h"
#include "writer_support.h"

namespace {

constexpr std::uint16_t kAscii = 2, kLong = 4, kUndefined = 7;

struct Field {
  std::uint16_t tag, type;
  std::uint32_t count;
  std::vector<std::uint8_t> value;
};

// Writes one directory at the current end of tiff (offsets count from the TIFF header) followed
// by its long values.
void PutDirectory(writer::Bytes& tiff, const std::vector<Field>& fields) {
  const std::uint32_t start = static_cast<std::uint32_t>(tiff.data.size());
  std::uint32_t extra = start + 2 + static_cast<std::uint32_t>(fields.size()) * 12 + 4;
  writer::Bytes tail;
  tiff.U16(static_cast<std::uint32_t>(fields.size()));
  for (const Field& f : fields) {
    tiff.U16(f.tag);
    tiff.U16(f.type);
    tiff.U32(f.count);
    if (f.value.size() <= 4) {
      std::vector<std::uint8_t> inline4 = f.value;
      inline4.resize(4, 0);
      tiff.Append(inline4.data(), 4);
    } else {
      tiff.U32(extra);
      tail.Append(f.value.data(), f.value.size());
      if (f.value.size() & 1) tail.U8(0);  // values start on word boundaries
      extra = start + 2 + static_cast<std::uint32_t>(fields.size()) * 12 + 4 + static_cast<std::uint32_t>(tail.data.size());
    }
  }
  tiff.U32(0);  // no next directory
  tiff.Append(tail.data.data(), tail.data.size());
}

Field AsciiField(std::uint16_t tag, const std::string& text) {
  Field f{tag, kAscii, static_cast<std::uint32_t>(text.size() + 1), {}};
  f.value.assign(text.begin(), text.end());
  f.value.push_back(0);
  return f;
}

}  // namespace

std::vector<std::uint8_t> BuildExifBlock(const std::string& make, const std::string& model, const std::string& software) {
  // One APP1 segment holds at most 65533 bytes of payload.
  if (make.size() + model.size() + software.size() > 60000) throw EInvalidGraphicOperation("EXIF fields too long");
  std::vector<Field> ifd0;
  if (!make.empty()) ifd0.push_back(AsciiField(0x010F, make));
  if (!model.empty()) ifd0.push_back(AsciiField(0x0110, model));
  if (!software.empty()) ifd0.push_back(AsciiField(0x0131, software));
  ifd0.push_back(Field{0x8769, kLong, 1, {0, 0, 0, 0}});  // Exif sub-IFD offset, filled in below

  writer::Bytes tiff;
  tiff.Text("II");
  tiff.U16(42);
  tiff.U32(8);
  // The sub-IFD follows IFD0 and its values; work out where that is before writing IFD0.
  writer::Bytes probe;
  probe.data.resize(8);
  PutDirectory(probe, ifd0);
  const std::uint32_t subIfd = static_cast<std::uint32_t>(probe.data.size());
  ifd0.back().value = {static_cast<std::uint8_t>(subIfd), static_cast<std::uint8_t>(subIfd >> 8),
                       static_cast<std::uint8_t>(subIfd >> 16), static_cast<std::uint8_t>(subIfd >> 24)};
  PutDirectory(tiff, ifd0);
  PutDirectory(tiff, {Field{0x9000, kUndefined, 4, {'0', '2', '3', '0'}}});

  writer::Bytes block;
  block.Text("Exif");
  block.U8(0);
  block.U8(0);
  block.Append(tiff.data.data(), tiff.data.size());
  return block.data;
}
