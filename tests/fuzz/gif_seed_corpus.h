#pragma once
// Seed inputs for the GIF loading fuzz target: files our own writer makes (every extension kind,
// both coders, interlace, local and global tables) and byte-built files that sit on the edges of
// the format (cut short, damaged codes, odd block sizes, padding, huge sizes without data).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> GIFSeedCorpus();
