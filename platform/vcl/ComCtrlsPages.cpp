// TPageControl and TTabSheet.

#include "platform/vcl/ComCtrlsPages.h"

#include <algorithm>

#include "platform/gdi/Classic.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"

namespace {

// The caption's width as drawn, its accelerator's & taken out.
int CaptionWidth(HDC DC, const std::string& Caption) {
  TRect R{0, 0, 0, 0};
  DrawText(DC, Caption.c_str(), int(Caption.size()), &R, DT_SINGLELINE | DT_CALCRECT);
  return R.Width();
}

}  // namespace

// ---- TTabSheet ----

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  // A sheet accepts child controls and starts hidden; ShowActivePage makes only the active page
  // visible.
  FControlStyle = {csAcceptsControls, csSetCaption};
  FVisible = false;
}

void TTabSheet::BeforeDestruction() {
  // The sheet leaves its page control while it still exists, so RemovePage can pick another active
  // page; clearing FPageControl afterwards makes any later SetParent skip RemovePage.
  if (FPageControl) FPageControl->RemovePage(this);
  FPageControl = nullptr;
  TWinControl::BeforeDestruction();
}

void TTabSheet::SetPageControl(TPageControl* Value) { SetParent(Value); }

void TTabSheet::SetParent(TWinControl* AParent) {
  // The sheet leaves the old page control before the base reparents it and joins the new one
  // afterwards, so InsertPage places it as a child. Moving to the same page control keeps
  // FPageControl set, so the sheet is not inserted twice.
  if (FPageControl && AParent != FPageControl) {
    FPageControl->RemovePage(this);
    FPageControl = nullptr;
  }
  TWinControl::SetParent(AParent);
  if (auto* PC = dynamic_cast<TPageControl*>(AParent); PC && !FPageControl) {
    FPageControl = PC;
    PC->InsertPage(this);
  }
}

void TTabSheet::SetParentComponent(TComponent* Value) {
  // When a form is loaded, a page-control parent goes through SetPageControl, so the sheet is
  // registered as a page and not only as a child.
  if (auto* PC = dynamic_cast<TPageControl*>(Value))
    SetPageControl(PC);
  else
    TWinControl::SetParentComponent(Value);
}

int TTabSheet::PageIndex() const {
  // This is the position in the page control's page order, not in its control list; it is -1
  // without a page control.
  if (!FPageControl) return -1;
  auto& P = FPageControl->FPages;
  return int(std::find(P.begin(), P.end(), this) - P.begin());
}

void TTabSheet::SetPageIndex(int Value) {
  // MovePage clamps the index, so any value is accepted.
  if (FPageControl) FPageControl->MovePage(this, Value);
}

void TTabSheet::SetTabVisible(bool Value) {
  // An unchanged value returns early, so the active page is not reconsidered.
  if (FTabVisible == Value) return;
  FTabVisible = Value;
  if (FPageControl) FPageControl->TabVisibleChanged(this);
}

void TTabSheet::Dispatch(TMessage& M) {
  // The base handles the message first, so the new caption is in place when the tabs repaint.
  TWinControl::Dispatch(M);
  if (M.Msg == CM_TEXTCHANGED && FPageControl) FPageControl->Invalidate();
}

void TTabSheet::Publish(TPropertyList& L) {
  L.Property("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption);
  L.Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, true);
  // Only the active page shows; the page control says which.
  L.Property("Visible", &TTabSheet::Visible, &TTabSheet::SetVisible, true).Stored(false);
}

// ---- TPageControl ----

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csDoubleClicks};
  FWidth = 289;
  FHeight = 193;
  SetTabStop(true);
}

void TPageControl::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // Clipping children keeps Paint from drawing over the sheets that lie on the page area.
  Params.Style |= WS_CLIPCHILDREN;
}

void TPageControl::BeforeDestruction() {
  // Sheets are unlinked without RemovePage, so no active-page switching runs during teardown, and
  // each sheet's own BeforeDestruction then finds no page control.
  for (TTabSheet* P : FPages) P->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
  TCustomControl::BeforeDestruction();
}

TTabSheet* TPageControl::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FPages[size_t(Index)];
}

