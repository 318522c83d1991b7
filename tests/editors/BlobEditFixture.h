/*
 * BlobEditTest extends DropDownEditTest with an open in-memory dataset holding one posted record
 * (Id 1, two-line Notes) and with TTestBlobEdit, an in-place blob editor. Each setting the editor
 * asks for is read from a public field, and each callback it makes is counted or logged. OpenBlob
 * makes an editor on Host for Notes or a given field and lets the test change fields first. It
 * then attaches, initialises and shows the editor at a fixed place. The button helpers turn a
 * popup's ButtonRect into screen points by adding the popup's window origin.
 */
#pragma once
// Documents (Id, memo Notes, graphic Scan, blob Raw) in memory, and a blob editor kind over one of its
// fields that records what it is told: the button click, the popup's size, the next column, the saves.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DropDownHost.h"
#include "editors/zvDBEdtr.h"
#include "platform/db/Fields.h"
#include "platform/db/MemDataSet.h"
#include "platform/win/Paint.h"
#include "platform/win/System.h"

// Every getter returns the field of the same name, so a test changes behaviour by assigning a
// field before OpenBlob attaches the editor.
class TTestBlobEdit : public TzvInplaceBlobEdit {
  ZV_CLASS(TTestBlobEdit, TzvInplaceBlobEdit)
  explicit TTestBlobEdit(TComponent* AOwner) : TzvInplaceBlobEdit(AOwner) {}

  TField* Field = nullptr;
  int Kind = bpkMemo;
  bool AlwaysSave = false, WantTabs = true, AutoSize = true, ShowMenu = false, ExItems = false;
  int PopupWidth = 200, PopupHeight = 140;
  TzvBlobPaintStyle PaintStyle = bpsIcon;
  TGraphicClass Graphic = nullptr;
  TzvPopupBorder Border = pbDefault;
  int ButtonClicks = 0;
  // Null unless OpenBlob points it at the fixture's counter; only then are saves counted.
  int* Saves = nullptr;
  // One entry per StorePopupSize call, in call order.
  std::vector<std::pair<int, int>> Sizes;
  std::vector<bool> Columns;  // FocusNextColumn's Backward, in order

  TField* GetField() override { return Field; }
  int GetPopupKind() override { return Kind; }
  bool GetAlwaysSaveText() override { return AlwaysSave; }
  bool GetMemoWantTabs() override { return WantTabs; }
  bool GetPictureAutoSize() override { return AutoSize; }
  bool GetShowPicturePopup() override { return ShowMenu; }
  bool GetShowExPopupItems() override { return ExItems; }
  int GetPopupWidth() override { return PopupWidth; }
  int GetPopupHeight() override { return PopupHeight; }
  TzvBlobPaintStyle GetBlobPaintStyle() override { return PaintStyle; }
  TGraphicClass GetGraphicClass() override { return Graphic; }
  TzvPopupBorder GetPopupBorder() override { return Border; }
  void DoEditButtonClick() override { ++ButtonClicks; }
  void StorePopupSize(int Width, int Height) override { Sizes.emplace_back(Width, Height); }
  void FocusNextColumn(bool Backward) override { Columns.push_back(Backward); }
  // The save is counted, then the base version still runs, so the field really gets the popup's
  // value.
  void StorePopupValue(TObject* Sender) override {
    if (Saves) ++*Saves;
    TzvInplaceBlobEdit::StorePopupValue(Sender);
  }
};

class BlobEditTest : public DropDownEditTest {
 protected:
  void SetUp() override {
    DropDownEditTest::SetUp();
    Documents = New<TMemDataSet>(Form);
    Documents->FieldDefs()->Add("Id", ftInteger);
    Documents->FieldDefs()->Add("Notes", ftMemo);
    Documents->FieldDefs()->Add("Scan", ftGraphic);
    Documents->FieldDefs()->Add("Raw", ftBlob);
    Documents->Open();
    Notes = Documents->FieldByName("Notes");
    Scan = Documents->FieldByName("Scan");
    Raw = Documents->FieldByName("Raw");
    Documents->Append();
    Documents->FieldByName("Id")->SetAsInteger(1);
    Notes->SetAsString("first\nsecond");
    Documents->Post();
  }

  // Setup runs after Field and Saves are set but before SetContainer and InitFromContainer, so its
  // changes are in place when the editor is initialised.
  TTestBlobEdit* OpenBlob(const std::function<void(TTestBlobEdit*)>& Setup = {}, TField* Field = nullptr) {
    auto* E = New<TTestBlobEdit>(Host);
    E->Field = Field ? Field : Notes;
    E->Saves = &Saves;
    if (Setup) Setup(E);
    E->SetContainer(Host);
    E->SetParent(Host);
    Host->Editor = E;
    E->InitFromContainer();
    E->ShowInRect({20, 30, 160, 48});
    Pump();
    return E;
  }
  static void Type(const std::string& Text) {
    THeadless::TypeText(Text);
    Pump();
  }
  static TPoint ButtonCentre(TCustomzvBlobPopup* P, TzvBlobPopupButton Button) {
    TRect Window;
    GetWindowRect(P->Handle(), &Window);
    const TRect R = P->ButtonRect(Button);
    // For a window at (100,200) and a button rect (10,5,30,25), the centre is (120,215).
    return {Window.Left + (R.Left + R.Right) / 2, Window.Top + (R.Top + R.Bottom) / 2};
  }
  static void ClickButton(TCustomzvBlobPopup* P, TzvBlobPopupButton Button) {
    const TPoint C = ButtonCentre(P, Button);
    THeadless::Click(C.X, C.Y);
    Pump();
  }
  // The darkest colour inside a band button on the screen: its caption's ink.
  static COLORREF CaptionInk(TCustomzvBlobPopup* P, TzvBlobPopupButton Button) {
    TRect Window;
    GetWindowRect(P->Handle(), &Window);
    TRect R = P->ButtonRect(Button);
    OffsetRect(&R, Window.Left, Window.Top);
    InflateRect(&R, -3, -3);
    auto Shot = THeadless::Screenshot();
    COLORREF Darkest = 0xFFFFFF;
    int Least = 3 * 255 + 1;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) {
        const COLORREF C = Shot->PixelColor(X, Y);
        const int Sum = GetRValue(C) + GetGValue(C) + GetBValue(C);
        if (Sum < Least) {
          Least = Sum;
          Darkest = C;
        }
      }
    return Darkest;
  }

  TMemDataSet* Documents = nullptr;
  TField* Notes = nullptr;
  TField* Scan = nullptr;
  TField* Raw = nullptr;
  // Shared by every editor OpenBlob makes, through their Saves pointers.
  int Saves = 0;
};
