#include "app/Program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/FindForm.h"
#include "app/MainForm.h"
#include "app/MoreForm.h"
#include "platform/base/Modules.h"
#include "platform/db/DBUnits.h"
#include "platform/win/Headless.h"
#include "trees/zvdbtrel.h"
#include "trees/zvtree.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: tallowin [--headless] [--screenshot FILE]\n");
  return 2;
}

}  // namespace

void RegisterProgramUnits() {
  RegisterVclUnits();
  RegisterDbUnits();
  RegisterTreeUnits();
  RegisterDropDownTreeUnits();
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

  int ExitCode = 0;
  try {
    RegisterProgramUnits();
    InitializeUnits();
    Application->Initialize();
    Application->SetTitle("VarnekDBTree Demo");
    Application->CreateForm(MainForm);
    Application->CreateForm(MoreForm);
    Application->CreateForm(FindForm);
    if (Screenshot.empty()) {
      Application->Run();
    } else {
      MainForm->Show();
      Application->ProcessMessages();
      if (!THeadless::SaveScreenshot(Screenshot)) {
        std::fprintf(stderr, "tallowin: cannot write the screenshot %s\n", Screenshot.c_str());
        ExitCode = 1;
      }
    }
  } catch (const std::exception& E) {
    std::fprintf(stderr, "tallowin: %s\n", E.what());
    ExitCode = 1;
  }
  try {
    FinalizeUnits();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "tallowin: %s\n", E.what());
    if (ExitCode == 0) ExitCode = 1;
  }
  MainForm = nullptr;
  MoreForm = nullptr;
  FindForm = nullptr;
  return ExitCode;
}
