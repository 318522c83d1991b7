// Mouse and keyboard of the tree-view control: clicks, buttons, double clicks, drag starts, right
// clicks, hot tracking, focus, the navigation keys and incremental search.

#include <cstdlib>

#include "platform/base/SysUtils.h"
#include "platform/base/SysUtilsUtf8.h"
#include "platform/vcl/native/TreeViewCtlImpl.h"

namespace zv::detail {

namespace {

// Typed characters within this many milliseconds of each other form one search string.
constexpr DWORD SearchTimeout = 1000;

// The first Count characters of a UTF-8 string.
std::string_view Leading(std::string_view S, std::size_t Count) {
  std::size_t I = 0;
  while (I < S.size() && Count > 0) {
    ++I;
    while (I < S.size() && (BYTE(S[I]) & 0xC0) == 0x80) ++I;
    --Count;
  }
  return S.substr(0, I);
}

std::size_t CharCount(std::string_view S) {
  std::size_t N = 0;
  for (char C : S)
    if ((BYTE(C) & 0xC0) != 0x80) ++N;
  return N;
}

}  // namespace

void TTreeViewCtl::OnFocus(bool Focused) {
  FFocused = Focused;
  if (FCaret != None) InvalidateItem(FCaret);
  if (!Focused) HideTip();
  NMHDR N;
  Notify(N, Focused ? NM_SETFOCUS : NM_KILLFOCUS);
}

void TTreeViewCtl::OnButtonDown(bool Right, TPoint P) {
  HideTip();
  if (FEdit) EndEdit(false);
  if (!Alive()) return;
  if (FEditPending) {
    KillTimer(FWnd, TimerEdit);
    FEditPending = nullptr;
  }
  UINT Flags = 0;
  TIndex I = HitTest(P, Flags);
  if (!Alive()) return;
  const HTREEITEM H = HandleOf(I);
  if (GetFocus() != FWnd) {
    SetFocus(FWnd);
    if (!Alive()) return;
    I = FItems.Find(H);
  }
  const DWORD Style = DWORD(GetWindowLong(FWnd, GWL_STYLE));
  FPress = Right ? TPress::Right : TPress::Left;
  FPressPoint = P;
  FPressItem = nullptr;
  FPressCanDrag = false;
  FPressEditCandidate = false;
  if (!Right && I != None && (Flags & TVHT_ONITEMBUTTON)) {
    SetCapture(FWnd);  // the click still ends with NM_CLICK
    Expand(I, TVE_TOGGLE, true);
    return;
  }
  const bool OnItem = I != None && ((Flags & TVHT_ONITEM) ||
                                    ((Style & TVS_FULLROWSELECT) && (Flags & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT))));
  if (OnItem) {
    FPressItem = H;
    FPressCanDrag = !(Style & TVS_DISABLEDRAGDROP);
    FPressEditCandidate = !Right && I == FCaret && (Flags & TVHT_ONITEMLABEL) && (Style & TVS_EDITLABELS);
    if (Right) {
      // The item under a held right button shows highlighted until the button comes up.
      FSavedDropHilite = HandleOf(FDropHilite);
      SetDropHilite(I);
    }
  }
  SetCapture(FWnd);
}

void TTreeViewCtl::CancelPress() {
  if (FPress == TPress::None) return;
  const bool Right = FPress == TPress::Right;
  const HTREEITEM Item = FPressItem;
  FPress = TPress::None;
  FPressItem = nullptr;
  if (Right && Item) SetDropHilite(FItems.Find(FSavedDropHilite));
  FSavedDropHilite = nullptr;
}

