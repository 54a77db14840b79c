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

bool IsUtf8(const std::string& text) {
  bool wellFormed = true;
  for (std::size_t i = 0; i < text.size() && wellFormed; i += Utf8Sequence(text, i, wellFormed)) {
  }
  return wellFormed;
}

// Whether name can go into an entry as the text it is. The loaders read only UTF-8, and
// desktop-file-validate refuses a control character in a string value. Only the tab is kept, which
// it and GLib both take written "\t"; a line break is left to sh, as for a name that is not UTF-8,
// not to each loader's reading of "\n" and "\r" inside an Exec's quotes. For the name Exec starts
// (program), a '%' goes to sh too: GLib looks for the program under its name as the line spells
// it, "%%" and all, though it reads "%%" in the arguments as the '%' it stands for.
bool IsPlainName(const std::string& name, bool program) {
  for (unsigned char c : name)
    if ((c < 0x20 && c != '\t') || c == 0x7F || (program && c == '%')) return false;
  return IsUtf8(name);
}

// printf's format for the bytes of value, to go between single quotes: ASCII whatever the bytes
// are, as every byte but a few plain signs is a three-digit octal escape, which also keeps the
// quote and printf's own '%' and '\' out of the way. A leading '-' is escaped too, or printf would
// take it for an option.
std::string PrintfFormat(const std::string& value) {
  static const std::string plain = " +,-./_";
  std::string out;
  for (unsigned char c : value) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (letter || (plain.find(static_cast<char>(c)) != std::string::npos && !(c == '-' && out.empty()))) {
      out += static_cast<char>(c);
    } else {
      out += '\\';
      out += static_cast<char>('0' + (c >> 6));
      out += static_cast<char>('0' + ((c >> 3) & 7));
      out += static_cast<char>('0' + (c & 7));
    }
  }
  return out;
}

// A value given to sh in ASCII: Word is the word that expands to its bytes, once the commands of
// Setup (empty, or ending in "&& ") have run. $(…) drops trailing line feeds, so a value that ends
// in one is fetched with a '.' after it into variable name, and the '.' is cut off again.
struct TShellValue {
  std::string Setup;
  std::string Word;
};

TShellValue ShellValue(const std::string& value, const std::string& name) {
  if (value.empty() || value.back() != '\n') return {"", "\"$(printf '" + PrintfFormat(value) + "')\""};
  return {name + "=$(printf '" + PrintfFormat(value) + ".') && ", "\"${" + name + "%.}\""};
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

std::vector<std::pair<std::string, std::string>> DesktopProgramKeys(const std::string& program,
                                                                    const std::string& folder) {
  if (IsPlainName(program, true) && IsPlainName(folder, false))
    return {{"Exec", DesktopExecArgument(program)}, {"Path", folder}};
  // The bytes of the names go in as sh's printf escapes, ASCII that every loader takes, and sh
  // goes to the folder itself in place of Path. cd -P, as the loaders' chdir() does not read ".."
  // as a step back along the name either.
  const TShellValue dir = ShellValue(folder, "d"), exe = ShellValue(program, "p");
  std::string script = folder.empty() ? exe.Setup + "exec " + exe.Word
                                      : dir.Setup + exe.Setup + "cd -P " + dir.Word + " && exec " + exe.Word;
  return {{"Exec", "sh -c " + DesktopExecArgument(script)}};
}

std::string DesktopOpenExec(const std::string& document) {
  if (IsPlainName(document, false)) return "xdg-open " + DesktopExecArgument(document);
  const TShellValue doc = ShellValue(document, "a");
  return "sh -c " + DesktopExecArgument(doc.Setup + "exec xdg-open " + doc.Word);
}

std::string DesktopApplicationText(const std::string& name, std::vector<std::pair<std::string, std::string>> start) {
  std::vector<std::pair<std::string, std::string>> keys{{"Type", "Application"}, {"Version", "1.4"}, {"Name", name}};
  for (auto& key : start) keys.push_back(std::move(key));
  keys.emplace_back("Terminal", "false");
  keys.emplace_back("Categories", "AudioVideo;Video;");
  return DesktopEntryText(keys);
}

std::string DesktopEntryText(const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string text = "[Desktop Entry]\n";
  for (const auto& [key, value] : keys) text += key + "=" + DesktopEntryValue(Utf8Text(value)) + "\n";
  return text;
}

}  // namespace os
