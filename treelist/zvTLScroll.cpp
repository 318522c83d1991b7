// The tree list engine: the window scroll bars kept in step with the top row and LeftCoord, and the
// window and class-library messages that size, frame, scroll, cursor and re-font the control.

#include <algorithm>

#include "platform/base/Guards.h"
#include "platform/gdi/Classic.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "treelist/zvTL.h"

namespace {

// The glyphs every tree list shares: made by the unit's start-up, freed by its shut-down.
TBitmap* PlusGlyph = nullptr;
TBitmap* MinusGlyph = nullptr;

// Paints a 12x12 raised button face with a 6x2 horizontal bar; the plus sign adds a 2x6 vertical
// bar crossing it at the centre. Only system colours are used, so the glyphs need painting again
// when those change.
void RenderExpandGlyph(TBitmap* Bitmap, bool Plus) {
  TCanvas* Canvas = Bitmap->Canvas();
  HDC DC = Canvas->Handle();
  TRect R = {0, 0, 12, 12};
  DrawEdge(DC, &R, BDR_RAISEDINNER, BF_TOPLEFT);
  DrawEdge(DC, &R, BDR_RAISEDOUTER, BF_BOTTOMRIGHT);
  InflateRect(&R, -1, -1);
  DrawEdge(DC, &R, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
  // Trims the right and bottom edges by one pixel so the face fill stays inside the inner
  // bottom-right edge.
  --R.Right;
  --R.Bottom;
  FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
  TRect Bar = {3, 5, 9, 7};
  FillRect(DC, &Bar, GetSysColorBrush(COLOR_BTNTEXT));
  if (Plus) {
    Bar = {5, 3, 7, 9};
    FillRect(DC, &Bar, GetSysColorBrush(COLOR_BTNTEXT));
  }
}

}  // namespace

// Makes only the missing bitmaps, so repeated calls keep the existing ones. The bitmaps are blank
// until CreateExpandGlyphs paints them.
void CreateTreeListExpandGlyphs() {
  for (TBitmap** B : {&PlusGlyph, &MinusGlyph})
    if (!*B) {
      *B = New<TBitmap>();
      (*B)->SetSize(12, 12);
    }
}

// Each pointer is reset after freeing, so a second call does nothing.
void FreeTreeListExpandGlyphs() {
  for (TBitmap** B : {&PlusGlyph, &MinusGlyph})
    if (*B) {
      (*B)->Free();
      *B = nullptr;
    }
}

// Gives null before the glyphs are made or after they are freed.
TBitmap* TCustomzvTreeList::ExpandGlyph(bool Plus) { return Plus ? PlusGlyph : MinusGlyph; }

void TCustomzvTreeList::CreateExpandGlyphs() {
  // Paints only when both shared bitmaps exist, and repaints them for every tree list at once.
  if (!PlusGlyph || !MinusGlyph) return;
  RenderExpandGlyph(PlusGlyph, true);
  RenderExpandGlyph(MinusGlyph, false);
}

// ---- scroll bars ----

void TCustomzvTreeList::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  // Recounts the visible rows even when no vertical bar is shown, because paging and clamping read
  // those counts. GetVertScrollInfo supplies the range, position and page, and may also narrow the
  // mask.
  auto Vertical = [this] {
    CalcVisibleRowCount();
    if (!HasVertScrollBar()) return;
    SCROLLINFO Old{};
    Old.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(Handle(), SB_VERT, &Old);
    SCROLLINFO New{};
    New.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    int Min = 0, Max = 0, Pos = 0, Page = 0;
    UINT Mask = New.fMask;
    GetVertScrollInfo(Min, Max, Pos, Page, Mask);
    New.fMask = Mask;
    New.nMin = Min;
    New.nMax = Max;
    New.nPos = Pos;
    New.nPage = UINT(std::max(Page, 0));
    // Nothing is set when the bar already matches, which avoids a needless bar repaint.
    if (Old.nMin == New.nMin && Old.nMax == New.nMax && Old.nPos == New.nPos && Old.nPage == New.nPage) return;
    // Feedback stays lifted while the bar is set, because setting it may show or hide the bar and
    // change the client area. The scope guard unlocks on return.
    LockFeedback();
    TScopeExit Unlock([this] { UnlockFeedback(); });
    SetScrollInfo(Handle(), SB_VERT, &New, TRUE);
  };
  auto Horizontal = [this] {
    if (!HasHorzScrollBar()) return;
    SCROLLINFO Old{};
    Old.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(Handle(), SB_HORZ, &Old);
    int Bands = GetScrollableBandsWidth(), Area = GetScrollableAreaWidth();
    SCROLLINFO New{};
    New.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    New.nMin = 0;
    New.nPage = UINT(std::max(Area, 0));
    // The range ends one below the band width, so with a page of Area the thumb covers the visible
    // share. When everything fits, the range is 0.
    New.nMax = Area < Bands ? Bands - 1 : 0;
    New.nPos = FLeftCoord;
    if (Old.nMin == New.nMin && Old.nMax == New.nMax && Old.nPos == New.nPos && Old.nPage == New.nPage) return;
    LockFeedback();
    TScopeExit Unlock([this] { UnlockFeedback(); });
    SetScrollInfo(Handle(), SB_HORZ, &New, TRUE);
  };
  // Each bar's coming or going changes the room of the other.
  Vertical();
  // Both bars are run twice so that showing one bar and shrinking the other's room settle within a
  // single call.
  Horizontal();
  Vertical();
  Horizontal();
}