void TTreeViewCtl::OnButtonUp(bool Right, TPoint P) {
  if (FPress != (Right ? TPress::Right : TPress::Left)) return;
  const HTREEITEM Item = FPressItem;
  const bool EditCandidate = FPressEditCandidate;
  const HTREEITEM Saved = FSavedDropHilite;
  FPress = TPress::None;
  FPressItem = nullptr;
  FSavedDropHilite = nullptr;
  if (GetCapture() == FWnd) ReleaseCapture();
  if (!Alive()) return;
  NMHDR N;
  if (Right) {
    if (Item) SetDropHilite(FItems.Find(Saved));
    const TIndex I = FItems.Find(Item);
    if (FRightClickSelect && I != None) {
      Select(I, TVC_BYMOUSE);
      if (!Alive()) return;
    }
    if (!Notify(N, NM_RCLICK) && Alive()) {
      TPoint S = P;
      ClientToScreen(FWnd, &S);
      SendMessage(FWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(FWnd), PointToLParam(S));
    }
    return;
  }
  const LRESULT Handled = Notify(N, NM_CLICK);
  if (!Alive()) return;
  const TIndex I = FItems.Find(Item);
  if (Handled || I == None) return;
  if (EditCandidate && I == FCaret) {
    // A second click on the selected label edits it, unless it turns out to be a double click.
    FEditPending = Item;
    SetTimer(FWnd, TimerEdit, GetDoubleClickTime(), nullptr);
    return;
  }
  Select(I, TVC_BYMOUSE);
}

void TTreeViewCtl::OnDoubleClick(bool Right, TPoint P) {
  if (FEditPending) {
    KillTimer(FWnd, TimerEdit);
    FEditPending = nullptr;
  }
  UINT Flags = 0;
  TIndex I = HitTest(P, Flags);
  if (!Alive()) return;
  NMHDR N;
  if (Right) {
    Notify(N, NM_RDBLCLK);
    return;
  }
  if (I != None && (Flags & TVHT_ONITEMBUTTON)) {
    Expand(I, TVE_TOGGLE, true);
    return;
  }
  const HTREEITEM H = HandleOf(I);
  if (Notify(N, NM_DBLCLK) || !Alive()) return;
  if (H && (Flags & TVHT_ONITEM) && (I = FItems.Find(H)) != None) Expand(I, TVE_TOGGLE, true);
}

void TTreeViewCtl::OnMouseMove(WPARAM, TPoint P) {
  if (FPress != TPress::None) {
    if (!FPressCanDrag || !FPressItem) return;
    if (std::abs(P.X - FPressPoint.X) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(P.Y - FPressPoint.Y) <= GetSystemMetrics(SM_CYDRAG))
      return;
    const bool Right = FPress == TPress::Right;
    const HTREEITEM Item = FPressItem;
    const HTREEITEM Saved = FSavedDropHilite;
    FPress = TPress::None;
    FPressItem = nullptr;
    FSavedDropHilite = nullptr;
    if (GetCapture() == FWnd) ReleaseCapture();
    if (!Alive()) return;
    if (Right) SetDropHilite(FItems.Find(Saved));
    const TIndex I = FItems.Find(Item);
    if (I != None) NotifyTreeView(Right ? TVN_BEGINRDRAG : TVN_BEGINDRAG, 0, None, I, FPressPoint);
    return;
  }
  if (!FTracking) {
    TRACKMOUSEEVENT T;
    T.dwFlags = TME_LEAVE;
    T.hwndTrack = FWnd;
    FTracking = TrackMouseEvent(&T);
  }
  UINT Flags = 0;
  const TIndex I = HitTest(P, Flags);
  if (!Alive()) return;
  if (GetWindowLong(FWnd, GWL_STYLE) & TVS_TRACKSELECT) SetHot((Flags & TVHT_ONITEM) ? I : None);
  TrackTip((Flags & TVHT_ONITEMLABEL) ? I : None);
}

void TTreeViewCtl::SetHot(TIndex I) {
  if (I == FHot) return;
  if (FHot != None) InvalidateItem(FHot);
  FHot = I;
  if (I != None) InvalidateItem(I);
}

void TTreeViewCtl::OnTimer(UINT_PTR Id) {
  KillTimer(FWnd, Id);
  if (Id == TimerEdit) {
    const TIndex I = FItems.Find(FEditPending);
    FEditPending = nullptr;
    if (I != None && I == FCaret && (GetWindowLong(FWnd, GWL_STYLE) & TVS_EDITLABELS)) EditLabel(I);
  } else if (Id == TimerTip) {
    ShowTip();
  }
}

