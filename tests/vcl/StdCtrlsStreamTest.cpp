// The standard controls stream: a form written, read into a new form and written again gives the same
// text, and defaults are left out.

#include "StdCtrlsFixture.h"
#include "platform/base/Filer.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StatusBar.h"

namespace {

class Streaming : public StdCtrlsTest {};

template <class T>
T* Named(TForm* Form, const char* Name) {
  auto* C = New<T>(Form);
  C->SetName(Name);
  if constexpr (std::is_base_of_v<TControl, T>) C->SetParent(Form);
  return C;
}

TEST_F(Streaming, RoundTrip) {
  Form->SetName("StreamForm");
  auto* Panel = Named<TPanel>(Form, "Panel1");
  Panel->SetAlign(alTop);
  Panel->SetBevelInner(bvLowered);
  Panel->SetBorderWidth(2);
  Panel->SetCaption("Top");
  auto* Edit = Named<TEdit>(Form, "Edit1");
  Edit->SetText("text");
  Edit->SetMaxLength(20);
  Edit->SetCharCase(ecUpperCase);
  Edit->SetReadOnly(true);
  auto* Memo = Named<TMemo>(Form, "Memo1");
  Memo->Lines()->Add("line one");
  Memo->Lines()->Add("line two");
  Memo->SetScrollBars(ssVertical);
  Memo->SetWantTabs(true);
  auto* List = Named<TListBox>(Form, "List1");
  List->Items()->Add("a");
  List->SetMultiSelect(true);
  auto* Button = Named<TButton>(Form, "Button1");
  Button->SetDefault(true);
  Button->SetModalResult(mrOk);
  auto* Check = Named<TCheckBox>(Form, "Check1");
  Check->SetChecked(true);
  auto* Label = Named<TLabel>(Form, "Label1");
  Label->SetFocusControl(Edit);
  Label->SetLayout(tlCenter);
  auto* Speed = Named<TSpeedButton>(Form, "Speed1");
  Speed->SetGroupIndex(3);
  Speed->SetFlat(true);
  Speed->SetLayout(blGlyphTop);
  auto* Bar = Named<TStatusBar>(Form, "Bar1");
  Bar->Panels()->Add()->SetText("p");
  Bar->SetSizeGrip(false);
  auto* Menu = Named<TPopupMenu>(Form, "Menu1");
  auto* Item = New<TMenuItem>(Form);
  Item->SetName("Item1");
  Item->SetCaption("&Item");
  Item->SetChecked(true);
  Menu->Items()->Add(Item);
  Edit->SetPopupMenu(Menu);

  const std::string Text = WriteComponent(Form);
  for (const char* Expected : {"CharCase = ecUpperCase", "MaxLength = 20", "ReadOnly = True", "'line one'",
                               "ScrollBars = ssVertical", "MultiSelect = True", "Default = True",
                               "ModalResult = 1", "Checked = True", "FocusControl = Edit1", "Layout = tlCenter",
                               "GroupIndex = 3", "Layout = blGlyphTop", "SizeGrip = False", "BevelInner = bvLowered",
                               "PopupMenu = Menu1", "object Item1: TMenuItem"})
    EXPECT_NE(Text.find(Expected), std::string::npos) << Expected << "\n" << Text;
  // Defaults stay out.
  for (const char* Default : {"AutoSelect", "HideSelection", "WordWrap", "ExtendedSelect", "Cancel = False",
                              "BevelOuter", "AllowAllUp"})
    EXPECT_EQ(Text.find(Default), std::string::npos) << Default << "\n" << Text;

  auto* Copy = New<TForm>(nullptr, 0);
  ReadComponent(Text, Copy);
  EXPECT_EQ(WriteComponent(Copy), Text);
  auto* ReadEdit = dynamic_cast<TEdit*>(Copy->FindComponent("Edit1"));
  ASSERT_NE(ReadEdit, nullptr);
  EXPECT_EQ(ReadEdit->Text(), "text");
  ReadEdit->HandleNeeded();  // the window takes the case
  EXPECT_EQ(ReadEdit->Text(), "TEXT");
  EXPECT_EQ(ReadEdit->PopupMenu(), Copy->FindComponent("Menu1"));
  EXPECT_EQ(dynamic_cast<TLabel*>(Copy->FindComponent("Label1"))->FocusControl(), ReadEdit);
  Copy->Free();
}

}  // namespace
