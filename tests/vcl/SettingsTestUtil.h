#pragma once
// A settings folder of its own for each test, and small file helpers.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

  // Runs Body in a child process, so that a fault that ends the program ends only the child; answers the
  // child's status as waitpid reports it (exit 0 when Body returns, 1 when it raises).
  static int StatusOf(const std::function<void()>& Body) {
    pid_t Child = ::fork();
    if (Child == 0) {
      int Code = 0;
      try {
        Body();
      } catch (...) {
        Code = 1;
      }
      ::_exit(Code);
    }
    int Status = -1;
    ::waitpid(Child, &Status, 0);
    return Status;
  }

  std::string Root;    // removed after the test
  std::string Folder;  // the settings folder, made by the first write
};