void TPageControl::InsertPage(TTabSheet* Page) {
  // The new page is appended and sized to the page area. The first page with a visible tab becomes
  // active.
  FPages.push_back(Page);
  PlacePages();
  if (!FActivePage && Page->FTabVisible) SetActivePage(Page);
  Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  // The next page must be found while Page is still in FPages, because FindNextPage needs its
  // position. FindNextPage returns Page itself when it is the only visible tab; that case clears
  // the active page instead.
  if (Page == FActivePage) {
    TTabSheet* Next = FindNextPage(Page, true);
    SetActivePage(Next != Page ? Next : nullptr);
  }
  std::erase(FPages, Page);
  Invalidate();
}

void TPageControl::MovePage(TTabSheet* Page, int Index) {
  // The clamp uses the count before the erase. With 3 pages and Index 7: Index becomes 2, the
  // erase leaves 2 pages, and inserting at 2 appends the page.
  Index = std::clamp(Index, 0, PageCount() - 1);
  std::erase(FPages, Page);
  FPages.insert(FPages.begin() + Index, Page);
  Invalidate();
}

void TPageControl::TabVisibleChanged(TTabSheet* Page) {
  // Hiding the active page's tab moves on as RemovePage does. Showing a tab while no page is
  // active makes that page active.
  if (!Page->FTabVisible && Page == FActivePage) {
    TTabSheet* Next = FindNextPage(Page, true);
    SetActivePage(Next != Page ? Next : nullptr);
  } else if (Page->FTabVisible && !FActivePage) {
    SetActivePage(Page);
  }
  Invalidate();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward) const {
  const int N = PageCount();
  if (N == 0) return nullptr;
  auto It = std::find(FPages.begin(), FPages.end(), CurPage);
  // An unknown or null CurPage starts just outside the list: forward from N-1, so the first step
  // gives 0; backward from 0, so the first step gives N-1. The double modulo keeps negative values
  // in range, for example (0-1)%3 = -1, then (-1+3)%3 = 2. Step N lands on CurPage itself, so it
  // is checked last.
  int Start = It == FPages.end() ? (GoForward ? N - 1 : 0) : int(It - FPages.begin());
  for (int Step = 1; Step <= N; ++Step) {
    const int I = ((Start + (GoForward ? Step : -Step)) % N + N) % N;
    if (FPages[size_t(I)]->FTabVisible) return FPages[size_t(I)];
  }
  return nullptr;
}

void TPageControl::SetActivePage(TTabSheet* Value) {
  // Pages of another control are ignored. OnChanging and OnChange do not run here; only SelectPage
  // fires them.
  if (Value && Value->FPageControl != this) return;
  if (Value == FActivePage) return;
  TTabSheet* Old = FActivePage;
  FActivePage = Value;
  ShowActivePage(Old);
}

void TPageControl::SetActivePageIndex(int Value) {
  // An out-of-range index clears the active page.
  SetActivePage(Value >= 0 && Value < PageCount() ? FPages[size_t(Value)] : nullptr);
}

void TPageControl::ShowActivePage(TTabSheet* Old) {
  if (FActivePage) {
    PlacePages();
    FActivePage->BringToFront();
    FActivePage->SetVisible(true);
  }
  // The old page is hidden only after the focus has left it, and only when it differs from the new
  // active page.
  if (Old && Old != FActivePage) {
    // The focus must not stay on a page nobody sees.
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form->ActiveControl() && Old->ContainsControl(Form->ActiveControl())) {
      if (CanFocus())
        SetFocus();
      else
        Form->SetActiveControl(nullptr);
    }
    Old->SetVisible(false);
  }
  Invalidate();
}

bool TPageControl::CanChange() {
  bool Allow = true;
  // OnChanging can veto the switch by clearing Allow.
  if (OnChanging) OnChanging(this, Allow);
  return Allow;
}

void TPageControl::Change() {
  if (OnChange) OnChange(this);
}

bool TPageControl::SelectPage(TTabSheet* Page) {
  // SelectPage returns true only when the active page changed. The mouse, key and accelerator
  // paths all use it, so the events fire for them.
  if (!Page || Page == FActivePage || Page->FPageControl != this || !Page->FTabVisible) return false;
  if (!CanChange()) return false;
  SetActivePage(Page);
  Change();
  return true;
}

// Unlike the arrow keys in KeyDown, this wraps from the last tab to the first.
void TPageControl::SelectNextPage(bool GoForward) { SelectPage(FindNextPage(FActivePage, GoForward)); }

