#pragma once
// The desktop's stand-in for the program manager's group commands. It takes the same command
// strings — "[CreateGroup(name,file)]", "[AddItem(command line,item name)]", "[DeleteGroup(name)]",
// one or more in a row — and keeps the groups as freedesktop menu entries in the user's data folder:
//
//   <data>/desktop-directories/<group>.directory   the group, with its name
//   <data>/applications/<group>/<item>.desktop     one entry per item (desktop file id
//                                                  "<group>-<item>.desktop")
//
// where <group> and <item> are the names made safe as file names (DesktopFileStem). An argument
// may be written in double quotes, so that it can hold commas, parentheses and blanks; inside
// them "" stands for one quotation mark. QuoteGroupArgument writes that form.
#include <filesystem>
#include <string>
#include <vector>

namespace os {

struct TGroupCommand {
  std::string Name;                    // "CreateGroup", "AddItem", "DeleteGroup"
  std::vector<std::string> Arguments;  // unquoted
};

// Splits a command string into its commands. False when it is not a row of well-formed
// "[Name(arguments)]" parts.
bool ParseGroupCommands(const std::string& text, std::vector<TGroupCommand>& commands);

// The argument in double quotes, with each quotation mark inside doubled.
std::string QuoteGroupArgument(const std::string& argument);

class TProgramGroupService {
public:
  // dataFolder empty: the user's data folder (XdgDataHome) at the time of connecting.
  explicit TProgramGroupService(std::filesystem::path dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

  // Opens the conversation: the data folder's two menu folders must exist or be made. False when
  // they cannot be, which is what a program manager that does not answer looks like.
  bool OpenLink();
  void CloseLink() { open_ = false; }
  bool Connected() const { return open_; }

  // Runs every command of the string in order; false when the link is closed, the string cannot
  // be parsed, or a command fails (the commands before it stay done). An item goes into the
  // group last created; its command line is one program, document or web address: a program is
  // started, anything else is handed to the desktop's opener (xdg-open).
  bool ExecuteMacro(const std::string& commands);

  // Every command string handed to ExecuteMacro, in order, as it was given.
  const std::vector<std::string>& Executed() const { return executed_; }

  std::filesystem::path DataFolder() const;
  std::filesystem::path GroupFile(const std::string& group) const;
  std::filesystem::path GroupFolder(const std::string& group) const;

private:
  bool CreateGroup(const std::vector<std::string>& args);
  bool AddItem(const std::vector<std::string>& args);
  bool DeleteGroup(const std::vector<std::string>& args);

  std::filesystem::path dataFolder_;
  bool open_ = false;
  std::string currentGroup_;
  std::vector<std::string> executed_;
};

}  // namespace os
