#include "EditorsFixture.h"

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
  FreeAndNil(Application);
  FreeAndNil(Screen);
  Screen = New<TScreen>(nullptr);
  Application = New<TApplication>(nullptr);
}

void EditorsTest::TearDown() {
  SetMessageDialogResponder({});
  FreeAndNil(Application);
  FreeAndNil(Screen);
  Screen = New<TScreen>(nullptr);
  Application = New<TApplication>(nullptr);
}

TForm* EditorsTest::NewForm(int Left, int Top, int Width, int Height) {
  auto* Form = New<TForm>(Application, 0);
  Form->SetBounds(Left, Top, Width, Height);
  Form->Show();
  Pump();
  return Form;
}

void EditorsTest::Pump() { Application->ProcessMessages(); }
