#pragma once
// The program's units started once, a fresh application and screen for every test, and the sample
// Data.db beside the executable, removed again afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/MainForm.h"
#include "support/FreshApplication.h"
#include "app/Program.h"
#include "platform/base/Modules.h"
#include "platform/base/SysUtils.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

inline std::string ExeFolder() { return ExtractFilePath(Application->ExeName()); }

class TProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    THeadless::Reset();
    static bool Initialized = [] {
      RegisterProgramUnits();
      InitializeUnits();
      return true;
    }();
    (void)Initialized;
    FreshApplication();
    MakeSampleTable(ExeFolder());
  }
  void TearDown() override {
    SetMessageDialogResponder({});
    FreshApplication();
    MainForm = nullptr;
    std::error_code Ignored;
    std::filesystem::remove(ExeFolder() + "Data.db", Ignored);
  }
  static void FreshApplication() {
    RenewApplication();
  }
  static void Pump() { Application->ProcessMessages(); }
};
