// The pick editor and its popup list: completing typed text to the first matching choice, the list
// dropping down as the user types, the list-only style, cycling on a double click, and the list's own
// type-ahead.

#include <algorithm>

#include "editors/zvExEdtrLists.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/native/EditCtl.h"
#include "platform/vcl/native/ListBoxCtl.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Windows.h"

namespace {

std::size_t CodePointCount(std::string_view S) {
  return std::size_t(std::count_if(S.begin(), S.end(), [](char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; }));
}

// The text without its last character.
std::string WithoutLastChar(const std::string& S) {
  std::size_t End = S.size();
  while (End > 0 && (static_cast<unsigned char>(S[End - 1]) & 0xC0) == 0x80) --End;
  return S.substr(0, End > 0 ? End - 1 : 0);
}

constexpr DWORD TypeAheadPause = 2000;
constexpr std::size_t TypeAheadLimit = 32;

}  // namespace

// ---- TPopupListbox ----

TPopupListbox::TPopupListbox(TComponent* AOwner) : TCustomListBox(AOwner) { SetTabStop(false); }

void TPopupListbox::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  RecreateWnd();
}

void TPopupListbox::CreateParams(TCreateParams& P) {
  TCustomListBox::CreateParams(P);
  PopupListCreateParams(this, FFlat, P);
}

void TPopupListbox::CreateWnd() {
  TCustomListBox::CreateWnd();
  // Straight to the list's own procedure: the list draws its selection as focused without the focus.
  TMessage M{WM_SETFOCUS, 0, 0, 0};
  DefaultHandler(M);
}

void TPopupListbox::WndProc(TMessage& M) {
  if (PopupListAnswers(Handle(), M)) return;
  TCustomListBox::WndProc(M);
}

void TPopupListbox::KeyPress(char32_t& Key) {
  if (Key == VK_BACK || Key == VK_ESCAPE) {
    FTypeAhead.clear();
  } else if (Key >= 32) {
    const DWORD Now = GetTickCount();
    if (Now - FLastKeyTime > TypeAheadPause) FTypeAhead.clear();
    FLastKeyTime = Now;
    if (CodePointCount(FTypeAhead) < TypeAheadLimit) FTypeAhead += MaskCharsToText(std::u32string(1, Key));
    SendMessage(Handle(), LB_SELECTSTRING, WPARAM(0xFFFF), LPARAM(FTypeAhead.c_str()));
    Key = 0;
  }
  TCustomListBox::KeyPress(Key);
}

void TPopupListbox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomListBox::MouseUp(Button, Shift, X, Y);
  // Any button, the whole window: a close by OnMouseUp came first and this one finds the list closed.
  if (auto* Edit = dynamic_cast<TzvInplaceDropDownEdit*>(Owner()))
    Edit->CloseUp(X >= 0 && X < Width() && Y >= 0 && Y < Height());
}

// ---- TzvInplacePickEdit ----

TzvInplacePickEdit::TzvInplacePickEdit(TComponent* AOwner) : TzvInplaceDropDownEdit(AOwner) {
  FPickList = New<TPopupListbox>(this);
  FPickList->SetVisible(false);
  FPickList->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    ListMouseUp(Sender, Button, Shift, X, Y);
  };
  FPickList->SetIntegralHeight(true);
  FPickList->SetItemHeight(11);
  SetStoringValue(false);
  SetTypeIntoEdit(true);
}

int TzvInplacePickEdit::FindItemByPrefix(const std::string& Text) {
  TStrings* Items = GetItems();
  const int Count = Items ? Items->Count() : 0;
  if (Count == 0 || Text.empty()) return -1;
  // Scanning a sorted copy forward prefix by prefix ends at the first item not less than the whole text:
  // a prefix never sorts after the text it begins. So the smallest such item is found in one pass,
  // without the copy; among equal items the first in the list.
  int Best = -1;
  std::string BestText;
  for (int I = 0; I < Count; ++I) {
    std::string Item = Items->Strings(I);
    if (AnsiCompareText(Item, Text) < 0) continue;
    if (Best < 0 || AnsiCompareText(Item, BestText) < 0) {
      Best = I;
      BestText = std::move(Item);
    }
  }
  if (Best < 0) return -1;  // every item sorts below the text
  return AnsiStrLIComp(BestText, Text, CodePointCount(Text)) == 0 ? Best : -1;
}

void TzvInplacePickEdit::CreateWnd() {
  TzvInplaceDropDownEdit::CreateWnd();
  ApplyListStyle();
}

void TzvInplacePickEdit::ApplyListStyle() {
  SendMessage(Handle(), EM_SETREADONLY, GetDropDownListStyle() ? TRUE : FALSE, 0);
}

void TzvInplacePickEdit::InitFromContainer() {
  TzvInplaceDropDownEdit::InitFromContainer();
  SetPopup(FPickList);
  if (!FTyping) ResetSearch();
  ApplyListStyle();
}

void TzvInplacePickEdit::ResetSearch() {
  FSearching = false;
  FSearchText.clear();
}

void TzvInplacePickEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) ResetSearch();
  TzvInplaceDropDownEdit::KeyDown(Key, Shift);
}

void TzvInplacePickEdit::SelectFrom(int Start) {
  const int Length = int(CodePointCount(GetUnmaskedText()));
  SetSelStart(Start);
  SetSelLength(std::max(0, Length - Start));
}

