// TCustomListBox on the "LISTBOX" window class.

#include <algorithm>

#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/native/ListBoxCtl.h"
#include "platform/win/Windows.h"

// The items: the window's while there is one, else the ones the list box keeps.
class TListBoxStrings : public TStrings {
  ZV_CLASS(TListBoxStrings, TStrings)
  explicit TListBoxStrings(TCustomListBox* ListBox) : FListBox(ListBox) {}

  int Count() const override {
    return Wnd() ? int(SendMessage(Wnd(), LB_GETCOUNT, 0, 0)) : Saved()->Count();
  }
  std::string Get(int Index) const override {
    if (!Wnd()) return Saved()->Get(Index);
    const LRESULT Len = SendMessage(Wnd(), LB_GETTEXTLEN, WPARAM(Index), 0);
    if (Len == LB_ERR) CheckIndex(-1);
    std::string S(size_t(Len) + 1, '\0');
    S.resize(size_t(std::max<LRESULT>(0, SendMessage(Wnd(), LB_GETTEXT, WPARAM(Index), LPARAM(S.data())))));
    return S;
  }
  TObject* GetObject(int Index) const override {
    if (!Wnd()) return Saved()->GetObject(Index);
    const LRESULT Data = SendMessage(Wnd(), LB_GETITEMDATA, WPARAM(Index), 0);
    if (Data == LB_ERR) CheckIndex(-1);
    return reinterpret_cast<TObject*>(Data);
  }
  void PutObject(int Index, TObject* AObject) override {
    if (!Wnd()) {
      Saved()->PutObject(Index, AObject);
      return;
    }
    if (SendMessage(Wnd(), LB_SETITEMDATA, WPARAM(Index), LPARAM(AObject)) == LB_ERR) CheckIndex(-1);
  }
  void Put(int Index, const std::string& S) override {
    const int Selected = FListBox->ItemIndex();
    TObject* Object = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, Object);
    FListBox->SetItemIndex(Selected);
  }
  int Add(const std::string& S) override { return AddObject(S, nullptr); }
  int AddObject(const std::string& S, TObject* AObject) override {
    int Index;
    if (!Wnd()) {
      Index = FListBox->FSorted ? SortedPlace(S) : Saved()->Count();
      Saved()->InsertObject(Index, S, AObject);
      return Index;
    }
    Index = int(SendMessage(Wnd(), LB_ADDSTRING, 0, LPARAM(S.c_str())));
    if (Index >= 0 && AObject) SendMessage(Wnd(), LB_SETITEMDATA, WPARAM(Index), LPARAM(AObject));
    return Index;
  }
  void Insert(int Index, const std::string& S) override { InsertObject(Index, S, nullptr); }
  void InsertObject(int Index, const std::string& S, TObject* AObject) override {
    if (Index < 0 || Index > Count()) CheckIndex(Index);
    if (!Wnd()) {
      Saved()->InsertObject(Index, S, AObject);
      return;
    }
    const LRESULT At = SendMessage(Wnd(), LB_INSERTSTRING, WPARAM(Index), LPARAM(S.c_str()));
    if (At >= 0 && AObject) SendMessage(Wnd(), LB_SETITEMDATA, WPARAM(At), LPARAM(AObject));
  }
  void Delete(int Index) override {
    if (!Wnd()) {
      Saved()->Delete(Index);
      return;
    }
    if (SendMessage(Wnd(), LB_DELETESTRING, WPARAM(Index), 0) == LB_ERR) CheckIndex(-1);
  }
  void Clear() override {
    if (Wnd())
      SendMessage(Wnd(), LB_RESETCONTENT, 0, 0);
    else
      Saved()->Clear();
  }
  int IndexOf(std::string_view S) const override {
    if (!Wnd()) return Saved()->IndexOf(S);
    const std::string Key(S);
    return int(std::max<LRESULT>(-1, SendMessage(Wnd(), LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(Key.c_str()))));
  }

 protected:
  void SetUpdateState(bool Updating) override {
    if (!Wnd()) return;
    SendMessage(Wnd(), WM_SETREDRAW, Updating ? FALSE : TRUE, 0);
    if (!Updating) FListBox->Refresh();
  }

 private:
  HWND Wnd() const { return FListBox->HandleAllocated() ? FListBox->Handle() : nullptr; }
  TStringList* Saved() const { return FListBox->FSaved; }
  int SortedPlace(const std::string& S) const {
    int I = 0;
    while (I < Saved()->Count() && CompareStrings(Saved()->Get(I), S) <= 0) ++I;
    return I;
  }

  TCustomListBox* FListBox;
};

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csSetCaption, csDoubleClicks};
  FWidth = 121;
  FHeight = 97;
  SetTabStop(true);
  SetParentColor(false);
  FColor = clWindow;
  Brush()->SetColor(clWindow);
  FSaved = New<TStringList>();
  FItems = New<TListBoxStrings>(this);
  FCanvas = New<TCanvas>();
}

