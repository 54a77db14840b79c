#include "os/desktop_entry.h"

namespace os {

namespace {

// The length of the well-formed UTF-8 sequence at text[i], or, when there is none, the length of
// its longest start that could still begin one (at least 1): the part one U+FFFD stands for, as
// Unicode recommends and Python's and the browsers' decoders do.
std::size_t Utf8Sequence(const std::string& text, std::size_t i, bool& wellFormed) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  wellFormed = true;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte; later ones are 80..BF
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;       // no overlong forms
    else if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    else if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  }
  wellFormed = false;
  if (length == 0) return 1;
  std::size_t n = 1;
  for (; n < length && i + n < text.size(); ++n) {
    const unsigned char c = byte(i + n);
    if (n == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return n;
  }
  wellFormed = n == length;
  return n;
}

}  // namespace

std::string DesktopExecArgument(const std::string& argument) {
  // The reserved signs of the Exec key; an argument with any of them (or an empty one) is quoted.
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  bool quote = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
  std::string out;
  if (quote) out += '"';
  for (char c : argument) {
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

std::string DesktopEntryValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::string DesktopFileStem(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                c == '.';
    out += keep ? static_cast<char>(c) : '-';
  }
  if (out.empty() || out.front() == '.') out.insert(out.begin(), '_');
  return out;
}

std::string Utf8Text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool wellFormed = true;
  for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
    n = Utf8Sequence(text, i, wellFormed);
    out += wellFormed ? text.substr(i, n) : std::string("\xEF\xBF\xBD");
  }
  return out;
}

std::string DesktopEntryText(const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string text = "[Desktop Entry]\n";
  for (const auto& [key, value] : keys) text += key + "=" + DesktopEntryValue(Utf8Text(value)) + "\n";
  return text;
}

}  // namespace os
