#pragma once
// Checks on the libraries of a LibAV folder, before the loader maps them and after it has bound them.
#include <filesystem>
#include <string>
#include <vector>

// Whether file can be handed to the loader without it reading past the file's end: an ELF shared
// library of this program's class, byte order and machine, whose program headers, and the file
// part of every segment they describe, lie inside the file. (The loader maps the segments; a page
// of one that lies beyond the end of a cut-off copy kills the process when it is touched.) False
// with the reason in error.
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
