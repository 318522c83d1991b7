// Customizing mode: the switch in and out of it and the drag loop that moves, copies and deletes links
// and sets the separators before them, with its insertion mark.

#include <cstdlib>

#include "bars/zvBar.h"
#include "bars/zvBarCustForm.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Queue.h"
#include "platform/win/Window.h"

namespace {

bool PointInRectOf(const TRect& R, TPoint P) { return PtInRect(&R, P); }

void ForEachShownBarControl(TzvBarManager* M, const std::function<void(TCustomzvBarControl*)>& Fn) {
  for (int I = 0; I < M->Bars()->Count(); ++I)
    if (TzvBarControl* C = M->Bars()->Items(I)->BarControl(); C && C->HandleAllocated()) Fn(C);
}

TzvBarItemLink* ShownNeighbour(TzvBarItemLink* ALink, int Step) {
  TzvBarItemLinks* L = ALink ? ALink->Links() : nullptr;
  if (!L || ALink->ShownIndex() < 0) return nullptr;
  int I = ALink->ShownIndex() + Step;
  return I >= 0 && I < L->ShownCount() ? L->ShownItems(I) : nullptr;
}

// State of one drag.
struct TDrag {
  TCustomzvBarControl* Bar = nullptr;
  TzvBarItemControl* Target = nullptr;
  bool Outside = false, Vertical = false, Before = false;
  bool MarkShown = false, Moved = false, Dropped = false, CtrlDown = false, CtrlChanged = false;
  TPoint Grab{};
  // Design mode: the customizing window's category row under the pointer, -1 for none.
  int CategoryRow = -1;
};

// Design mode: the customizing window's category list when the pointer is over it.
TListBox* CategoryListAt(TzvBarManager* M, TPoint P) {
  if (!M->Designing() || !CustomizingForm || CustomizingForm->BarManager() != M) return nullptr;
  auto* List = dynamic_cast<TListBox*>(CustomizingForm->FindComponent("LCategories"));
  return List && List->HandleAllocated() && WindowFromPoint(P) == List->Handle() ? List : nullptr;
}

// Whether dropping at the drag's target would change anything.
bool IsMeaningfulTarget(TzvBarManager* M, const TDrag& D) {
  if (!D.Target) return false;
  TzvBarItemLink* Dragged = M->DragLink();
  if (!Dragged || D.CtrlDown) return true;
  TzvBarItemLink* T = D.Target->ItemLink();
  if (T == Dragged && !(D.Outside && D.Before)) return false;
  if (T == ShownNeighbour(Dragged, -1) && !Dragged->BeginGroup() && !D.Outside && !D.Before) return false;
  if (Dragged->Links() && Dragged->ShownIndex() == Dragged->Links()->ShownCount() - 1) return true;
  if (T == ShownNeighbour(Dragged, 1) && ((D.Outside && D.Before) || (D.Before && !T->BeginGroup()))) return false;
  return true;
}

TCustomzvBarControl* BarControlAt(HWND Wnd) { return dynamic_cast<TCustomzvBarControl*>(FindControl(Wnd)); }


// The drop of a finished drag at screen point P; false when the dragged link was destroyed.
bool Drop(TzvBarManager* M, const TDrag& D, TPoint P) {
  TzvBarItemLink* Dragged = M->DragLink();
  if (!D.Bar) {
    TCustomzvBarControl* Owner = M->SelectedControl() ? M->SelectedControl()->Parent() : nullptr;
    TBarControlRef Ref = BarControlRef(Owner);
    if (Owner) {
      // The selection may lie in a menu that closes with it.
      M->SetSelectedControl(nullptr);
      if (IsBarControlAlive(Ref)) Owner->SetSelectedControl(nullptr);
    }
    bool Freed = false;
    if (Dragged && !D.CtrlDown) {
      Dragged->Free();
      Freed = true;
      M->Changed();
    }
    if (Owner && IsBarControlAlive(Ref)) Owner->Rebuild();
    return !Freed;
  }
  TzvBarItemLink* Target = D.Target ? D.Target->ItemLink() : nullptr;
  if (!Target || !Dragged || (Target != Dragged && IsMeaningfulTarget(M, D)) || D.CtrlDown ||
      (D.Outside && D.Before)) {
    TzvBarItemLinks* Links = Target ? Target->Links() : D.Bar->ItemLinks();
    if (!Links) return true;
    if (!Target) {
      TPoint Q = P;
      ScreenToClient(D.Bar->Handle(), &Q);
      if (!PointInRectOf(D.Bar->ClientRect(), Q) || Links->ShownCount() > 0) return true;
    }
    TzvBarItemLinks* From = Dragged ? Dragged->Links() : nullptr;
    TzvBarItemLink* New = Links->Add();
    try {
      if (Dragged) {
        New->Assign(Dragged);
        New->SetBeginGroup(false);
      } else {
        New->SetItem(M->DragItem());
      }
    } catch (...) {
      // A sub item dropped into its own menu: the new link goes, the dragged one stays where it was.
      New->Free();
      throw;
    }
    New->BumpUsage(true);
    if (Target) {
      New->SetIndex(Target->Index() + (!D.Outside && !D.Before ? 1 : 0));
      if ((D.Outside && !D.Before) || (!D.Outside && D.Before && Target->BeginGroup())) {
        New->SetBeginGroup(true);
        Target->SetBeginGroup(false);
      }
    }
    TCustomzvBarControl* Bar = Links->BarControl();
    TBarControlRef BarRef = BarControlRef(Bar);
    bool Rebuild = From != Links || !Dragged || D.CtrlDown;
    bool Freed = false;
    if (Dragged && !D.CtrlDown) {
      Dragged->Free();
      Freed = true;
    }
    if (Bar && IsBarControlAlive(BarRef)) {
      if (Rebuild) Bar->Rebuild();
      if (!New->Control()) New->CreateControl();
      if (New->Control()) {
        Bar->SetSelectedControl(New->Control());
        M->SetSelectedControl(New->Control());
      }
    }
    M->Changed();
    // Menus open elsewhere close; the toolbar dropped on takes over menu mode with the new control.
    // (The window dropped on may be gone: a moved menu title rebuilds its bar, which closes the menu.)
    auto* Toolbar = IsBarControlAlive(BarRef) ? dynamic_cast<TzvBarControl*>(Bar) : nullptr;
    TCustomzvBarControl* Head = ActiveBarControl();
    if (Head && Toolbar && Toolbar != Head) {
      M->CloseActiveMenus();
      if (IsBarControlAlive(BarRef) && New->Control()) Toolbar->EnterMenuMode(New->Control());
    }
    return !Freed;
  }
  // On or next to its own place: a slight drag forward sets the separator before the link, backward removes it.
  TCustomzvBarControl* Own = Dragged->Links() ? Dragged->Links()->BarControl() : nullptr;
  if (!Own || !Own->HandleAllocated()) return true;
  TPoint Q = P;
  ScreenToClient(Own->Handle(), &Q);
  bool Vertical = Own->IsMenu() || Own->DockingStyle() == dsLeft || Own->DockingStyle() == dsRight;
  TRect R = Dragged->ItemRect();
  int Delta = Vertical ? Q.Y - (R.Top + D.Grab.Y) : Q.X - (R.Left + D.Grab.X);
  if (std::abs(Delta) > 3) {
    // A changed separator rebuilds the bar's controls: the selection follows the link's new control.
    if (Dragged->Control()) {
      Own->SetSelectedControl(Dragged->Control());
      M->SetSelectedControl(Dragged->Control());
    }
    Dragged->SetBeginGroup(Delta > 0);
  }
  return true;
}

}  // namespace

