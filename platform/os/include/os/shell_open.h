#pragma once
// Hands a file, folder, web page or mail link to the desktop's opener. The opener is a seam: the
// program starts xdg-open, detached; tests put their own opener in and read what was asked.
#include <functional>
#include <string>

namespace os {

// What the caller wants done with the target. Both verbs come to the same thing on a Linux
// desktop (the target's default application), but the opener still learns which one was asked.
enum class ShellVerb { Default, Open };

struct ShellRequest {
  ShellVerb Verb = ShellVerb::Default;
  std::string Target;  // a path, or a URI such as "https://…" or "MAILTO:…"
};

// Returns true when the opener accepted the request; callers are free to ignore it.
using ShellOpener = std::function<bool(const ShellRequest&)>;

// Hands the target to the current opener.
bool ShellOpen(ShellVerb verb, const std::string& target);

// Replaces the opener; an empty function puts the desktop's opener back. Returns the one before.
ShellOpener SetShellOpener(ShellOpener opener);

// The desktop's opener: starts "xdg-open <target>" as a detached process, with the target as its
// one argument (never through a shell). Refuses an empty target and one that xdg-open would take
// for an option.
bool DesktopShellOpen(const ShellRequest& request);

// The text passed to xdg-open: a URI scheme is written in lower case ("MAILTO:x" → "mailto:x"),
// since xdg-open looks handlers up by the scheme as written; anything else is left alone.
std::string DesktopTarget(const std::string& target);

// A folder as it is handed to the opener. A typed folder keeps its "." and ".." for the system
// (os/typed_folder.h), but an opener may take ".." as text (GIO does), which after a link is
// another folder than the one the system reached: an absolute folder that holds "." or ".." is
// handed on as the system reaches it, a trailing "/" kept. Any other folder goes as it is.
std::string OpenerFolder(const std::string& folder);

}  // namespace os