TCustomListBox::~TCustomListBox() {
  FCanvas->Free();
  FItems->Free();
  FSaved->Free();
}

void TCustomListBox::CreateParams(TCreateParams& P) {
  RegisterListBoxClass();
  TWinControl::CreateParams(P);
  CreateSubClass(P, ListBoxClassName);
  P.Style |= WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY;
  if (FSorted) P.Style |= LBS_SORT;
  if (FMultiSelect) P.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (!FIntegralHeight) P.Style |= LBS_NOINTEGRALHEIGHT;
  if (FStyle == lbOwnerDrawFixed) P.Style |= LBS_OWNERDRAWFIXED;
  if (FStyle == lbOwnerDrawVariable) P.Style |= LBS_OWNERDRAWVARIABLE;
  if (FBorderStyle == bsSingle) {
    if (Ctl3D())
      P.ExStyle |= WS_EX_CLIENTEDGE;
    else
      P.Style |= WS_BORDER;
  }
}

void TCustomListBox::CreateWnd() {
  TWinControl::CreateWnd();
  if (FStyle == lbOwnerDrawFixed) SendMessage(FHandle, LB_SETITEMHEIGHT, 0, FItemHeight);
  SendMessage(FHandle, WM_SETREDRAW, FALSE, 0);
  for (int I = 0; I < FSaved->Count(); ++I) {
    const LRESULT At = SendMessage(FHandle, LB_ADDSTRING, 0, LPARAM(FSaved->Get(I).c_str()));
    if (At >= 0) SendMessage(FHandle, LB_SETITEMDATA, WPARAM(At), LPARAM(FSaved->GetObject(I)));
  }
  SendMessage(FHandle, WM_SETREDRAW, TRUE, 0);
  FSaved->Clear();
  SetItemIndex(FSavedItemIndex);
  SetTopIndex(FSavedTopIndex);
}

void TCustomListBox::DestroyWnd() {
  FSaved->Clear();
  FSavedItemIndex = ItemIndex();
  FSavedTopIndex = TopIndex();
  const int N = int(SendMessage(FHandle, LB_GETCOUNT, 0, 0));
  for (int I = 0; I < N; ++I) FSaved->AddObject(FItems->Get(I), FItems->GetObject(I));
  TWinControl::DestroyWnd();
}

void TCustomListBox::SetItems(TStrings* Value) { FItems->Assign(Value); }

int TCustomListBox::ItemIndex() {
  if (!FHandle) return FSavedItemIndex;
  if (FMultiSelect) return SendMessage(FHandle, LB_GETCOUNT, 0, 0) ? int(SendMessage(FHandle, LB_GETCARETINDEX, 0, 0)) : -1;
  return int(SendMessage(FHandle, LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(int Value) {
  if (!FHandle) {
    FSavedItemIndex = Value;
    return;
  }
  if (FMultiSelect)
    SendMessage(FHandle, LB_SETCARETINDEX, WPARAM(Value), FALSE);
  else
    SendMessage(FHandle, LB_SETCURSEL, WPARAM(Value), 0);
}

int TCustomListBox::TopIndex() { return FHandle ? int(SendMessage(FHandle, LB_GETTOPINDEX, 0, 0)) : FSavedTopIndex; }

void TCustomListBox::SetTopIndex(int Value) {
  if (FHandle)
    SendMessage(FHandle, LB_SETTOPINDEX, WPARAM(Value), 0);
  else
    FSavedTopIndex = Value;
}

int TCustomListBox::ItemHeight() {
  if (FHandle && FStyle == lbStandard) return int(SendMessage(FHandle, LB_GETITEMHEIGHT, 0, 0));
  return FItemHeight;
}

void TCustomListBox::SetItemHeight(int Value) {
  if (Value <= 0 || FItemHeight == Value) return;
  FItemHeight = Value;
  RecreateWnd();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
  if (FIntegralHeight == Value) return;
  FIntegralHeight = Value;
  RecreateWnd();
}

void TCustomListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool Value) {
  if (FExtendedSelect == Value) return;
  FExtendedSelect = Value;
  RecreateWnd();
}

void TCustomListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  if (!FHandle && Value) {
    FSaved->SetCaseSensitive(false);
    FSaved->Sort();
  }
  RecreateWnd();
}

bool TCustomListBox::Selected(int Index) {
  const LRESULT R = SendMessage(Handle(), LB_GETSEL, WPARAM(Index), 0);
  if (R == LB_ERR) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return R != 0;
}

void TCustomListBox::SetSelected(int Index, bool Value) {
  if (FMultiSelect) {
    if (SendMessage(Handle(), LB_SETSEL, Value ? TRUE : FALSE, Index) == LB_ERR)
      throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  } else if (Value) {
    SetItemIndex(Index);
  } else if (ItemIndex() == Index) {
    SetItemIndex(-1);
  }
}

int TCustomListBox::SelCount() {
  if (!FMultiSelect) return ItemIndex() >= 0 ? 1 : 0;
  return int(SendMessage(Handle(), LB_GETSELCOUNT, 0, 0));
}

int TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
  const int Count = FItems->Count();
  TRect Client = ClientRect();
  if (PtInRect(&Client, Pos)) {
    for (int I = std::max(0, TopIndex()); I < Count; ++I) {
      TRect R = ItemRect(I);
      if (R.Top >= Client.Bottom) break;
      if (PtInRect(&R, Pos)) return I;
    }
  }
  return Existing ? -1 : Count;
}