// ---- the bars of disabled forms ----

HWND CustomizingMouseTarget(UINT Msg, HWND Target, TPoint Pt, UINT HitTest, UINT& BarHitTest) {
  if (HitTest != UINT(HTERROR)) return nullptr;
  auto* Form = dynamic_cast<TCustomForm*>(FindControl(Target));
  if (!Form) return nullptr;
  TzvBarManager* M = GetBarManagerByForm(Form);
  if (!M || !M->Customizing()) M = BarManagers->CustomizingBarManager();
  HWND Cust = CustomizingFormHandle();
  if (!M || !M->Customizing() || !Cust || GetActiveWindow() != Cust) return nullptr;
  TzvBarControl* Bar = nullptr;
  for (int I = 0; I < M->Bars()->Count() && !Bar; ++I) {
    TzvBarControl* C = M->Bars()->Items(I)->BarControl();
    TRect R{};
    if (C && C->HandleAllocated() && IsWindowVisible(C->Handle()) && GetWindowRect(C->Handle(), &R) &&
        PointInRectOf(R, Pt))
      Bar = C;
  }
  if (!Bar) return nullptr;
  HWND Wnd = Bar->Handle();
  LRESULT Hit = SendMessage(Wnd, WM_NCHITTEST, 0, MAKELPARAM(Pt.X, Pt.Y));
  UINT Client = Msg >= WM_NCMOUSEMOVE && Msg <= WM_NCMBUTTONDBLCLK ? Msg + 0x160 : Msg;
  SendMessage(Wnd, WM_SETCURSOR, WPARAM(Wnd), MAKELPARAM(WORD(SHORT(Hit)), WORD(Client)));
  BarHitTest = UINT(Hit);
  return Wnd;
}

