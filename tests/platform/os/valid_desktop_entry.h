#pragma once
// The desktop's own judge of an entry the services wrote: desktop-file-validate.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../setup/install_env.h"

namespace install_test {

inline void ExpectValidEntry(const std::filesystem::path& file) {
  std::string output;
  int rc = RunCommand("desktop-file-validate " + Quoted(file), &output);
  EXPECT_EQ(rc, 0) << file << "\n" << output << "\n" << ReadFile(file);
  // Empty, not only free of errors: the validator warns about lines that are not UTF-8.
  EXPECT_EQ(output, "") << file << "\n" << ReadFile(file);
}

}  // namespace install_test
