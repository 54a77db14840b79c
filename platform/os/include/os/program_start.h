#pragma once
// Starts another program, detached, so that it outlives the one that started it. The start is a
// seam: tests put their own starter in and read what was asked.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace os {

struct ProgramStartRequest {
  std::filesystem::path Program;
  std::vector<std::string> Arguments;
  // When set, the program started is the file this descriptor holds, and Program only names it
  // (as the program's first argument, and for a starter that records it): no name is looked up,
  // so a file renamed over that name since, or a folder moved into the place of its folder, is
  // not what runs. The descriptor stays the caller's.
  int ProgramFd = -1;
};

using ProgramStarter = std::function<bool(const ProgramStartRequest&)>;

// Starts the program through the current starter. True when it was started.
bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments = {});

// Starts the file that programFd holds (open for reading, with no writer left) through the
// current starter, under the name program. True when it was started.
bool StartProgramFile(int programFd, const std::filesystem::path& program, const std::vector<std::string>& arguments = {});

// Replaces the starter; an empty function puts the real one back. Returns the one before.
ProgramStarter SetProgramStarter(ProgramStarter starter);

// The real start: the program by its path (no search, no shell), or the file its descriptor holds,
// in a session of its own, adopted by init so that it never lingers as a child of ours. False when
// it could not be executed.
bool SpawnDetached(const ProgramStartRequest& request);

}  // namespace os