TRect TCustomListBox::ItemRect(int Index) {
  TRect R{};
  const int Count = FItems->Count();
  if (Index == 0 || Index < Count) {
    SendMessage(Handle(), LB_GETITEMRECT, WPARAM(Index), LPARAM(&R));
  } else if (Index == Count && Count > 0) {
    // Where a next item would be.
    SendMessage(Handle(), LB_GETITEMRECT, WPARAM(Index - 1), LPARAM(&R));
    OffsetRect(&R, 0, R.Height());
  }
  return R;
}

void TCustomListBox::Clear() { FItems->Clear(); }

void TCustomListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  if (Index >= 0 && Index < FItems->Count()) FCanvas->TextOut(Rect.Left + 2, Rect.Top, FItems->Get(Index));
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomListBox::CNCommand(TMessage& M) {
  switch (HIWORD(M.WParam)) {
    case LBN_SELCHANGE: Click(); break;
    case LBN_DBLCLK: DblClick(); break;
    default: break;
  }
}

void TCustomListBox::CNDrawItem(TMessage& M) {
  auto* DI = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
  TOwnerDrawState State;
  if (DI->itemState & ODS_SELECTED) State.Include(odSelected);
  if (DI->itemState & ODS_GRAYED) State.Include(odGrayed);
  if (DI->itemState & ODS_DISABLED) State.Include(odDisabled);
  if (DI->itemState & ODS_CHECKED) State.Include(odChecked);
  if (DI->itemState & ODS_FOCUS) State.Include(odFocused);
  if (DI->itemState & ODS_DEFAULT) State.Include(odDefault);
  TCanvasDCScope Scope(FCanvas, DI->hDC);
  FCanvas->SetFont(Font());
  FCanvas->SetBrush(Brush());
  const int Index = int(DI->itemID);
  if (Index >= 0 && State.Contains(odSelected)) {
    FCanvas->Brush()->SetColor(clHighlight);
    FCanvas->Font()->SetColor(clHighlightText);
  }
  if (Index >= 0)
    DrawItem(Index, DI->rcItem, State);
  else
    FCanvas->FillRect(DI->rcItem);
  if (State.Contains(odFocused)) DrawFocusRect(DI->hDC, &DI->rcItem);
  M.Result = TRUE;
}

void TCustomListBox::CNMeasureItem(TMessage& M) {
  auto* MI = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
  int Height = FItemHeight;
  if (FStyle == lbOwnerDrawVariable) MeasureItem(int(MI->itemID), Height);
  MI->itemHeight = UINT(std::max(1, Height));
  M.Result = TRUE;
}

void TCustomListBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND: CNCommand(M); return;
    case CN_DRAWITEM: CNDrawItem(M); return;
    case CN_MEASUREITEM: CNMeasureItem(M); return;
    default: inherited::Dispatch(M);
  }
}

void TListBox::Publish(TPropertyList& L) {
  L.Property("BorderStyle", &TListBox::BorderStyle, &TListBox::SetBorderStyle, bsSingle);
  L.Property("ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect, true);
  L.Property("IntegralHeight", &TListBox::IntegralHeight, &TListBox::SetIntegralHeight, false);
  L.Property("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight, 16);
  L.Property("Items", &TListBox::Items, &TListBox::SetItems);
  L.Property("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect, false);
  L.Property("ParentColor", &TListBox::ParentColor, &TListBox::SetParentColor, false);
  L.Property("Sorted", &TListBox::Sorted, &TListBox::SetSorted, false);
  L.Property("Style", &TListBox::Style, &TListBox::SetStyle, lbStandard);
  L.Property("TabStop", &TListBox::TabStop, &TListBox::SetTabStop, true);
  L.Property("OnDrawItem", &TListBox::OnDrawItem);
  L.Property("OnMeasureItem", &TListBox::OnMeasureItem);
}