void TTreeViewCtl::OnKeyDown(UINT Key) {
  HideTip();
  if (FEditPending) {
    KillTimer(FWnd, TimerEdit);
    FEditPending = nullptr;
  }
  NMTVKEYDOWN K;
  K.wVKey = WORD(Key);
  FSearchRefused = Notify(K.hdr, TVN_KEYDOWN) != 0;
  if (!Alive()) return;
  const TIndex C = FCaret;
  TIndex Target = None;
  auto Walk = [&](TIndex From, bool Down) {
    const int Page = std::max(FullRows() - 1, 1);
    TIndex J = From;
    for (int K = 0; K < Page; ++K) {
      const TIndex N = Down ? FItems.NextVisible(J) : FItems.PrevVisible(J);
      if (N == None) break;
      J = N;
    }
    return J;
  };
  switch (Key) {
    case VK_UP: Target = C != None ? FItems.PrevVisible(C) : FTop; break;
    case VK_DOWN: Target = C != None ? FItems.NextVisible(C) : FTop; break;
    case VK_HOME: Target = FItems.FirstRoot(); break;
    case VK_END: Target = FItems.LastVisible(); break;
    case VK_PRIOR: Target = Walk(C != None ? C : FTop, false); break;
    case VK_NEXT: Target = Walk(C != None ? C : FTop, true); break;
    case VK_LEFT:
      if (C == None) return;
      if (FItems.Expanded(C) && HasChildren(C)) {
        Expand(C, TVE_COLLAPSE, true);
        return;
      }
      Target = FItems[C].Parent;
      break;
    case VK_RIGHT:
      if (C == None) return;
      if (!FItems.Expanded(C)) {
        if (HasChildren(C)) Expand(C, TVE_EXPAND, true);
        return;
      }
      Target = FItems[C].FirstChild;
      break;
    case VK_ADD:
      if (C != None) Expand(C, TVE_EXPAND, true);
      return;
    case VK_SUBTRACT:
      if (C != None) Expand(C, TVE_COLLAPSE, true);
      return;
    case VK_MULTIPLY:
      if (C != None) ExpandAllBelow(C);
      return;
    case VK_RETURN: {
      NMHDR N;
      Notify(N, NM_RETURN);
      return;
    }
    case VK_F2:
      if (C != None && (GetWindowLong(FWnd, GWL_STYLE) & TVS_EDITLABELS)) EditLabel(C);
      return;
    default: return;
  }
  FSearch.clear();
  if (Target == None) return;
  if (Target != C)
    Select(Target, TVC_BYKEYBOARD);
  else
    EnsureVisible(Target);
}

void TTreeViewCtl::OnChar(UINT Char) {
  if (FSearchRefused) {
    FSearchRefused = false;
    return;
  }
  if (Char < 0x20 || Char == 0x7F) return;
  const DWORD Now = GetTickCount();
  if (Now - FSearchTime > SearchTimeout) FSearch.clear();
  FSearchTime = Now;
  if (FSearch.empty() && Char == ' ') return;
  zv::detail::AppendUtf8(FSearch, char32_t(Char));
  // One character typed again and again steps through the items starting with it; anything else
  // extends the match from the current item.
  const std::string_view First = Leading(FSearch, 1);
  bool Repeated = true;
  for (std::size_t P = First.size(); P < FSearch.size(); P += First.size())
    if (std::string_view(FSearch).substr(P, First.size()) != First) {
      Repeated = false;
      break;
    }
  const std::string Key(Repeated ? First : std::string_view(FSearch));
  const std::size_t KeyChars = CharCount(Key);
  TIndex Start = FCaret != None ? FCaret : FItems.FirstRoot();
  if (Start == None) return;
  auto Next = [&](TIndex J) {
    const TIndex N = FItems.NextVisible(J);
    return N != None ? N : FItems.FirstRoot();
  };
  TIndex J = Repeated ? Next(Start) : Start;
  const std::uint32_t Rows = FItems.TotalRows();
  for (std::uint32_t K = 0; K < Rows && J != None; ++K) {
    const HTREEITEM H = HandleOf(J);
    const std::string Text = ItemText(J);
    if (!Alive() || (J = FItems.Find(H)) == None) return;
    if (AnsiSameText(Leading(Text, KeyChars), Key)) {
      if (J != FCaret) Select(J, TVC_BYKEYBOARD);
      return;
    }
    J = Next(J);
  }
}

}  // namespace zv::detail
