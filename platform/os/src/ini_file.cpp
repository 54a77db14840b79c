#include "os/ini_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "gdi/file_replace.h"

namespace os {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t npos = std::string::npos;

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  // A lone carriage return inside a line is only text, but at its end it is trimmed like a blank.
  while (!s.empty() && (Blank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (Blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The line without its line end.
std::string_view Content(const std::string& line) {
  std::string_view s(line);
  if (!s.empty() && s.back() == '\n') {
    s.remove_suffix(1);
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  }
  return s;
}

bool HasLineEnd(const std::string& line) { return !line.empty() && line.back() == '\n'; }

bool IsComment(std::string_view trimmed) { return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#'); }

// The section named by a header line, when the line is one.
bool HeaderName(const std::string& line, std::string_view& name) {
  std::string_view t = Trim(Content(line));
  if (t.empty() || t[0] != '[') return false;
  t.remove_prefix(1);
  std::size_t close = t.find(']');
  name = Trim(close == npos ? t : t.substr(0, close));
  return true;
}

// The key of a key line and where its "=" stands in the line, when the line is one.
bool KeyOf(const std::string& line, std::string_view& key, std::size_t& equals) {
  std::string_view c = Content(line);
  std::string_view t = Trim(c);
  if (t.empty() || IsComment(t) || t[0] == '[') return false;
  equals = c.find('=');
  if (equals == npos) return false;
  key = Trim(c.substr(0, equals));
  return true;
}

bool HoldsLineEnd(std::string_view s) { return s.find_first_of("\r\n") != npos; }

bool BlankAround(std::string_view s) { return !s.empty() && (Blank(s.front()) || Blank(s.back())); }

bool Quoted(std::string_view s) { return s.size() >= 2 && s.front() == '"' && s.back() == '"'; }

// A value that reading would change (its blanks at either end trimmed) is stored between double
// quotes, and so is one that itself begins and ends with a quote, so that the pair can be told from
// its own. Every other value is stored as it is.
bool NeedsQuotes(std::string_view value) { return BlankAround(value) || Quoted(value); }

// A value as read takes one pair of quotes away only where the writer put it: around a text that
// needs them. Files stored before values were quoted hold "dq3" or "a b" as typed, and those read
// as they always did.
std::string_view Unquoted(std::string_view trimmed) {
  if (Quoted(trimmed) && NeedsQuotes(trimmed.substr(1, trimmed.size() - 2)))
    trimmed = trimmed.substr(1, trimmed.size() - 2);
  return trimmed;
}

std::string Stored(std::string_view value) {
  if (NeedsQuotes(value)) return "\"" + std::string(value) + "\"";
  return std::string(value);
}

}  // namespace

TIniFile::TIniFile(fs::path fileName) : fileName_(std::move(fileName)) {
  std::error_code ec;
  if (!fs::is_regular_file(fileName_, ec)) return;
  std::ifstream in(fileName_, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return;
  Parse(std::move(text).str());
}

TIniFile TIniFile::FromText(std::string text) {
  TIniFile ini;
  ini.Parse(std::move(text));
  return ini;
}

void TIniFile::Parse(std::string text) {
  lines_.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::size_t next = end == npos ? text.size() : end + 1;
    lines_.emplace_back(text, start, next - start);
    start = next;
  }
  modified_ = false;
}

std::string TIniFile::Text() const {
  std::string out;
  for (const std::string& line : lines_) out += line;
  return out;
}

std::size_t TIniFile::FindSection(std::string_view section) const {
  std::string_view wanted = Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (HeaderName(lines_[i], name) && SameName(name, wanted)) return i;
  }
  return npos;
}

std::size_t TIniFile::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  std::string_view name;
  while (i < lines_.size() && !HeaderName(lines_[i], name)) ++i;
  return i;
}

std::size_t TIniFile::FindKey(std::size_t header, std::string_view key) const {
  std::string_view wanted = Trim(key);
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    std::string_view k;
    std::size_t equals;
    if (KeyOf(lines_[i], k, equals) && SameName(k, wanted)) return i;
  }
  return npos;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  const std::size_t header = FindSection(section);
  if (header == npos) return std::string(defaultValue);
  const std::size_t line = FindKey(header, key);
  if (line == npos) return std::string(defaultValue);
  std::string_view k;
  std::size_t equals = 0;
  KeyOf(lines_[line], k, equals);
  return std::string(Unquoted(Trim(Content(lines_[line]).substr(equals + 1))));
}

std::string TIniFile::LineEnd() const {
  // New lines follow the file's own habit; a file without any line end gets the platform's.
  for (const std::string& line : lines_) {
    if (!HasLineEnd(line)) continue;
    return line.size() >= 2 && line[line.size() - 2] == '\r' ? "\r\n" : "\n";
  }
  return "\n";
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (section.empty() || HoldsLineEnd(section) || section.find(']') != npos || BlankAround(section))
    throw EIniFileError("Invalid section name");
  if (key.empty() || HoldsLineEnd(key) || key.find('=') != npos || key[0] == '[' || key[0] == ';' ||
      key[0] == '#' || BlankAround(key))
    throw EIniFileError("Invalid key name");
  if (HoldsLineEnd(value)) throw EIniFileError("Invalid value");

  const std::string eol = LineEnd();
  const std::string stored = Stored(value);
  const std::string keyLine = std::string(key) + "=" + stored;
  std::size_t header = FindSection(section);
  if (header == npos) {
    if (!lines_.empty() && !HasLineEnd(lines_.back())) lines_.back() += eol;
    lines_.push_back("[" + std::string(section) + "]" + eol);
    lines_.push_back(keyLine + eol);
    modified_ = true;
    return;
  }
  std::size_t line = FindKey(header, key);
  if (line != npos) {
    std::string& text = lines_[line];
    std::string_view content = Content(text);
    std::string_view k;
    std::size_t equals = 0;
    KeyOf(text, k, equals);
    std::size_t valueStart = equals + 1;
    while (valueStart < content.size() && Blank(content[valueStart])) ++valueStart;
    std::string replaced = std::string(content.substr(0, valueStart)) + stored +
                           text.substr(content.size());
    if (replaced != text) {
      text = std::move(replaced);
      modified_ = true;
    }
    return;
  }
  std::size_t at = SectionEnd(header);
  while (at > header + 1 && Trim(Content(lines_[at - 1])).empty()) --at;
  if (!HasLineEnd(lines_[at - 1])) lines_[at - 1] += eol;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), keyLine + eol);
  modified_ = true;
}

void TIniFile::UpdateFile() {
  if (!modified_) return;
  if (fileName_.empty()) throw EIniFileError("No file to write");
  // The replacement keeps the permissions of the file it replaces; a new file gets the usual ones.
  std::error_code ec;
  if (!ReplaceFile(fileName_, Text(), std::nullopt, ec))
    throw EIniFileError("Cannot write " + fileName_.string() + ": " + ec.message());
  modified_ = false;
}

}  // namespace os
