#pragma once
// Freedesktop desktop entries (".desktop" and ".directory" files): the text of one, with its
// values escaped.
#include <string>
#include <utility>
#include <vector>

namespace os {

// One argument of an Exec line: as it is when it holds no reserved sign, else in double quotes
// with '"', '`', '$' and '\' escaped by a backslash; a '%' is doubled in either case. The result
// is still to be escaped as a string value (DesktopEntryValue).
std::string DesktopExecArgument(const std::string& argument);

// A string value of a desktop entry: '\' becomes "\\", and tab, carriage return and line feed
// their escapes "\t", "\r" and "\n", so the value stays on its one line.
std::string DesktopEntryValue(const std::string& value);

// A desktop entry's name part from a free text: letters, digits, '-', '_' and '.' stay, anything
// else becomes '-'; a result that would be empty or start with '.' is prefixed with '_'.
std::string DesktopFileStem(const std::string& text);

// text as UTF-8: a well-formed text stays as it is; in any other, each ill-formed part (a stray
// byte, or the start of a sequence that breaks off) becomes one U+FFFD.
std::string Utf8Text(const std::string& text);

// The text of a desktop entry: a "[Desktop Entry]" group with the keys in the order given; the
// values are made UTF-8 (Utf8Text) and escaped here, so no entry holds a line the loaders refuse.
std::string DesktopEntryText(const std::vector<std::pair<std::string, std::string>>& keys);

}  // namespace os
