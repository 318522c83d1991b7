#include "app/Program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/FindForm.h"
#include "app/GridForm.h"
#include "app/MainForm.h"
#include "app/MoreForm.h"
#include "bars/zvBar.h"
#include "common/CommonUnits.h"
#include "grid/zvDBGrid.h"
#include "platform/base/Modules.h"
#include "platform/db/DBUnits.h"
#include "platform/dbctrls/DbCtrlsUnits.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Headless.h"
#include "trees/zvdbtrel.h"
#include "trees/zvtree.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: tallowin [--headless] [--screenshot FILE]\n");
  return 2;
}

// Writes the composed screen as a PNG file; false with the system's reason when that fails.
bool WriteScreenshot(const std::string& FileName, std::string& Reason) {
  std::vector<BYTE> Png;
  if (!THeadless::Screenshot()->SavePng(Png)) {
    Reason = "the screen could not be encoded";
    return false;
  }
  std::FILE* File = std::fopen(FileName.c_str(), "wb");
  if (!File) {
    Reason = std::strerror(errno);
    return false;
  }
  const bool Written = std::fwrite(Png.data(), 1, Png.size(), File) == Png.size();
  const int WriteError = errno;
  const bool Closed = std::fclose(File) == 0;
  if (Written && Closed) return true;
  Reason = std::strerror(Written ? errno : WriteError);
  std::remove(FileName.c_str());  // no half-written picture is left behind
  return false;
}

// A failure that ends the program: on the terminal always, and in a message box when there is a
// screen to show one on, so that a user who started the program from a desktop learns why it ended.
void ReportFailure(const char* Text) {
  std::fprintf(stderr, "tallowin: %s\n", Text);
  if (IsHeadless() || !Application) return;
  try {
    Exception Shown(Text);
    Application->ShowException(Shown);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "tallowin: the message could not be shown: %s\n", E.what());
  }
}

}  // namespace

void RegisterProgramUnits() {
  RegisterVclUnits();
  RegisterDbUnits();
  RegisterDbCtrlsUnits();
  RegisterCommonUnits();
  RegisterTreeUnits();
  RegisterDropDownTreeUnits();
  RegisterBarUnits();
  RegisterGridUnits();
}

void CreateProgramForms() {
  Application->CreateForm(MainForm);
  Application->CreateForm(GridForm);
  Application->CreateForm(MoreForm);
  Application->CreateForm(FindForm);
}

int RunTallowin(int argc, char** argv) {
  bool Headless = false;
  std::string Screenshot;
  for (int I = 1; I < argc; ++I) {
    if (std::strcmp(argv[I], "--headless") == 0)
      Headless = true;
    else if (std::strcmp(argv[I], "--screenshot") == 0 && I + 1 < argc)
      Screenshot = argv[++I];
    else
      return Usage();
  }
  const char* Display = std::getenv("DISPLAY");
  if (!Headless && Display && *Display && !UseX11Backend())
    std::fprintf(stderr, "tallowin: cannot open the display %s; running without one\n", Display);
  if (Screenshot.empty() && IsHeadless()) {
    // Nothing can be shown and no input will come: the program could only wait forever.
    std::fprintf(stderr, "tallowin: without a display there is nothing to wait for: --screenshot FILE is needed\n");
    return Usage();
  }

  int ExitCode = 0;
  try {
    RegisterProgramUnits();
    InitializeUnits();
    Application->Initialize();
    Application->SetTitle("VarnekDBTree Demo");
    CreateProgramForms();
    if (Screenshot.empty()) {
      Application->Run();
    } else {
      MainForm->Show();
      Application->ProcessMessages();
      std::string Reason;
      if (!WriteScreenshot(Screenshot, Reason)) {
        std::fprintf(stderr, "tallowin: cannot write the screenshot %s: %s\n", Screenshot.c_str(), Reason.c_str());
        ExitCode = 1;
      }
    }
  } catch (const std::exception& E) {
    ReportFailure(E.what());
    ExitCode = 1;
  }
  try {
    FinalizeUnits();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "tallowin: %s\n", E.what());
    if (ExitCode == 0) ExitCode = 1;
  }
  MainForm = nullptr;
  GridForm = nullptr;
  MoreForm = nullptr;
  FindForm = nullptr;
  return ExitCode;
}
