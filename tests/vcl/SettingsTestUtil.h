#pragma once
// A settings folder of its own for each test, and small file helpers.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/vcl/SettingsFiles.h"

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Template = (std::filesystem::temp_directory_path() / "settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    Root = Template;
    Folder = Root + "/config/tallowin";
    zv::settings::SetSettingsFolder(Folder);
  }
  void TearDown() override {
    zv::settings::SetSettingsFolder("");
    zv::settings::SetBeforeRenameHook({});
    std::error_code Error;
    std::filesystem::permissions(Root, std::filesystem::perms::owner_all, Error);
    std::filesystem::remove_all(Root, Error);
  }

  static std::string ReadText(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream Out;
    Out << In.rdbuf();
    return Out.str();
  }
  static void WriteText(const std::string& Path, const std::string& Text) {
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::ofstream(Path, std::ios::binary) << Text;
  }
  static bool Exists(const std::string& Path) { return std::filesystem::exists(Path); }
  static unsigned ModeOf(const std::string& Path) {
    struct stat Info {};
    ::stat(Path.c_str(), &Info);
    return Info.st_mode & 07777;
  }

  std::string Root;    // removed after the test
  std::string Folder;  // the settings folder, made by the first write
};
