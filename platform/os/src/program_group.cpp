/*
 * Carries out program-group macros by writing desktop menu files under a data folder.
 * ParseGroupCommands turns text such as [CreateGroup(Games)][AddItem("/usr/bin/x",X)] into
 * commands, and TProgramGroupService runs them in order. OpenLink must succeed first and creates
 * the applications and desktop-directories folders. CreateGroup writes a folder and a .directory
 * file and makes that group current, AddItem writes a .desktop entry into the current group, and
 * DeleteGroup removes both. A macro stops at its first failing command.
 */
#include "os/program_group.h"

#include <unistd.h>

#include <system_error>

#include "gdi/file_replace.h"
#include "os/desktop_entry.h"
#include "os/user_dirs.h"

namespace os {
namespace fs = std::filesystem;

namespace {

// rw-r--r--: readable by everyone, writable only by the owner.
constexpr fs::perms kEntryMode =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

// "https://…", "mailto:…": a scheme of two or more letters, digits, '+', '-' or '.' and a colon.
bool IsAddress(const std::string& text) {
  std::size_t colon = text.find(':');
  // A single letter before the colon, as in "C:", is not taken for a scheme.
  if (colon == std::string::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = text[i];
    // The first character must be a letter; digits, '+', '-' and '.' are allowed only after it.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

bool IsProgram(const fs::path& path) {
  std::error_code ec;
  // Only an absolute path to an executable regular file counts, so a bare command name does not.
  return path.is_absolute() && fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

// Each command is [Name] or [Name(arg,...)], with nothing allowed between commands, not even
// blanks. On false, commands keeps those parsed before the error.
bool ParseGroupCommands(const std::string& text, std::vector<TGroupCommand>& commands) {
  commands.clear();
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    if (text[i] != '[') return false;
    ++i;
    TGroupCommand command;
    while (i < n && text[i] != '(' && text[i] != ']') command.Name += text[i++];
    if (command.Name.empty()) return false;
    if (i < n && text[i] == '(') {
      ++i;
      // Arguments up to the closing parenthesis; a quoted one may hold anything.
      while (true) {
        std::string arg;
        // Inside quotes a doubled quote stands for one, so "a""b" gives a"b; an unclosed quote
        // fails.
        if (i < n && text[i] == '"') {
          ++i;
          while (true) {
            if (i >= n) return false;
            if (text[i] == '"') {
              if (i + 1 < n && text[i + 1] == '"') {
                arg += '"';
                i += 2;
                continue;
              }
              ++i;
              break;
            }
            arg += text[i++];
          }
        } else {
          while (i < n && text[i] != ',' && text[i] != ')') {
            // Blanks are kept, so "( a)" gives " a".
            if (text[i] == '"' || text[i] == '[' || text[i] == ']') return false;
            arg += text[i++];
          }
        }
        // "()" gives one empty argument, and "(a,)" gives "a" and "".
        command.Arguments.push_back(arg);
        if (i >= n) return false;
        if (text[i] == ',') {
          ++i;
          continue;
        }
        if (text[i] == ')') {
          ++i;
          break;
        }
        return false;
      }
    }
    if (i >= n || text[i] != ']') return false;
    ++i;
    commands.push_back(std::move(command));
  }
  // Empty text parses to no commands and is refused.
  return !commands.empty();
}

// The inverse of the quoted form above: a"b becomes "a""b", which ParseGroupCommands reads back as
// a"b.
std::string QuoteGroupArgument(const std::string& argument) {
  std::string out = "\"";
  for (char c : argument) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

fs::path TProgramGroupService::DataFolder() const { return dataFolder_.empty() ? XdgDataHome() : dataFolder_; }

fs::path TProgramGroupService::GroupFile(const std::string& group) const {
  return DataFolder() / "desktop-directories" / (DesktopFileStem(group) + ".directory");
}

fs::path TProgramGroupService::GroupFolder(const std::string& group) const {
  return DataFolder() / "applications" / DesktopFileStem(group);
}

bool TProgramGroupService::OpenLink() {
  std::error_code ec;
  fs::path data = DataFolder();
  fs::create_directories(data / "applications", ec);
  // The is_directory check refuses a name that exists but is not a folder, whatever
  // create_directories reported.
  if (ec || !fs::is_directory(data / "applications", ec)) return open_ = false;
  fs::create_directories(data / "desktop-directories", ec);
  if (ec || !fs::is_directory(data / "desktop-directories", ec)) return open_ = false;
  // A fresh link forgets the current group, so each OpenLink needs a CreateGroup before any
  // AddItem.
  currentGroup_.clear();
  return open_ = true;
}

bool TProgramGroupService::ExecuteMacro(const std::string& commands) {
  // Every macro is recorded, even one refused because no link is open or because it does not
  // parse.
  executed_.push_back(commands);
  if (!open_) return false;
  std::vector<TGroupCommand> parsed;
  if (!ParseGroupCommands(commands, parsed)) return false;
  for (const TGroupCommand& command : parsed) {
    bool ok = false;
    if (command.Name == "CreateGroup") ok = CreateGroup(command.Arguments);
    else if (command.Name == "AddItem") ok = AddItem(command.Arguments);
    else if (command.Name == "DeleteGroup") ok = DeleteGroup(command.Arguments);
    // An unknown command name leaves ok false and stops the macro; the commands before it stay
    // done.
    if (!ok) return false;
  }
  return true;
}

bool TProgramGroupService::CreateGroup(const std::vector<std::string>& args) {
  // One or two arguments are accepted, but only the first, the group name, is used.
  if (args.empty() || args.size() > 2 || args[0].empty()) return false;
  std::error_code ec;
  fs::create_directories(GroupFolder(args[0]), ec);
  if (ec) return false;
  std::string text = DesktopEntryText({{"Type", "Directory"}, {"Version", "1.4"}, {"Name", args[0]}});
  if (!ReplaceFile(GroupFile(args[0]), text, kEntryMode, ec)) return false;
  // This is set only after both writes succeed, so a failed CreateGroup leaves the previous group
  // current.
  currentGroup_ = args[0];
  return true;
}

bool TProgramGroupService::AddItem(const std::vector<std::string>& args) {
  if (currentGroup_.empty() || args.empty() || args[0].empty()) return false;
  const std::string& target = args[0];
  // Without a second argument the entry is named after the target's last part: "/opt/app/run"
  // gives "run".
  std::string name = args.size() > 1 && !args[1].empty() ? args[1] : fs::path(target).filename().string();
  auto start = !IsAddress(target) && IsProgram(target)
                   ? DesktopProgramKeys(target, fs::path(target).parent_path().string())
                   : std::vector<std::pair<std::string, std::string>>{{"Exec", DesktopOpenExec(target)}};
  std::error_code ec;
  fs::path file = GroupFolder(currentGroup_) / (DesktopFileStem(name) + ".desktop");
  return ReplaceFile(file, DesktopApplicationText(name, std::move(start)), kEntryMode, ec);
}

bool TProgramGroupService::DeleteGroup(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty()) return false;
  std::error_code ec;
  fs::path folder = GroupFolder(args[0]);
  bool found = false;
  // Only the entries a group holds go; anything else keeps the folder in place.
  if (fs::is_directory(fs::symlink_status(folder, ec))) {
    found = true;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code e;
      // A link whose name ends in .desktop is not a regular file under symlink_status, so it stays
      // and keeps the folder.
      if (it->path().extension() == ".desktop" && fs::is_regular_file(it->symlink_status(e))) fs::remove(it->path(), e);
    }
    // Failures here go unreported: found stays true for a folder that existed, even if it could
    // not be removed.
    fs::remove(folder, ec);
  }
  fs::path file = GroupFile(args[0]);
  if (fs::is_regular_file(fs::symlink_status(file, ec))) {
    found = true;
    fs::remove(file, ec);
  }
  if (currentGroup_ == args[0]) currentGroup_.clear();
  // True when the folder or the group file existed, false only when neither did.
  return found;
}

}  // namespace os
