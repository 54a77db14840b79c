#pragma once
// An installation folder as someone who may write it could leave it, for the tests of the walk to
// a listed file and of the removal: a folder elsewhere with a file worth keeping, a link planted as
// a folder below the installation ("LibAV/escape") and one planted as a file ("link to precious"),
// and the user's own way to the folder through a link above it ("via"). Made afresh in a folder of
// the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "os/install_list.h"

namespace install_tree_test {
namespace fs = std::filesystem;

class HostileInstallTree : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(TARNIVO_TEST_TMP) / "install_tree" / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    root_ = fs::canonical(root_);
    install_ = root_ / "Tarnivo";
    outside_ = root_ / "outside";
    fs::create_directories(install_ / "LibAV");
    fs::create_directories(outside_);
    fs::create_directories(root_ / "Desktop");
    Write(install_ / "Tarnivo", "program");
    Write(install_ / "LibAV" / "libmyutil.so", "library");
    Write(outside_ / "precious", "keep me");
    fs::create_directory_symlink(outside_, install_ / "LibAV" / "escape");
    fs::create_symlink(outside_ / "precious", install_ / "link to precious");
    // The user's own way to the folder may pass through a link above it.
    fs::create_directory_symlink(root_, root_ / "via");
    scope_.InstallFolder = install_;
    scope_.Launcher = root_ / "Desktop" / "Tarnivo.desktop";
  }

  static void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

  fs::path root_, install_, outside_;
  os::TRemovalScope scope_;
};

}  // namespace install_tree_test
