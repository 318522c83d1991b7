#pragma once
// The class library fixture with the standard controls' units, and a shown form to put them on.

#include "VclFixture.h"
#include "platform/vcl/StdCtrls.h"

class StdCtrlsTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    RegisterStdControlUnits();
    InitializeUnits();
    Form = NewForm(100, 100, 400, 300);
  }

  // A control of class T on the form (or on Parent) at the given place.
  template <class T>
  T* Add(int Left, int Top, int Width, int Height, TWinControl* Parent = nullptr) {
    auto* C = New<T>(Form);
    C->SetBounds(Left, Top, Width, Height);
    C->SetParent(Parent ? Parent : Form);
    return C;
  }
  void ShowForm() {
    Form->Show();
    Pump();
  }

  TForm* Form = nullptr;
};
