// libFuzzer target: arbitrary bytes read as an initialisation file, then written back with and
// without a change. Reading never fails; written back unchanged the text is the input byte for
// byte; after one write every line the write did not touch is still there, byte for byte and in
// order, and the key reads back exactly as written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "os/ini_file.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::size_t next = end == std::string::npos ? text.size() : end + 1;
    out.push_back(text.substr(start, next - start));
    start = next;
  }
  return out;
}

// The output is the input with one stretch of at most one line replaced by at most three lines
// (a replaced key line; or a key line, a section header and a line end given to the line before).
void RequireOneLocalChange(const std::string& before, const std::string& after) {
  const std::vector<std::string> a = Lines(before), b = Lines(after);
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
    ++suffix;
  const std::size_t removed = a.size() - prefix - suffix, added = b.size() - prefix - suffix;
  FUZZ_CHECK(removed <= 1 && added <= 3, "a write changed more than one line");
  // A line that was taken away comes back with its text unchanged unless it was the key's line.
  if (removed == 1 && added >= 2) FUZZ_CHECK(b[prefix].rfind(a[prefix], 0) == 0, "a line taken away came back changed");
}

void Exercise(const std::string& text, const std::string& section, const std::string& key, const std::string& value) {
  os::TIniFile ini = os::TIniFile::FromText(text);
  FUZZ_CHECK(ini.Text() == text, "the text read does not write back as it was");
  (void)ini.ReadString(section, key, "default");
  try {
    ini.WriteString(section, key, value);
  } catch (const os::EIniFileError&) {
    FUZZ_CHECK(ini.Text() == text, "a refused write changed the text");
    return;
  }
  const std::string written = ini.Text();
  RequireOneLocalChange(text, written);
  // Blanks at the ends and quotes around the value included.
  FUZZ_CHECK(ini.ReadString(section, key, "default") == value, "the key does not read back as written");
  // The written text reads the same when read again.
  FUZZ_CHECK(os::TIniFile::FromText(written).ReadString(section, key, "default") == value,
             "the written text reads another value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Exercise(text, "Setup", "OutputDir", "/home/user/out put");
  Exercise(text, "Setup", "OutputDir", "/tmp/sp ");
  Exercise(text, "Setup", "OutputFormat", "3");
  Exercise(text, "Other", "Key", "");
  // Names and a value taken from the input's own first line, so the fuzzer reaches odd names.
  const std::size_t cut = text.find('\n');
  const std::string first = text.substr(0, cut == std::string::npos ? text.size() : cut);
  const std::size_t third = first.size() / 3;
  Exercise(text, first.substr(0, third), first.substr(third, third), first.substr(2 * third));
  return 0;
}