void TzvInplacePickEdit::StoreChosenValue(const Variant& Value) {
  const bool Saved = StoringValue();
  SetStoringValue(true);
  TScopeExit Restore([this, Saved] { SetStoringValue(Saved); });
  StoreValue(Value);
}

bool TzvInplacePickEdit::SearchItem() {
  const int Index = FindItemByPrefix(FSearchText);
  if (Index < 0) return false;
  if (CanModify()) StoreChosenValue(Variant(GetItems()->Strings(Index)));
  std::string Display;
  GetValueDisplayText(Display);
  SetUnmaskedText(Display);
  SelectFrom(int(CodePointCount(FSearchText)));
  return true;
}

void TzvInplacePickEdit::KeyPress(char32_t& Key) {
  // The list-only style keeps the window read-only: nothing is typed and nothing searched.
  const bool ReadOnly = GetReadOnly() || (HandleAllocated() && (GetWindowLong(Handle(), GWL_STYLE) & ES_READONLY));
  if (ReadOnly) {
    Key = 0;
    return;
  }
  TFlagScope<bool> Typing(FTyping, true);
  if (Key == VK_BACK) {
    if (FSearching) {
      FSearchText = WithoutLastChar(FSearchText);
      SelectFrom(int(CodePointCount(FSearchText)));
      if (SearchItem()) Key = 0;
    }
  } else if (Key >= 32) {
    const std::string Text = GetUnmaskedText();
    if (FSearching && int(CodePointCount(Text)) < GetContainerEditLimit()) {
      FSearchText += MaskCharsToText(std::u32string(1, Key));
    } else {
      // The search (re)starts from the text the typed character does not replace.
      const std::u32string Chars = MaskTextToChars(Text);
      const int Start = std::clamp(GetSelStart(), 0, int(Chars.size()));
      const int Stop = std::clamp(Start + GetSelLength(), Start, int(Chars.size()));
      FSearchText = MaskCharsToText(Chars.substr(0, std::size_t(Start)) + Chars.substr(std::size_t(Stop)));
      FSearchText += MaskCharsToText(std::u32string(1, Key));
      FSearching = true;
    }
    if (SearchItem()) Key = 0;
    if (GetImmediateDropDown() && !Dropped()) DropDown();
    SyncDropDownList(GetUnmaskedText());
  }
  if (Key != 0) TzvInplaceDropDownEdit::KeyPress(Key);
}

void TzvInplacePickEdit::SyncDropDownList(const std::string& Text) {
  if (!Dropped()) return;
  FPickList->SetItemIndex(FPickList->Items()->IndexOf(Text));
}

void TzvInplacePickEdit::DropDown() {
  if (GetReadOnly()) return;
  DoEditButtonClick();
  TStrings* Items = GetItems();
  if (!Popup() || !Items || Items->Count() == 0) return;
  TPopupListbox* List = FPickList;
  List->SetFlat(IsPopupFlat());
  List->SetColor(Color());
  List->Font()->Assign(Font());
  List->Items()->Clear();
  List->SetBounds(List->Left(), List->Top(), 64, 64);
  List->HandleNeeded();
  const int FrameHeight = List->Height() - List->ClientHeight();
  SendMessage(List->Handle(), LB_INITSTORAGE, WPARAM(Items->Count()), 0);
  List->Items()->Assign(Items);
  const int Rows = std::min(Items->Count(), GetDropDownRows());
  List->SetBounds(List->Left(), List->Top(), Width(), Rows * List->ItemHeight() + FrameHeight);
  std::string Display;
  GetValueDisplayText(Display);
  List->SetItemIndex(Display.empty() ? -1 : List->Items()->IndexOf(Display));
  const int Widest = WidestListText(List, List->Items(), 0);
  if (List->ClientWidth() < Widest) List->SetClientWidth(Widest);
  PlacePopup(List);
  SetDropped(true);
  Invalidate();
  if (GetFocus() != Handle()) ::SetFocus(Handle());
}

void TzvInplacePickEdit::CloseUp(bool Accept) {
  if (!Dropped()) return;
  ResetSearch();
  if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
  HWND ListWnd = FPickList->Handle();
  SetWindowPos(ListWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  SetDropped(false);
  // A press in the list may have given it the focus: the editor keeps it.
  if (GetFocus() == ListWnd) ::SetFocus(Handle());
  Invalidate();
  Variant Value = GetUnmaskedText();
  const int Index = FPickList->ItemIndex();
  if (Index >= 0) Value = FPickList->Items()->Strings(Index);
  DoCloseUp(Value, Accept);
  if (Accept && CanModify()) {
    SetUnmaskedText(VarToStr(Value));
    StoreChosenValue(Value);
  }
}

void TzvInplacePickEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TStrings* Items = CanCycleOnDblClick() ? GetItems() : nullptr;
  if (Button == mbLeft && Shift.Contains(ssDouble) && Items && Items->Count() > 1) {
    const int Next = (Items->IndexOf(GetUnmaskedText()) + 1) % Items->Count();
    if (CanModify()) StoreChosenValue(Variant(Items->Strings(Next)));
    std::string Display;
    GetValueDisplayText(Display);
    SetUnmaskedText(Display);
    SelectAll();
    SyncDropDownList(GetUnmaskedText());
  }
  TzvInplaceDropDownEdit::MouseDown(Button, Shift, X, Y);
}