// ---- layout ----

int TPageControl::TabHeight() {
  // The font is measured on the screen DC each time. A font with tmHeight 13 gives a tab height of
  // 20.
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  TEXTMETRIC TM;
  GetTextMetrics(DC, &TM);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return TM.tmHeight + 7;
}

void TPageControl::AdjustClientRect(TRect& Rect) {
  // This leaves a 4-pixel margin under the tabs and inside the frame. std::max keeps the rectangle
  // from inverting when the control is tiny. At 289x193 with tab height 20, the rectangle is
  // {4,24,285,189}.
  Rect = {4, TabHeight() + 4, std::max(4, Width() - 4), std::max(TabHeight() + 4, Height() - 4)};
}

void TPageControl::PlacePages() {
  TRect R = ClientRect();
  AdjustClientRect(R);
  // Every sheet gets the same bounds; only the active one is visible.
  for (TTabSheet* P : FPages) P->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

TRect TPageControl::TabRect(int Index) {
  // Tabs run left to right from x=2, each caption width plus 12. Pages with hidden tabs take no
  // space and get an empty rectangle. Example: captions 40 and 30 wide, Index 1: X=2+52=54, W=42,
  // giving {54,2,96,tab height}.
  if (Index < 0 || Index >= PageCount() || !FPages[size_t(Index)]->FTabVisible) return {};
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  int X = 2;
  for (int I = 0; I < Index; ++I)
    if (FPages[size_t(I)]->FTabVisible) X += CaptionWidth(DC, FPages[size_t(I)]->Caption()) + 12;
  const int W = CaptionWidth(DC, FPages[size_t(Index)]->Caption()) + 12;
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  TRect R{X, 2, X + W, TabHeight()};
  // The active tab grows 2 pixels left, right and up, and 1 pixel down, over the page frame.
  if (FPages[size_t(Index)] == FActivePage) R = {R.Left - 2, R.Top - 2, R.Right + 2, R.Bottom + 1};
  return R;
}

TTabSheet* TPageControl::PageAtPos(TPoint Pos) {
  // The active tab lies over its neighbours' edges, so it is asked first.
  const int Active = ActivePageIndex();
  if (Active >= 0) {
    TRect R = TabRect(Active);
    if (PtInRect(&R, Pos)) return FActivePage;
  }
  for (int I = 0; I < PageCount(); ++I) {
    TRect R = TabRect(I);
    if (PtInRect(&R, Pos)) return FPages[size_t(I)];
  }
  return nullptr;
}

void TPageControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
  // Sheets are streamed first, in page order, so loading rebuilds the tab order. Other children
  // follow, with sheets skipped so none is streamed twice.
  for (TTabSheet* P : FPages)
    if (P->Owner() == Root) Proc(P);
  for (int I = 0; I < ControlCount(); ++I)
    if (Controls(I)->Owner() == Root && !dynamic_cast<TTabSheet*>(Controls(I))) Proc(Controls(I));
}

void TPageControl::Loaded() {
  TCustomControl::Loaded();
  // If loading set no ActivePage, the first page with a visible tab becomes active. The pages are
  // then placed at the final size.
  if (!FActivePage) SetActivePage(FindNextPage(nullptr, true));
  PlacePages();
}

// ---- painting ----

