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

// The keys of an entry that starts program (run with no arguments) in folder. For UTF-8 names:
// Exec with the program as its one argument, and Path. The loaders read no other text than UTF-8,
// GLib's does not find a program whose Exec spells a '%' as "%%", and no string value may hold a
// control character; so for a name that is not UTF-8, or holds a control character other than
// tab, or a program name that holds a '%', Exec has sh go to the folder and start the program,
// their bytes written as printf's octal escapes, and there is no Path (nor the cd, for an empty
// folder).
std::vector<std::pair<std::string, std::string>> DesktopProgramKeys(const std::string& program,
                                                                    const std::string& folder);

// The Exec value that hands document (a file or a web address) to the desktop's opener:
// "xdg-open <argument>", or, for a document whose name is not UTF-8 or holds a control character
// other than tab, sh starting xdg-open with the name's bytes written as printf's octal escapes.
// A '%' is no reason for that: GLib reads "%%" in an argument as a '%'.
std::string DesktopOpenExec(const std::string& document);

// The text of the entry named name that the keys start (DesktopProgramKeys, or an Exec of
// DesktopOpenExec), with the keys the launcher and the menu entries share.
std::string DesktopApplicationText(const std::string& name, std::vector<std::pair<std::string, std::string>> start);

// The text of a desktop entry: a "[Desktop Entry]" group with the keys in the order given; the
// values are made UTF-8 (Utf8Text) and escaped here, so no entry holds a line the loaders refuse.
std::string DesktopEntryText(const std::vector<std::pair<std::string, std::string>>& keys);

}  // namespace os