void TCustomzvTreeList::ClampScrollPositions() {
  if (!HandleAllocated()) return;
  int Count = GetVisibleNodeCount();
  // After a resize, the top row moves up so the last page is full.
  if (TopVisibleIndex() + FPageRowCount > Count) SetTopVisibleIndex(std::max(Count - FPageRowCount, 0));
  int Bands = GetScrollableBandsWidth(), Area = GetScrollableAreaWidth();
  if (Area < Bands) {
    if (FLeftCoord + Area > Bands) {
      // LeftCoord is pulled back directly rather than through SetLeftCoord, so the pixels are not
      // scrolled and no change event fires; the whole control is repainted instead.
      FLeftCoord = Bands - Area;
      Invalidate();
    }
  } else if (FLeftCoord != 0) {
    SetLeftCoord(0);
  }
}

// Acts only when both bars are on and they are not permanent. It checks whether rows and bands
// would fit once each bar's space is handed back; the row walk stops as soon as the rows exceed
// that height. If they fit, both bars go, and the frame is recalculated.
void TCustomzvTreeList::DropUnneededScrollBars() {
  if (!HandleAllocated() || HasPermanentScrollBars()) return;
  LONG_PTR Style = GetWindowLong(Handle(), GWL_STYLE);
  if (!(Style & WS_VSCROLL) || !(Style & WS_HSCROLL)) return;
  TRect Rows;
  GetRowsRect(Rows);
  int Height = Rows.Height() + GetSystemMetrics(SM_CYHSCROLL);
  int Width = GetScrollableAreaWidth() + GetSystemMetrics(SM_CXVSCROLL);
  int Used = 0;
  for (TzvTreeListNode* N = FTopVisibleNode; N && Used <= Height; N = GetNextVisibleNode(N))
    Used += CalcRowHeight(N, FDefaultRowHeight, false);
  if (Used > Height || Width < GetScrollableBandsWidth()) return;
  SetWindowLong(Handle(), GWL_STYLE, Style & ~LONG_PTR(WS_VSCROLL | WS_HSCROLL));
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// ---- focus and repaints ----

bool TCustomzvTreeList::IsFocusInside() {
  if (!HandleAllocated()) return false;
  HWND Focus = GetFocus();
  // True when the focus is this window or any window nested in it.
  return Focus && (Focus == Handle() || IsChild(Handle(), Focus));
}

// The member pointer chooses which area of the layout to repaint. UpdateWindow paints it at once,
// not at the next idle paint.
void TCustomzvTreeList::InvalidatePanelArea(TRect TzvTreeListDrawInfo::*Area) {
  if (!HandleAllocated()) return;
  TzvTreeListDrawInfo Info;
  CalcDrawInfoAreas(Info);
  TRect R = Info.*Area;
  InvalidateRect(Handle(), &R, FALSE);
  UpdateWindow(Handle());
}

void TCustomzvTreeList::InvalidateBandPanel() { InvalidatePanelArea(&TzvTreeListDrawInfo::BandPanelRect); }
void TCustomzvTreeList::InvalidateBandButton() { InvalidatePanelArea(&TzvTreeListDrawInfo::BandIndicatorRect); }
void TCustomzvTreeList::InvalidateHeaderPanel() { InvalidatePanelArea(&TzvTreeListDrawInfo::HeaderPanelRect); }
void TCustomzvTreeList::InvalidateHeaderButton() { InvalidatePanelArea(&TzvTreeListDrawInfo::HeaderIndicatorRect); }

// ---- messages ----

void TCustomzvTreeList::WMHScroll(TMessage& Message) {
  // Scrolling is ignored unless the control can take the focus and has a visible column.
  // SetLeftCoord does the clamping, so SB_RIGHT can ask for the full band width.
  if (!AcquireFocus() || GetVisibleColumnCount() == 0) return;
  int Bands = GetScrollableBandsWidth(), Area = GetScrollableAreaWidth();
  int Value;
  switch (LOWORD(Message.WParam)) {
    case SB_LINELEFT: Value = FLeftCoord - FZeroWidth; break;
    case SB_LINERIGHT: Value = FLeftCoord + FZeroWidth; break;
    case SB_PAGELEFT: Value = FLeftCoord - Area; break;
    case SB_PAGERIGHT: Value = FLeftCoord + Area; break;
    case SB_LEFT: Value = 0; break;
    case SB_RIGHT: Value = Bands; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO Info{};
      Info.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_HORZ, &Info);
      int T = Info.nTrackPos;
      // The thumb moves in steps of 4 pixels, except near the end where it reaches the last pixel.
      if (T <= 0)
        Value = 0;
      else if (T < Bands)
        Value = Area + T + 1 < Bands ? (T + 1) / 4 * 4 : T + 1;
      else
        Value = Bands;
      break;
    }
    default: return;
  }
  SetLeftCoord(Value);
}