void TPageControl::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  const TRect Client = ClientRect();
  C->Brush()->SetColor(Color());
  C->FillRect(Client);
  // The page frame starts at the tab height, which is where the active tab's one extra row
  // reaches.
  TRect Page{0, TabHeight(), Client.Right, Client.Bottom};
  DrawEdge(DC, &Page, EDGE_RAISED, BF_RECT);
  SelectObject(DC, Font()->Handle());
  SetBkMode(DC, TRANSPARENT);
  const HBRUSH Light = GetSysColorBrush(COLOR_BTNHIGHLIGHT), Shadow = GetSysColorBrush(COLOR_BTNSHADOW),
               Dark = GetSysColorBrush(COLOR_3DDKSHADOW), Face = GetSysColorBrush(COLOR_BTNFACE);
  auto Fill = [&](int L, int T, int R, int B, HBRUSH Brush) {
    TRect F{L, T, R, B};
    FillRect(DC, &F, Brush);
  };
  auto DrawTab = [&](int Index) {
    const TRect R = TabRect(Index);
    if (R.Width() <= 0) return;
    const bool Active = FPages[size_t(Index)] == FActivePage;
    // The active tab covers the page's top edge below it, so the two are one surface.
    Fill(R.Left, R.Top, R.Right, R.Bottom + (Active ? 1 : 0), Face);
    // The tab gets a highlight on the left, the top-left corner and the top, and shadow and dark
    // edges on the right. It gets no bottom edge.
    Fill(R.Left, R.Top + 2, R.Left + 1, R.Bottom, Light);
    Fill(R.Left + 1, R.Top + 1, R.Left + 2, R.Top + 2, Light);
    Fill(R.Left + 2, R.Top, R.Right - 2, R.Top + 1, Light);
    Fill(R.Right - 2, R.Top + 1, R.Right - 1, R.Bottom, Shadow);
    Fill(R.Right - 1, R.Top + 2, R.Right, R.Bottom, Dark);
    TRect Text = R;
    if (Active) Text.Bottom -= 1;
    SetTextColor(DC, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
    const std::string Caption = FPages[size_t(Index)]->Caption();
    DrawText(DC, Caption.c_str(), int(Caption.size()), &Text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (Active && Focused()) {
      TRect Focus = R;
      InflateRect(&Focus, -3, -3);
      Focus.Top += 1;
      DrawFocusRect(DC, &Focus);
    }
  };
  // Inactive tabs are drawn first and the active one last, so it overlaps its neighbours.
  const int Active = ActivePageIndex();
  for (int I = 0; I < PageCount(); ++I)
    if (I != Active) DrawTab(I);
  if (Active >= 0) DrawTab(Active);
}

// ---- input ----

void TPageControl::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key != VK_LEFT && Key != VK_RIGHT) return;
  // Arrows stop at the first and the last tab.
  const int Current = ActivePageIndex();
  const bool Forward = Key == VK_RIGHT;
  for (int I = Current + (Forward ? 1 : -1); I >= 0 && I < PageCount(); I += Forward ? 1 : -1)
    if (FPages[size_t(I)]->FTabVisible) {
      SelectPage(FPages[size_t(I)]);
      break;
    }
  // Left and right are consumed even at the end of the tabs.
  Key = 0;
}

void TPageControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press on a tab focuses the control and selects the page; the message then still reaches
      // the base.
      if (TTabSheet* Page = PageAtPos(LParamToPoint(M.LParam))) {
        if (CanFocus()) SetFocus();
        SelectPage(Page);
      }
      break;
    // Asking for arrow keys keeps dialog navigation from taking them before KeyDown.
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS; return;
    case WM_SETFOCUS:
    // The focus rectangle on the active tab depends on focus, so focus changes repaint.
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(M);
      Invalidate();
      return;
    case WM_SIZE:
      TCustomControl::Dispatch(M);
      PlacePages();
      return;
    case CM_CHILDKEY:
      // Ctrl+Tab from a child moves forward and Ctrl+Shift+Tab backward, with wrapping. A result
      // of 1 marks the key as handled.
      if (M.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
        SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
        M.Result = 1;
        return;
      }
      break;
    case CM_DIALOGCHAR:
      // An accelerator in a visible tab's caption selects that page, focusing the control first
      // when the page changes.
      if (Showing() && Enabled())
        for (TTabSheet* Page : FPages)
          if (Page->FTabVisible && IsAccel(WORD(M.WParam), Page->Caption())) {
            if (Page != FActivePage && CanFocus()) SetFocus();
            SelectPage(Page);
            M.Result = 1;
            return;
          }
      break;
    case CM_FONTCHANGED:
      // A new font changes the tab height, so the pages are placed again.
      TCustomControl::Dispatch(M);
      PlacePages();
      Invalidate();
      return;
    default: break;
  }
  TCustomControl::Dispatch(M);
}

void TPageControl::Publish(TPropertyList& L) {
  L.Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  // The default of true matches the constructor's SetTabStop(true).
  L.Property("TabStop", &TPageControl::TabStop, &TPageControl::SetTabStop, true);
  L.Property("OnChange", &TPageControl::OnChange);
  L.Property("OnChanging", &TPageControl::OnChanging);
}
