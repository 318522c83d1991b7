#pragma once
// The program's units started once, a fresh application and screen for every test, and the sample
// Data.db beside the executable, removed again afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "app/FindForm.h"
#include "app/GridForm.h"
#include "app/MainForm.h"
#include "app/MoreForm.h"
#include "support/FreshApplication.h"
#include "app/Program.h"
#include "platform/base/Modules.h"
#include "platform/base/SysUtils.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

inline std::string ExeFolder() { return ExtractFilePath(Application->ExeName()); }

// A record of Data.db by its key: parent, name and image (-1 for none).
using TRecord = std::tuple<int, std::string, int>;
using TRecords = std::map<int, TRecord>;

// Data.db as another table reads it.
inline TRecords DataRecords() {
  TRecords Result;
  TOwned<TTable> T(New<TTable>(nullptr));
  T->SetDatabaseName(ExeFolder());
  T->SetTableName("Data.db");
  T->Open();
  for (T->First(); !T->Eof(); T->Next())
    Result[T->FieldByName("Pr_id")->AsInteger()] = {
        T->FieldByName("Pr_parent")->AsInteger(), T->FieldByName("Pr_name")->AsString(),
        T->FieldByName("Image")->IsNull() ? -1 : T->FieldByName("Image")->AsInteger()};
  return Result;
}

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
    std::error_code Ignored;
    std::filesystem::remove(ExeFolder() + "Data.db", Ignored);
  }
  // A new application; the program's windows went with the old one.
  static void FreshApplication() {
    RenewApplication();
    MainForm = nullptr;
    GridForm = nullptr;
    MoreForm = nullptr;
    FindForm = nullptr;
  }
  static void Pump() { Application->ProcessMessages(); }
  // Runs F once, Ms milliseconds of virtual time from now, inside whatever loop is running then.
  static void After(DWORD Ms, std::function<void()> F) {
    static std::map<UINT_PTR, std::function<void()>> Pending;
    static auto Fire = [](HWND, UINT, UINT_PTR Id, DWORD) {
      KillTimer(nullptr, Id);
      auto It = Pending.find(Id);
      if (It == Pending.end()) return;
      auto Action = std::move(It->second);
      Pending.erase(It);
      Action();
    };
    Pending[SetTimer(nullptr, 0, Ms, Fire)] = std::move(F);
  }
  // Messages handled and the double-click time over, so that the next click is one of its own.
  static void Settle() {
    Pump();
    THeadless::RunFor(GetDoubleClickTime() + 1);
    Pump();
  }
  static void Key(UINT Vk, UINT Modifiers = 0) {
    THeadless::KeyPress(Vk, Modifiers);
    Settle();
  }
  // F2, the whole label typed over, Enter.
  static void Rename(const std::string& Text) {
    Key(VK_F2);
    THeadless::KeyPress('A', THeadless::Ctrl);
    THeadless::TypeText(Text);
    Key(VK_RETURN);
  }
  // The program's windows made as its main block makes them, the main window shown.
  static void StartProgram() {
    CreateProgramForms();
    MainForm->Show();
    Settle();
  }
};