void TCustomzvTreeList::WMVScroll(TMessage& Message) {
  // SB_BOTTOM asks for the row count, and the thumb gives a row index directly; SetTopVisibleIndex
  // clamps both to the last full page.
  if (!AcquireFocus()) return;
  int Count = GetVisibleNodeCount();
  int Top = TopVisibleIndex();
  int Value;
  switch (LOWORD(Message.WParam)) {
    case SB_LINEUP: Value = Top - 1; break;
    case SB_LINEDOWN: Value = Top + 1; break;
    case SB_PAGEUP: Value = Top - FPageRowCount; break;
    case SB_PAGEDOWN: Value = Top + FPageRowCount; break;
    case SB_TOP: Value = 0; break;
    case SB_BOTTOM: Value = Count; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO Info{};
      Info.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_VERT, &Info);
      int T = Info.nTrackPos;
      Value = T <= 0 ? 0 : T >= Count ? Count : T;
      break;
    }
    default: return;
  }
  SetTopVisibleIndex(Value);
}

void TCustomzvTreeList::WMGetDlgCode(TMessage& Message) {
  // Arrows are always wanted. In row select without the tab option, nothing else is. GetKeyState
  // is negative while Alt is held, so auto search takes characters only without Alt.
  Message.Result = DLGC_WANTARROWS;
  if (IsRowSelect() && !IsTabKeyWanted()) return;
  if (IsTabKeyWanted()) Message.Result |= DLGC_WANTTAB;
  if (IsEditingEnabled() || FSearching || (IsAutoSearch() && GetKeyState(VK_MENU) >= 0))
    Message.Result |= DLGC_WANTCHARS;
}

