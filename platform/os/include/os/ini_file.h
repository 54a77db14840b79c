#pragma once
// An initialisation file ("Setup.ini"): sections in square brackets, each followed by
// "key=value" lines. The file is edited, not rewritten: every line the program does not change
// stays byte for byte as it was (comments, blank lines, foreign sections and keys, unknown text,
// the line ends and a missing final line end), and a written key changes only its value.
//
// Reading as the Windows profile functions do: section and key names compare ignoring ASCII case
// and the blanks around them; the first matching section and, in it, the first matching key win;
// a value is the text after the first "=" without the blanks around it; lines starting with ";"
// or "#" are comments. Reading never fails: a missing or unreadable file reads as empty.
//
// A value with a blank (space or tab) at either end, or one that itself begins and ends with a
// double quote, is written between double quotes; every other value is written as it is. Reading
// takes one pair of quotes away only around such a text, so every value written reads back
// exactly as written, and a file written before values were quoted ("dq3", "a b" or "" as the user
// typed them) reads as it always did; only a value stored between quotes with blanks at the ends
// inside them (" a"), or one whose inside is itself between quotes (""x""), reads otherwise.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/exceptions.h"

namespace os {

class EIniFileError : public Exception { using Exception::Exception; };

class TIniFile {
public:
  // Reads the file when it exists; nothing is written until UpdateFile.
  explicit TIniFile(std::filesystem::path fileName);
  // Parses text as the file's content (no file behind it until UpdateFile names one).
  static TIniFile FromText(std::string text);

  const std::filesystem::path& FileName() const { return fileName_; }

  // The value of the key in the section, or defaultValue when the section or the key is missing.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  // Sets the key's value (between quotes when it needs them, see above): the first matching key
  // line keeps everything before its value and gets the new value in place of the old one; a
  // missing key is added after the last non-blank line of the section; a missing section is added
  // at the end of the file. Names and values that the file could not hold on one line (line ends,
  // a "=" or a leading "[" in a key, blanks around names) raise EIniFileError and change nothing.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // The file's content as it stands.
  std::string Text() const;
  // True when a write changed the content since it was read or last stored.
  bool Modified() const { return modified_; }
  // Stores the content when it was modified: written beside the file and renamed over it once
  // complete, so a failed store leaves the file as it was. Raises EIniFileError with the reason.
  void UpdateFile();

private:
  TIniFile() = default;
  void Parse(std::string text);
  // The index of the first line of the section's header, or npos.
  std::size_t FindSection(std::string_view section) const;
  // The line after the section's header where its body ends (the next header or the end).
  std::size_t SectionEnd(std::size_t header) const;
  std::size_t FindKey(std::size_t header, std::string_view key) const;
  std::string LineEnd() const;

  std::filesystem::path fileName_;
  // Each line with its own line end ("\n", "\r\n", "\r" or none for a last line without one).
  std::vector<std::string> lines_;
  bool modified_ = false;
};

}  // namespace os