void SendCustomizingMouse(UINT Msg, HWND BarWnd, TPoint Pt) {
  if (!IsWindow(BarWnd)) return;
  UINT Client = Msg >= WM_NCMOUSEMOVE && Msg <= WM_NCMBUTTONDBLCLK ? Msg + 0x160 : Msg;
  // The bar window reads client coordinates whatever the original message was.
  TPoint P = Pt;
  ScreenToClient(BarWnd, &P);
  if (Client != WM_MOUSEMOVE)
    if (HWND Cust = CustomizingFormHandle()) SetForegroundWindow(Cust);
  WPARAM Keys = 0;
  if (GetAsyncKeyState(VK_LBUTTON) < 0) Keys |= MK_LBUTTON;
  if (GetAsyncKeyState(VK_RBUTTON) < 0) Keys |= MK_RBUTTON;
  if (GetAsyncKeyState(VK_MBUTTON) < 0) Keys |= MK_MBUTTON;
  if (GetAsyncKeyState(VK_SHIFT) < 0) Keys |= MK_SHIFT;
  if (GetAsyncKeyState(VK_CONTROL) < 0) Keys |= MK_CONTROL;
  if (IsWindow(BarWnd)) SendMessage(BarWnd, Client, Keys, MAKELPARAM(P.X, P.Y));
}

// ---- customizing mode ----

void TzvBarManager::SetCustomizing(bool Value) {
  if (FCustomizing == Value || (Value && CustomizingForm)) return;
  CloseActiveMenus();
  ForEachShownBarControl(this, [](TCustomzvBarControl* C) {
    C->CloseAll();
    C->DestroyControls();
  });
  FCustomizing = Value;
  // Items shown only while customizing appear or disappear.
  for (int I = 0; I < FBars->Count(); ++I) {
    TzvBar* Bar = FBars->Items(I);
    Bar->ItemLinks()->RebuildLists();
    if (TzvBarControl* C = Bar->BarControl(); C && C->HandleAllocated()) C->CreateControls();
  }
  for (int I = 0; I < ItemCount(); ++I)
    if (auto* Sub = dynamic_cast<TCustomzvBarSubItem*>(GetItem(I))) Sub->ItemLinks()->RebuildLists();
  if (TComponent* Owner = FOwnerForm)
    for (int I = 0; I < Owner->ComponentCount(); ++I)
      if (auto* Popup = dynamic_cast<TzvBarPopupMenu*>(Owner->Components(I)); Popup && Popup->BarManager() == this)
        Popup->ItemLinks()->RebuildLists();
  if (Value)
    ShowCustomizingForm(this);
  else
    HideCustomizingForm(this);
  RebuildBarControls();
}

void TzvBarManager::DrawInsertMark(TzvBarItemControl* AControl, bool Outside, bool Vertical, bool Before) {
  TzvBarItemControl* C = AControl;
  if (!C || !C->ItemLink()) return;
  TzvBarItemLink* Link = C->ItemLink();
  if (Outside) {
    if (Before) {
      TzvBarItemLink* Prev = ShownNeighbour(Link, -1);
      if (Prev && Prev->Control()) C = Prev->Control();
    }
    Before = !Before;
  } else if (!Before && !C->RowEnd()) {
    TzvBarItemLink* Next = ShownNeighbour(Link, 1);
    if (Next && Next->Control() && !Next->BeginGroup()) {
      C = Next->Control();
      Before = true;
    }
  }
  TCustomzvBarControl* Bar = C->Parent();
  if (!Bar || !Bar->HandleAllocated()) return;
  TRect R = Bar->GetItemRect(C);
  HDC DC = GetDC(Bar->Handle());
  SetROP2(DC, R2_NOT);
  auto Line = [DC](int X1, int Y1, int X2, int Y2) {
    MoveToEx(DC, X1, Y1, nullptr);
    LineTo(DC, X2, Y2);
  };
  if (!Vertical) {
    int X = Before ? R.Left : R.Right - 6, Y = R.Top, B = R.Bottom;
    Line(X, Y, X + 6, Y);
    Line(X + 1, Y + 1, X + 5, Y + 1);
    Line(X + 2, Y + 2, X + 2, B - 2);
    Line(X + 3, Y + 2, X + 3, B - 2);
    Line(X + 1, B - 2, X + 5, B - 2);
    Line(X, B - 1, X + 6, B - 1);
  } else {
    int Y = Before ? R.Top : R.Bottom - 6, L = R.Left, Rt = R.Right;
    Line(L, Y, L, Y + 6);
    Line(L + 1, Y + 1, L + 1, Y + 5);
    Line(L + 2, Y + 2, Rt - 2, Y + 2);
    Line(L + 2, Y + 3, Rt - 2, Y + 3);
    Line(Rt - 2, Y + 1, Rt - 2, Y + 5);
    Line(Rt - 1, Y, Rt - 1, Y + 6);
  }
  SetROP2(DC, R2_COPYPEN);
  ReleaseDC(Bar->Handle(), DC);
}

