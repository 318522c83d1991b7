// Alignment of a container's children: aligned controls take the edges of what is left of the client
// area in the order top, bottom, left, right, client; anchored controls keep their distances to the
// anchored edges when the container's size changes.

#include <algorithm>

#include "platform/vcl/ControlsInternal.h"

void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* AControl) {
  if (ComponentState().Contains(csDestroying)) return;
  if (FAlignLevel != 0) {
    FControlState.Include(csAlignmentNeeded);
    return;
  }
  DisableAlign();
  try {
    TRect R = ClientRect();
    AlignControls(AControl, R);
  } catch (...) {
    FControlState.Exclude(csAlignmentNeeded);
    --FAlignLevel;
    throw;
  }
  FControlState.Exclude(csAlignmentNeeded);
  --FAlignLevel;
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  AdjustClientRect(Rect);
  TRect Whole = Rect;
  TControl* Saved = nullptr;
  std::swap(Saved, AControl);
  for (TAlign A : {alTop, alBottom, alLeft, alRight, alClient}) {
    // The control that asked first keeps its place among its kind.
    std::vector<TControl*> List;
    if (Saved && Saved->Align() == A && Saved->Visible()) List.push_back(Saved);
    for (int I = 0; I < ControlCount(); ++I) {
      TControl* C = Controls(I);
      if (C == Saved || C->Align() != A || !C->Visible()) continue;
      auto Before = [A](TControl* C1, TControl* C2) {
        switch (A) {
          case alTop: return C1->Top() < C2->Top();
          case alBottom: return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
          case alLeft: return C1->Left() < C2->Left();
          case alRight: return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
          default: return false;
        }
      };
      size_t J = Saved && List.size() && List[0] == Saved ? 1 : 0;
      while (J < List.size() && !Before(C, List[J])) ++J;
      List.insert(List.begin() + long(J), C);
    }
    for (TControl* C : List) {
      int L = Rect.Left, T = Rect.Top, W = Rect.Width(), H = Rect.Height();
      switch (A) {
        case alTop: H = C->Height(); break;
        case alBottom:
          H = C->Height();
          T = Rect.Bottom - H;
          break;
        case alLeft: W = C->Width(); break;
        case alRight:
          W = C->Width();
          L = Rect.Right - W;
          break;
        default: break;
      }
      C->FAnchorMove = true;
      try {
        C->SetBounds(L, T, std::max(W, 0), std::max(H, 0));
      } catch (...) {
        C->FAnchorMove = false;
        throw;
      }
      C->FAnchorMove = false;
      switch (A) {
        case alTop: Rect.Top += C->Height(); break;
        case alBottom: Rect.Bottom -= C->Height(); break;
        case alLeft: Rect.Left += C->Width(); break;
        case alRight: Rect.Right -= C->Width(); break;
        default: break;
      }
    }
  }
  AnchorControls(Whole);
}

void TWinControl::AnchorControls(TRect& Whole) {
  TPoint ParentSize{Whole.Right, Whole.Bottom};
  for (int I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    if (C->Align() != alNone || C->Anchors() == TAnchors{akLeft, akTop}) continue;
    if (C->FOriginalParentSize.X == 0 || C->FOriginalParentSize.Y == 0) continue;
    int L = C->Left(), T = C->Top(), W = C->Width(), H = C->Height();
    TAnchors A = C->Anchors();
    if (A.Contains(akRight)) {
      if (A.Contains(akLeft))
        W = ParentSize.X - (C->FOriginalParentSize.X - C->FAnchorRules.X);
      else
        L = ParentSize.X - (C->FOriginalParentSize.X - C->FAnchorRules.X) - W / 2;
    } else if (!A.Contains(akLeft)) {
      L = C->FAnchorRules.X * ParentSize.X / C->FOriginalParentSize.X - W / 2;
    }
    if (A.Contains(akBottom)) {
      if (A.Contains(akTop))
        H = ParentSize.Y - (C->FOriginalParentSize.Y - C->FAnchorRules.Y);
      else
        T = ParentSize.Y - (C->FOriginalParentSize.Y - C->FAnchorRules.Y) - H / 2;
    } else if (!A.Contains(akTop)) {
      T = C->FAnchorRules.Y * ParentSize.Y / C->FOriginalParentSize.Y - H / 2;
    }
    C->FAnchorMove = true;
    try {
      C->SetBounds(L, T, std::max(W, 0), std::max(H, 0));
    } catch (...) {
      C->FAnchorMove = false;
      throw;
    }
    C->FAnchorMove = false;
  }
}
