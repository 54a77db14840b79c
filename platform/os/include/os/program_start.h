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
};

using ProgramStarter = std::function<bool(const ProgramStartRequest&)>;

// Starts the program through the current starter. True when it was started.
bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments = {});

// Replaces the starter; an empty function puts the real one back. Returns the one before.
ProgramStarter SetProgramStarter(ProgramStarter starter);

// The real start: the program by its path (no search, no shell) in a session of its own, adopted
// by init so that it never lingers as a child of ours. False when it could not be executed.
bool SpawnDetached(const ProgramStartRequest& request);

}  // namespace os