void TzvBarManager::DragItemLink(TzvBarItem* AItem, TzvBarItemLink* ALink) {
  TDrag D;
  FDragItem = AItem;
  FDragLink = ALink;
  FDragging = true;
  if (ALink && ALink->Links() && ALink->Links()->BarControl() && ALink->Links()->BarControl()->HandleAllocated()) {
    // From the press, not from where the drag was detected, so slight drags measure what the user did.
    TPoint P = ALink->Links()->BarControl()->DownPoint();
    D.Grab = TPoint{P.X - ALink->ItemRect().Left, P.Y - ALink->ItemRect().Top};
  }
  D.CtrlDown = GetKeyState(VK_CONTROL) < 0;
  HWND CaptureWnd = Application->Handle();
  SetCapture(CaptureWnd);
  TPoint P{};
  auto Mark = [&] {
    if (D.Target) DrawInsertMark(D.Target, D.Outside, D.Vertical, D.Before);
    D.MarkShown = !D.MarkShown;
  };
  auto Finish = [&] {
    if (D.MarkShown && D.Target && FSelectedControl == D.Target) Mark();
    D.MarkShown = false;
    if (GetCapture() == CaptureWnd) ReleaseCapture();
    Screen->SetCursor(crDefault);
    if (FDragMenuWindow) {
      HWND W = FDragMenuWindow;
      FDragMenuWindow = nullptr;
      DestroyWindow(W);
    }
    FDragging = false;
  };

  // One step of the drag at the cursor's place: target, cursor, selection and mark.
  auto Track = [&] {
    D.Moved = true;
    GetCursorPos(&P);
    // Over the category list of a designed form: the row under the pointer is selected, and the drop
    // moves the item into its category.
    D.CategoryRow = -1;
    if (TListBox* Categories = CategoryListAt(this, P)) {
      if (D.MarkShown) Mark();
      D.MarkShown = false;
      D.Target = nullptr;
      D.Bar = nullptr;
      TPoint C = P;
      ScreenToClient(Categories->Handle(), &C);
      D.CategoryRow = Categories->ItemAtPos(C, true);
      if (D.CategoryRow >= 0 && D.CategoryRow != Categories->ItemIndex()) {
        Categories->SetItemIndex(D.CategoryRow);
        CustomizingForm->LCategoriesClick(Categories);
      }
      Screen->SetCursor(D.CategoryRow >= 0 ? crzvBarDrag : crzvBarDragNoDrop);
      return;
    }
    TCustomzvBarControl* Over = BarControlAt(WindowFromPoint(P));
    if (Over && Over->BarManager() != this) Over = nullptr;
    TCustomzvBarControl* Bar = Over;
    HWND CustWnd = CustomizingFormHandle();
    TRect CustRect{};
    if (CustWnd) GetWindowRect(CustWnd, &CustRect);
    if (!Bar && !(CustWnd && PointInRectOf(CustRect, P)))
      for (int I = 0; I < FBars->Count() && !Bar; ++I) {
        TzvBarControl* C = FBars->Items(I)->BarControl();
        TRect R{};
        if (C && C->HandleAllocated() && IsWindowVisible(C->Handle()) && GetWindowRect(C->Handle(), &R) &&
            PointInRectOf(R, P))
          Bar = C;
      }
    if (Bar && !Bar->IsCustomizable()) Bar = nullptr;
    bool NewOutside = false, NewVertical = false, NewBefore = false;
    TzvBarItemControl* NewTarget = nullptr;
    TPoint Q = P;
    if (Bar) {
      ScreenToClient(Bar->Handle(), &Q);
      NewTarget = Bar->GetDropTarget(Q, NewOutside, NewVertical, NewBefore);
    }
    Screen->SetCursor(Bar && !D.CtrlDown && FDragLink ? crzvBarDrag : Bar ? crzvBarDragCopy : crzvBarDragNoDrop);
    auto* Menu = dynamic_cast<TzvBarSubMenuControl*>(Bar);
    if (Bar && !(Menu && Menu->Scrolling())) {
      if (NewTarget != D.Target || NewOutside != D.Outside || NewVertical != D.Vertical ||
          NewBefore != D.Before || D.CtrlChanged) {
        if (!D.CtrlChanged) {
          if (D.MarkShown && IsMeaningfulTarget(this, D)) Mark();
          D.MarkShown = false;
        } else if (D.CtrlDown && !D.MarkShown) {
          Mark();
        } else if (!D.CtrlDown && D.MarkShown && !IsMeaningfulTarget(this, D)) {
          Mark();
        }
        if (NewTarget != D.Target && NewTarget) {
          TCustomzvBarControl* Owner = NewTarget->Parent();
          bool ByMouse = dynamic_cast<TzvBarSubItemControl*>(NewTarget) ||
                         (Owner && Owner->IsMenu() && Owner->ParentBarControl());
          if (ByMouse) {
            Owner->SelectItemByMouse(NewTarget);
          } else if (Owner) {
            // At once, as by keyboard: a sub item selected before on this bar closes its menu.
            TBarControlRef OwnerRef = BarControlRef(Owner);
            Owner->SelectItem(NewTarget);
            if (IsBarControlAlive(OwnerRef)) SetSelectedControl(NewTarget);
          }
        }
        if (!D.CtrlChanged) {
          D.Bar = Bar;
          D.Target = NewTarget;
          D.Outside = NewOutside;
          D.Vertical = NewVertical;
          D.Before = NewBefore;
          if (IsMeaningfulTarget(this, D)) Mark();
        }
        D.CtrlChanged = false;
      }
      D.Bar = Bar;
    }
    if (Menu) {
      SendMessage(Menu->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(Q.X, Q.Y));
      if (!Menu->Scrolling()) return;
    }
    if (!Bar || Menu) {
      if (D.MarkShown) Mark();
      D.MarkShown = false;
      D.Target = nullptr;
      D.Bar = Bar;
    }
  };

  try {
    // The move that left the drag rectangle started the drag: it is the first step, as the move the system
    // sends after a capture change would be.
    Track();
    MSG Msg{};
    while (GetCapture() == CaptureWnd) {
      if (!GetMessage(&Msg, nullptr, 0, 0)) {
        PostQuitMessage(int(Msg.wParam));
        break;
      }
      bool AsMove = Msg.message == WM_MOUSEMOVE;
      if ((Msg.message == WM_KEYDOWN || Msg.message == WM_KEYUP) && Msg.wParam == VK_CONTROL) {
        bool Down = Msg.message == WM_KEYDOWN;
        D.CtrlChanged = D.CtrlDown != Down;
        D.CtrlDown = Down;
        AsMove = true;
      } else if (Msg.message == WM_KEYDOWN || Msg.message == WM_KEYUP || Msg.message == WM_SYSKEYDOWN ||
                 Msg.message == WM_SYSKEYUP) {
        if (Msg.wParam == VK_ESCAPE) break;
        continue;
      }
      if (AsMove) {
        Track();
        continue;
      }
      if (Msg.message == WM_LBUTTONUP) {
        D.Dropped = true;
        GetCursorPos(&P);
        break;
      }
      TranslateMessage(&Msg);
      DispatchMessage(&Msg);
    }
  } catch (...) {
    Finish();
    FDragItem = nullptr;
    FDragLink = nullptr;
    throw;
  }
  Finish();

  TzvBarItemLink* Dragged = FDragLink;
  bool Kept = true;
  try {
    if (D.Dropped && D.Moved && D.CategoryRow >= 0) {
      if (FDragItem) FDragItem->SetCategory(GetVisibleCategoryIndex(D.CategoryRow));
      if (CustomizingForm) CustomizingForm->RefreshCommands();
      NotifyDesignerModified(this);
    } else if (D.Dropped && D.Moved) {
      Kept = Drop(this, D, P);
    }
  } catch (...) {
    FDragItem = nullptr;
    FDragLink = nullptr;
    throw;
  }
  FDragItem = nullptr;
  FDragLink = nullptr;
  if (Kept && Dragged && Dragged->Control()) Dragged->Control()->Repaint();
  // While dragging only the dragged link is framed: the selection that the drag left behind gets its
  // frame back now.
  if (FSelectedControl && IsItemControlShown(BarControlRef(FSelectedControl->Parent()), FSelectedControl))
    FSelectedControl->Repaint();
}
