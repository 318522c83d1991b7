/*
 * Gives each editor test a reset headless window server and a new application. The VCL and editor
 * units are registered and initialized only once per process. NewForm and Pump let tests show a
 * form and drain its messages, and NextToProgram names output files beside the running executable.
 */
#include "EditorsFixture.h"
#include "support/FreshApplication.h"

#include <unistd.h>

#include <climits>

#include "editors/zvCntner.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

void EditorsTest::SetUp() {
  THeadless::Reset();
  static bool Initialized = [] {
    RegisterVclUnits();
    RegisterEditorUnits();
    InitializeUnits();
    return true;
  }();
  (void)Initialized;
  RenewApplication();
}

void EditorsTest::TearDown() {
  SetMessageDialogResponder({});
  RenewApplication();
}

TForm* EditorsTest::NewForm(int Left, int Top, int Width, int Height) {
  auto* Form = New<TForm>(Application, 0);
  Form->SetBounds(Left, Top, Width, Height);
  Form->Show();
  Pump();
  return Form;
}

void EditorsTest::Pump() { Application->ProcessMessages(); }

std::string EditorsTest::NextToProgram(const std::string& Name) {
  char Path[PATH_MAX] = {};
  const ssize_t N = readlink("/proc/self/exe", Path, sizeof(Path) - 1);
  // When readlink fails, the fallback path's directory part is "./", so the file lands in the
  // working directory.
  const std::string Program = N > 0 ? std::string(Path, std::size_t(N)) : std::string("./x");
  return Program.substr(0, Program.rfind('/') + 1) + Name;
}
