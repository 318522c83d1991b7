#pragma once
// A test host whose answers are settable and which records what the editor hands it, and a driver
// playing the host's steps: create, init, show, end (validate, closing, value), hide.

#include <string>
#include <vector>

#include "EditorsFixture.h"
#include "editors/zvEditor.h"

class TTestHost : public TCustomzvContainer {
  ZV_CLASS(TTestHost, TCustomzvContainer)
  using TCustomzvContainer::TCustomzvContainer;

  std::string Mask, Text;
  int Limit = 0;
  bool Modify = true, AcceptKeys = true, ColumnChanged = false, Immediate = false, ReadOnly = false;
  bool TabWanted = false;
  TEditCharCase CharCase = ecNormal;
  TBorderStyle Border = bsNone;
  std::vector<std::string> Log;  // "KeyDown:13", "KeyPress:97", "KeyUp:...", "DblClick", "FocusChanged"
  std::string Stored;            // the value the last EndEdit took

  TEditCharCase GetEditCharCase() override { return CharCase; }
  void GetEditMask(std::string& M) override { M = Mask; }
  void GetEditText(std::string& T) override { T = Text; }
  int GetEditLimit() override { return Limit; }
  bool CanEditModify() override { return Modify; }
  bool CanEditAcceptKey(char32_t) override { return AcceptKeys; }
  void EditorFocusChanged() override { Log.push_back("FocusChanged"); }
  bool IsEditColumnChanged() override { return ColumnChanged; }
  bool IsImmediateEditor() override { return Immediate; }
  bool IsTabKeyWanted() override { return TabWanted; }
  bool IsEditReadOnly() override { return ReadOnly; }
  TBorderStyle GetEditBorderStyle() override { return Border; }
  void KeyDown(WORD& Key, TShiftState Shift) override {
    Log.push_back("KeyDown:" + std::to_string(Key));
    TCustomzvContainer::KeyDown(Key, Shift);
  }
  void KeyPress(char32_t& Key) override {
    Log.push_back("KeyPress:" + std::to_string(unsigned(Key)));
    TCustomzvContainer::KeyPress(Key);
  }
  void KeyUp(WORD& Key, TShiftState Shift) override {
    Log.push_back("KeyUp:" + std::to_string(Key));
    TCustomzvContainer::KeyUp(Key, Shift);
  }
  void DblClick() override { Log.push_back("DblClick"); }

  bool Logged(const std::string& Entry) const {
    for (const auto& E : Log)
      if (E == Entry) return true;
    return false;
  }

  // Steps 6 to 8: validate (an exception keeps the editor), closing, take the value, hide.
  bool EndEdit(TzvInplaceEdit* Editor) {
    try {
      Editor->ValidateEdit();
    } catch (Exception&) {
      return false;
    }
    Editor->SetClosing(true);
    Editor->GetEditValue(Stored);
    Editor->HideEditWindow();
    return true;
  }
};

// An editor that counts EditingStarted and FocusGained.
template <class Base>
class TCountingEditor : public Base {
 public:
  using Base::Base;
  int Started = 0;
  int Gained = 0;
  void EditingStarted() override { ++Started; }
  void FocusGained() override { ++Gained; }
};

class EditorHostTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    FormatSettings().TimeSeparator = ':';
    FormatSettings().DateSeparator = '/';
    Form = NewForm(100, 100, 300, 200);
    Host = New<TTestHost>(Form);
    Host->SetParent(Form);
    Host->SetBounds(10, 10, 260, 140);
    Pump();
  }
  // Steps 1, 3: create, init and show over the cell.
  template <class T>
  T* Open(TRect Cell = {20, 30, 140, 48}) {
    auto* E = New<T>(Host);
    E->SetContainer(Host);
    E->SetParent(Host);
    E->InitFromContainer();
    E->ShowInRect(Cell);
    Pump();
    return E;
  }
  TForm* Form = nullptr;
  TTestHost* Host = nullptr;
};