// Claims the background as erased, so the paint code must cover the whole client area.
void TCustomzvTreeList::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// Size caches are cleared before anything measures. Spare bars are dropped before the base class
// lays out, and then the bars and positions are fitted to the new size.
void TCustomzvTreeList::WMSize(TMessage& Message) {
  ClearSizeCaches();
  HideEditorAndFocus();
  DropUnneededScrollBars();
  TCustomzvContainer::WMSize(Message);
  UpdateScrollBars();
  ClampScrollPositions();
}

void TCustomzvTreeList::WMSetCursor(TMessage& Message) {
  // Only the client area gets split cursors; everything else goes to the base class.
  if (LOWORD(Message.LParam) == HTCLIENT) {
    TCursor Cursor = crDefault;
    switch (FState) {
      case tlsNone:
      case tlsEditing: {
        // FHitPoint is the screen point saved at the last WM_NCHITTEST.
        TPoint P = ScreenToClient(FHitPoint);
        switch (GetHitTestAt(P.X, P.Y)) {
          case thtBandPanelEdge:
          case thtHeaderPanelEdge:
          case thtRowEdge: Cursor = crVSplit; break;
          case thtHeaderEdge:
          case thtBandEdge: Cursor = crHSplit; break;
          default: break;
        }
        break;
      }
      case tlsColumnSizing:
      case tlsBandSizing: Cursor = crHSplit; break;
      case tlsBandPanelSizing:
      case tlsHeaderPanelSizing:
      case tlsRowSizing: Cursor = crVSplit; break;
      default: break;
    }
    if (Cursor != crDefault) {
      ::SetCursor(Screen->Cursors(Cursor));
      Message.Result = 1;
      return;
    }
  }
  TCustomzvContainer::WMSetCursor(Message);
}

void TCustomzvTreeList::CMColorChanged(TMessage& Message) {
  TCustomzvContainer::CMColorChanged(Message);
  LayoutChanged();
}

void TCustomzvTreeList::CMCtl3DChanged(TMessage& Message) {
  TCustomzvContainer::CMCtl3DChanged(Message);
  // Only a standard single border changes with the 3D setting, and that needs the window made
  // again.
  if (FBorderStyle == bsSingle && FLookAndFeel == lfStandard) RecreateWnd();
}

void TCustomzvTreeList::CMFontChanged(TMessage& Message) {
  TCustomzvContainer::CMFontChanged(Message);
  LayoutChanged();
}

void TCustomzvTreeList::CMSysColorChange(TMessage& Message) {
  TCustomzvContainer::CMSysColorChange(Message);
  // Repaints the shared glyphs in the new system colours.
  CreateExpandGlyphs();
}

