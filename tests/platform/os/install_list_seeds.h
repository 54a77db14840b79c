#pragma once
// Install lists for the fuzz target to start from: lists as the setup writes them, and lines that
// aim at the fixture's planted links ("@" stands for the fixture's root).
#include <string>
#include <vector>

std::vector<std::string> InstallListSeeds();
