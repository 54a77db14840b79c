#pragma once
// Checks on the libraries of a LibAV folder, before the loader maps them and after it has bound them.
#include <filesystem>
#include <string>
#include <vector>

// Whether file can be handed to the loader without it reading past the file's end: an ELF shared
// library of this program's class, byte order and machine, whose program headers, and the file
// part of every segment they describe, lie inside the file. (The loader maps the segments; a page
// of one that lies beyond the end of a cut-off copy kills the process when it is touched.) Its
// soname must be its file name: the loader knows a library by its soname, and under another one
// the libraries that need it would be given the system's copy of it. It may need no sanitizer
// run-time that the program does not carry (the address sanitizer's ends a program that loads it
// late). False with the reason in
// error, before anything has been loaded: a failed load that never mapped the file's FFmpeg
// dependencies also leaves none of their process-wide allocations behind when they are unloaded.
bool CheckLibraryFile(const std::filesystem::path& file, std::string& error);

// One library the probe has loaded from its folder.
struct LoadedLibrary {
  std::string name;            // its file name in the folder, which is its soname
  std::filesystem::path file;  // the path it was loaded from
  void* handle = nullptr;      // dlopen's
};

// Whether every symbol the loaded libraries bind that belongs to one of them (its version names
// that library, or it lies in a file of that name) is bound into the very library of `libraries`,
// and not into a namesake from elsewhere that the loader found by soname. False with the reason
// in error.
bool CheckSymbolBindings(const std::vector<LoadedLibrary>& libraries, std::string& error);

// The files of every library loaded in the process now.
std::vector<std::string> LoadedFiles();

// Whether no library is loaded already under the soname of one of files from another file: the
// loader would give the libraries that need it that one. False with the reason in error.
bool CheckNoNamesakeLoaded(const std::vector<std::filesystem::path>& files, std::string& error);

// Before a load that failed after mapping is taken back: the libraries from elsewhere that it
// brought in (files not in `before`: the system's codec, network and crypto libraries) stay loaded
// for the rest of the run, so that what they allocated when loaded stays theirs and is not lost
// with them. Not kept: the libraries of `libraries`, their namesakes, and whatever needs them.
void KeepLibrariesFromElsewhere(const std::vector<std::string>& before, const std::vector<LoadedLibrary>& libraries);