// Messages without a handler of their own in the class library.
void TCustomzvTreeList::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // The base class handles the wheel first. Then each message scrolls one line, whatever the
    // size of its delta: a delta of zero or below goes down.
    case WM_MOUSEWHEEL: {
      TCustomzvContainer::Dispatch(Message);
      // A band or header drag tracks sideways only; the rows under its drop arrows stay put.
      if (FState == tlsBandDragging || FState == tlsHeaderDragging) return;
      short Delta = short(HIWORD(Message.WParam));
      Perform(WM_VSCROLL, Delta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0);
      return;
    }
    case WM_NCCALCSIZE:
      // A flat border takes one pixel on every side; both forms of the message start with that rectangle.
      if (FBorderStyle == bsSingle && FLookAndFeel == lfFlat)
        InflateRect(reinterpret_cast<TRect*>(Message.LParam), -1, -1);
      TCustomzvContainer::Dispatch(Message);
      return;
    // The base class paints the non-client area first, and the flat border is drawn over it.
    case WM_NCPAINT:
      TCustomzvContainer::Dispatch(Message);
      PaintFlatBorder();
      return;
    case WM_NCHITTEST:
      TCustomzvContainer::Dispatch(Message);
      // The coordinates are taken as signed shorts, so points left of or above the primary screen
      // stay negative.
      FHitPoint = {short(LOWORD(Message.LParam)), short(HIWORD(Message.LParam))};
      return;
    case WM_CANCELMODE:
      CancelMouseState();
      TCustomzvContainer::Dispatch(Message);
      return;
    // The in-place editor gets the message too, and then the default handler ends it in place of
    // the base dispatch.
    case CM_CANCELMODE:
      CancelMouseState();
      if (FInplaceEditor) FInplaceEditor->Perform(Message.Msg, Message.WParam, Message.LParam);
      DefaultHandler(Message);
      return;
    case CM_PARENTFONTCHANGED:
      TCustomzvContainer::Dispatch(Message);
      if (ParentFont()) {
        {
          // The flag stays set only while the fonts are copied and is reset before the layout is
          // redone. The preview font takes name, size and style, but is always set to blue.
          TFlagScope Copying(FParentFontUpdating, true);
          FBandFont->Assign(Font());
          FHeaderFont->Assign(Font());
          FPreviewFont->SetName(Font()->Name());
          FPreviewFont->SetSize(Font()->Size());
          FPreviewFont->SetStyle(Font()->Style());
          FPreviewFont->SetColor(clBlue);
        }
        LayoutChanged();
      }
      return;
    case CM_DESIGNHITTEST:
      // Any nonzero result lets the control take the mouse at design time.
      Message.Result = DesignHitTest(short(LOWORD(Message.LParam)), short(HIWORD(Message.LParam))) ? 1 : 0;
      return;
    default: break;
  }
  TCustomzvContainer::Dispatch(Message);
}

bool TCustomzvTreeList::DesignHitTest(int X, int Y) {
  // At design time the control keeps the mouse during any sizing, dragging or pressed state, and
  // over headers, bands and their edges.
  if (!ComponentState().Contains(csDesigning)) return false;
  switch (FState) {
    case tlsColumnSizing:
    case tlsHeaderDragging:
    case tlsHeaderPressed:
    case tlsBandSizing:
    case tlsBandDragging:
    case tlsBandPressed:
    case tlsBandPanelSizing:
    case tlsHeaderPanelSizing:
    case tlsRowSizing: return true;
    default: break;
  }
  switch (GetHitTestAt(X, Y)) {
    case thtHeader:
    case thtHeaderEdge:
    case thtBand:
    case thtBandEdge:
    case thtBandPanelEdge:
    case thtHeaderPanelEdge:
    case thtRowEdge: return true;
    default: return false;
  }
}

void TCustomzvTreeList::PaintFlatBorder() {
  if (!HandleAllocated()) return;
  // The style is read before the border check, but it is used only for the corner below.
  LONG_PTR Style = GetWindowLong(Handle(), GWL_STYLE);
  if (FBorderStyle != bsSingle || FLookAndFeel != lfFlat) return;
  bool Corner = (Style & WS_VSCROLL) && (Style & WS_HSCROLL);
  HDC DC = GetWindowDC(Handle());
  // The window DC is released on every return.
  TScopeExit Release([&] { ReleaseDC(Handle(), DC); });
  TRect Window;
  GetWindowRect(Handle(), &Window);
  TRect R = {0, 0, Window.Width(), Window.Height()};
  DrawEdge(DC, &R, BDR_SUNKENOUTER, BF_RECT);
  InflateRect(&R, -1, -1);
  // With both bars on, the square where they meet is filled with the button face colour.
  if (Corner) {
    TRect Square = {R.Right - GetSystemMetrics(SM_CXVSCROLL), R.Bottom - GetSystemMetrics(SM_CYHSCROLL), R.Right,
                    R.Bottom};
    HBRUSH Brush = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(DC, &Square, Brush);
  }
}
