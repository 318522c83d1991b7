// The blob popup: window creation for the memo and picture kinds, the band with its buttons and grip,
// keys, sizing and placement, and the save and size callbacks.

#include <algorithm>

#include "editors/zvDBEdtr.h"
#include "common/zvdropframe.h"
#include "platform/base/Format.h"
#include "platform/base/Guards.h"
#include "platform/base/StringTable.h"
#include "platform/base/SysUtils.h"
#include "platform/db/Fields.h"
#include "platform/gdi/Classic.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/native/EditCtl.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/System.h"
#include "platform/win/Windows.h"

namespace {

// The caption's accelerator character, upper case; 0 when it has none.
WORD AcceleratorOf(const std::string& Caption) {
  const std::size_t Amp = Caption.find('&');
  // "&Cancel" gives 'C'. A caption with no '&', or ending in '&', gives 0.
  if (Amp == std::string::npos || Amp + 1 >= Caption.size()) return 0;
  return WORD(std::toupper(static_cast<unsigned char>(Caption[Amp + 1])));
}

std::string WithoutAmpersands(const std::string& Caption) {
  std::string Result;
  for (std::size_t I = 0; I < Caption.size(); ++I) {
    // A '&' is dropped and the next character kept, so "&&" gives "&". A trailing '&' is kept.
    if (Caption[I] == '&' && I + 1 < Caption.size()) ++I;
    Result += Caption[I];
  }
  return Result;
}

// Every line break (CR LF, a lone LF or a lone CR) as CR LF, as the memo window keeps them.
std::string WithCrLf(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size() + Text.size() / 32);
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    // "a\rb", "a\nb" and "a\r\nb" all become "a\r\nb". A CR followed by LF consumes both
    // characters.
    if (C == '\r') {
      Result += "\r\n";
      if (I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    } else if (C == '\n') {
      Result += "\r\n";
    } else {
      Result += C;
    }
  }
  return Result;
}

TSize TextSize(HDC DC, const std::string& Text) {
  SIZE S{};
  GetTextExtentPoint32(DC, Text.c_str(), int(Text.size()), &S);
  return {S.cx, S.cy};
}

// The window's rectangle and its client rectangle in window coordinates.
void WindowAndClient(HWND Wnd, TRect& Window, TRect& Client) {
  GetWindowRect(Wnd, &Window);
  GetClientRect(Wnd, &Client);
  TPoint Origin{0, 0};
  ClientToScreen(Wnd, &Origin);
  // With the window at (100,200) and the client origin at screen (103,203), the client rectangle
  // is shifted by (3,3).
  OffsetRect(&Client, Origin.X - Window.Left, Origin.Y - Window.Top);
}

// Close is rightmost, then Cancel, then OK. Buttons not in the set leave no gap.
constexpr TzvBlobPopupButton ButtonOrder[] = {bpbClose, bpbCancel, bpbOK};  // laid out from the right

}  // namespace

// bpbOK, bpbCancel and bpbClose (0, 1, 2) map to 38905..38907.
std::string BlobPopupButtonCaption(TzvBlobPopupButton Button) { return LoadStr(38905 + int(Button)); }

// ---- construction and settings ----

TCustomzvBlobPopup::TCustomzvBlobPopup(TComponent* AOwner) : TzvInplacePopupControl(AOwner) {
  SetControlStyle({csCaptureMouse, csClickEvents});
  FWidth = 185;
  FHeight = 89;
  SetTabStop(true);
  SetParentColor(false);
  SetVisible(false);
  SetPopupFlag(true);
}

TCustomzvBlobPopup::~TCustomzvBlobPopup() { delete FPicture; }

TPicture* TCustomzvBlobPopup::Picture() {
  // The picture is created lazily and owned here; the destructor deletes it.
  if (!FPicture) FPicture = new TPicture;
  return FPicture;
}

bool TCustomzvBlobPopup::HasGraphic() {
  return FPicture && FPicture->Graphic() && !FPicture->Graphic()->Empty();
}

void TCustomzvBlobPopup::RecreateIfChanged(bool Changed) {
  // These settings feed CreateParams. Without a handle they simply apply at the next creation.
  if (Changed && HandleAllocated()) RecreateWnd();
}

void TCustomzvBlobPopup::SetKind(TzvBlobPopupKind Value) {
  const bool Changed = FKind != Value;
  FKind = Value;
  RecreateIfChanged(Changed);
}

void TCustomzvBlobPopup::SetButtons(TzvBlobPopupButtons Value) {
  const bool Changed = FButtons != Value;
  FButtons = Value;
  RecreateIfChanged(Changed);
}

void TCustomzvBlobPopup::SetFlat(bool Value) {
  const bool Changed = FFlat != Value;
  FFlat = Value;
  RecreateIfChanged(Changed);
}

void TCustomzvBlobPopup::SetScrollBars(TScrollStyle Value) {
  const bool Changed = FScrollBars != Value;
  FScrollBars = Value;
  RecreateIfChanged(Changed);
}

void TCustomzvBlobPopup::SetSizeable(bool Value) {
  const bool Changed = FSizeable != Value;
  FSizeable = Value;
  RecreateIfChanged(Changed);
}

void TCustomzvBlobPopup::SetWordWrap(bool Value) {
  const bool Changed = FWordWrap != Value;
  FWordWrap = Value;
  RecreateIfChanged(Changed);
}

void TCustomzvBlobPopup::SetPictureAutoSize(bool Value) {
  const bool Changed = FPictureAutoSize != Value;
  FPictureAutoSize = Value;
  RecreateIfChanged(Changed);
}

void TCustomzvBlobPopup::SetMemoMaxLength(int Value) {
  FMemoMaxLength = Value;
  // A negative limit is sent as 0.
  if (IsMemo() && HandleAllocated()) SendMessage(Handle(), EM_LIMITTEXT, WPARAM(std::max(0, Value)), 0);
}

void TCustomzvBlobPopup::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (IsMemo() && HandleAllocated()) SendMessage(Handle(), EM_SETREADONLY, Value ? TRUE : FALSE, 0);
}

bool TCustomzvBlobPopup::Modified() {
  // While the memo window exists, its own modify flag is the truth. FModified only holds the value
  // across window recreation.
  if (IsMemo() && HandleAllocated()) return SendMessage(Handle(), EM_GETMODIFY, 0, 0) != 0;
  return FModified;
}

void TCustomzvBlobPopup::SetModified(bool Value) {
  FModified = Value;
  if (IsMemo() && HandleAllocated()) SendMessage(Handle(), EM_SETMODIFY, Value ? TRUE : FALSE, 0);
}

// ---- the window ----

void TCustomzvBlobPopup::CreateParams(TCreateParams& P) {
  TzvInplacePopupControl::CreateParams(P);
  // Called for its side effect on FBandHeight, which WM_NCCALCSIZE subtracts during creation.
  GetMinimumSize();  // the band's height, which the client area leaves room for
  if (IsMemo()) {
    RegisterEditClass();
    CreateSubClass(P, EditClassName);
    // The memo is a subclassed EDIT window under its own class name, so the picture kind ("Pict")
    // gets a separate class.
    P.WinClassName = ClassName() + "Memo";
    P.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
    if (!FWordWrap) P.Style |= ES_AUTOHSCROLL;
    if (FReadOnly) P.Style |= ES_READONLY;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) P.Style |= WS_HSCROLL;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) P.Style |= WS_VSCROLL;
  } else {
    P.WinClassName = ClassName() + "Pict";
  }
  // Child styles are stripped: the popup is a top-level window with a dialog frame.
  P.Style = (P.Style & ~(WS_CHILD | WS_CHILDWINDOW)) | WS_POPUP | WS_DLGFRAME;
  if (!FFlat) P.ExStyle |= WS_EX_CLIENTEDGE;
  P.WindowClass.style |= CS_SAVEBITS;
}

void TCustomzvBlobPopup::CreateWindowHandle(const TCreateParams& Params) {
  // Made with an empty name; the caption goes in afterwards, as a text of any length would.
  TCreateParams Empty = Params;
  Empty.Caption.clear();
  TzvInplacePopupControl::CreateWindowHandle(Empty);
  if (HandleAllocated() && !Params.Caption.empty()) SendMessage(Handle(), WM_SETTEXT, 0, LPARAM(Params.Caption.c_str()));
}

void TCustomzvBlobPopup::CreateWnd() {
  {
    // While set, EN_CHANGE and CM_TEXTCHANGED raised by creation do not reach DoChange.
    TFlagScope<bool> Creating(FCreating, true);
    TzvInplacePopupControl::CreateWnd();
  }
  if (IsMemo()) SendMessage(Handle(), EM_LIMITTEXT, WPARAM(std::max(0, FMemoMaxLength)), 0);
  // The new handle gets the text limit and modify flag that the old one had. FLastModified is
  // synced so the first DoChange repaints only on a real flip.
  SetModified(FModified);
  FLastModified = FModified;
  UpdateScrollBars();
}

void TCustomzvBlobPopup::DestroyWnd() {
  // The edit window's modify flag is read before the handle goes, so that recreation keeps it.
  FModified = Modified();
  TzvInplacePopupControl::DestroyWnd();
}

// ---- metrics ----

TzvBlobPopupMetrics TCustomzvBlobPopup::GetFrameMetrics() {
  TzvBlobPopupMetrics M;
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  M.Border = FFlat ? 2 : 4;
  const int Zero = TextSize(DC, "0").cx;
  M.GripWidth = FSizeable ? GetSystemMetrics(SM_CXVSCROLL) : Zero;
  M.Margin = TextSize(DC, "Wg").cy / 3;
  M.Gap = Zero;
  // Derived from the font: a size of 8 gives 20-pixel buttons. Each button is as wide as the
  // widest shown caption without '&', plus two zeros.
  M.ButtonHeight = MulDiv(Font()->Size(), 5, 2);
  for (TzvBlobPopupButton B : ButtonOrder) {
    if (!FButtons.Contains(B)) continue;
    ++M.ButtonCount;
    M.ButtonWidth = std::max(M.ButtonWidth, TextSize(DC, WithoutAmpersands(BlobPopupButtonCaption(B)) + "00").cx);
  }
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return M;
}

TSize TCustomzvBlobPopup::GetMinimumSize() {
  const TzvBlobPopupMetrics M = GetFrameMetrics();
  // With a dialog frame of 3, a grip of 17, two 60-pixel buttons and a gap of 7: 6 + 34 + 134 - 7
  // + 2 = 169, plus 2 when not flat, 171.
  int Width = 2 * GetSystemMetrics(SM_CXDLGFRAME) + 2 * M.GripWidth + (M.ButtonWidth + M.Gap) * M.ButtonCount - M.Gap + 2;
  if (!FFlat) Width += 2;
  // A margin of 5, a border of 4 and a 20-pixel button give a 34-pixel band.
  FBandHeight = 2 * M.Margin + M.Border + M.ButtonHeight;
  // The minimum height is three scroll-bar heights of content above the band.
  return {Width, 3 * GetSystemMetrics(SM_CYHSCROLL) + FBandHeight};
}

// ---- the band ----

TRect TCustomzvBlobPopup::ButtonRect(TzvBlobPopupButton Button) {
  if (!HandleAllocated() || !FButtons.Contains(Button)) return {};
  const TzvBlobPopupMetrics M = GetFrameMetrics();
  TRect Window, Client;
  WindowAndClient(Handle(), Window, Client);
  const int DlgFrame = GetSystemMetrics(SM_CXDLGFRAME);
  const int Edge = FFlat ? 1 : 2;
  const int InnerRight = Window.Width() - DlgFrame - Edge;
  const int BandTop = Window.Height() - DlgFrame - Edge - FBandHeight;
  // Buttons are laid out leftwards from the inner right edge, less the grip, each one a gap left
  // of the previous, at the same height below the band's border and margin.
  int Right = InnerRight - M.GripWidth;
  for (TzvBlobPopupButton B : ButtonOrder) {
    if (!FButtons.Contains(B)) continue;
    const TRect R{Right - M.ButtonWidth, BandTop + M.Border + M.Margin, Right, BandTop + M.Border + M.Margin + M.ButtonHeight};
    if (B == Button) return R;
    Right = R.Left - M.Gap;
  }
  return {};
}

int TCustomzvBlobPopup::ButtonAt(TPoint WindowPoint) {
  for (TzvBlobPopupButton B : ButtonOrder) {
    const TRect R = ButtonRect(B);
    if (PtInRect(&R, WindowPoint)) return int(B);
  }
  return -1;
}

// OK is enabled only while the content is modified. Cancel and Close are always enabled.
bool TCustomzvBlobPopup::ButtonEnabled(TzvBlobPopupButton Button) { return Button != bpbOK || Modified(); }

void TCustomzvBlobPopup::RepaintFrame() {
  // WM_NCPAINT with wParam 1 repaints the whole frame, band included, because the WM_NCPAINT case
  // calls PaintBand.
  if (HandleAllocated()) SendMessage(Handle(), WM_NCPAINT, 1, 0);
}

void TCustomzvBlobPopup::PaintButton(HDC DC, TRect R, TzvBlobPopupButton Button) {
  // A button looks pressed only while the mouse still holds it and the pointer is over it.
  const bool Pressed = FFrameButtonDown && FPressedButton == int(Button);
  if (FFlat) {
    DrawEdge(DC, &R, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  } else {
    // Released, a default button's frame: the dark line around the raised edge.
    if (!Pressed) {
      FrameRect(DC, &R, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&R, -1, -1);
    }
    DrawFrameControl(DC, &R, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed ? UINT(DFCS_PUSHED) : 0u));
    InflateRect(&R, -2, -2);
  }
  FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
  if (Pressed) OffsetRect(&R, 1, 1);
  const std::string Caption = BlobPopupButtonCaption(Button);
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, GetSysColor(ButtonEnabled(Button) ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  DrawText(DC, Caption.c_str(), int(Caption.size()), &R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(DC, Old);
}

void TCustomzvBlobPopup::PaintBand() {
  HWND Wnd = Handle();
  TRect Window, Client;
  WindowAndClient(Wnd, Window, Client);
  const int DlgFrame = GetSystemMetrics(SM_CXDLGFRAME);
  const int Edge = FFlat ? 1 : 2;
  TRect Inner{DlgFrame + Edge, DlgFrame + Edge, Window.Width() - DlgFrame - Edge, Window.Height() - DlgFrame - Edge};
  HDC DC = GetWindowDC(Wnd);
  HBRUSH Face = GetSysColorBrush(COLOR_BTNFACE);
  if (FFlat) {
    TRect Line = Inner;
    InflateRect(&Line, 1, 1);
    DrawEdge(DC, &Line, BDR_SUNKENOUTER, BF_RECT);
  }
  // The square where both scroll bars meet.
  const LONG Style = GetWindowLong(Wnd, GWL_STYLE);
  // The box where both scroll bars meet is filled with the face color.
  if ((Style & WS_HSCROLL) && (Style & WS_VSCROLL)) {
    TRect Box{Client.Right, Client.Bottom, Client.Right + GetSystemMetrics(SM_CXVSCROLL),
              Client.Bottom + GetSystemMetrics(SM_CYHSCROLL)};
    FillRect(DC, &Box, Face);
  }
  // The band is the bottom FBandHeight of the inner frame, the same strip that WM_NCCALCSIZE took
  // out of the client area.
  TRect Band{Inner.Left, Inner.Bottom - FBandHeight, Inner.Right, Inner.Bottom};
  TRect Separator{Band.Left, Band.Top, Band.Right, Band.Top + 2};
  if (FFlat)
    DrawEdge(DC, &Separator, BDR_SUNKENOUTER, BF_TOP | BF_BOTTOM);
  else
    DrawEdge(DC, &Separator, EDGE_ETCHED, BF_TOP);
  TRect Rest{Band.Left, Band.Top + 2, Band.Right, Band.Bottom};
  // The buttons first, the rest filled around them.
  const int Saved = SaveDC(DC);
  for (TzvBlobPopupButton B : ButtonOrder) {
    if (!FButtons.Contains(B)) continue;
    const TRect R = ButtonRect(B);
    PaintButton(DC, R, B);
    ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  }
  if (FSizeable) {
    TRect Grip = Rest;
    DrawCornerSizeGrip(DC, Grip, gcBottomRight);
    ExcludeClipRect(DC, Grip.Left, Grip.Top, Grip.Right, Grip.Bottom);
  }
  FillRect(DC, &Rest, Face);
  RestoreDC(DC, Saved);
  ReleaseDC(Wnd, DC);
}

int TCustomzvBlobPopup::HitTest(TPoint ScreenPoint, int Inherited) {
  int Hit = Inherited;
  // While a band button is tracked, or when not sizeable, only the inherited result counts.
  if (FSizeable && !FTracking) {
    TRect Window;
    GetWindowRect(Handle(), &Window);
    const TPoint P{ScreenPoint.X - Window.Left, ScreenPoint.Y - Window.Top};
    const int W = Window.Width(), H = Window.Height();
    // The bottom-right square of scroll-bar size is the grip. Then comes the bottom dialog-frame
    // strip, then the right one.
    if (P.X >= W - GetSystemMetrics(SM_CXVSCROLL) && P.Y >= H - GetSystemMetrics(SM_CYHSCROLL) && P.X < W && P.Y < H)
      Hit = GripCornerHitTest(gcBottomRight);
    else if (P.Y >= H - GetSystemMetrics(SM_CYDLGFRAME) && P.Y < H)
      Hit = HTBOTTOM;
    else if (P.X >= W - GetSystemMetrics(SM_CXDLGFRAME) && P.X < W)
      Hit = HTRIGHT;
  }
  // HTNOWHERE becomes HTBORDER.
  return Hit == HTNOWHERE ? HTBORDER : Hit;
}

void TCustomzvBlobPopup::TrackButton(int Button, TPoint ScreenPoint) {
  TRect Window;
  GetWindowRect(Handle(), &Window);
  const bool Down = ButtonAt({ScreenPoint.X - Window.Left, ScreenPoint.Y - Window.Top}) == Button;
  // The frame is repainted only when the pointer crosses the button's edge.
  if (Down == FFrameButtonDown) return;
  FFrameButtonDown = Down;
  RepaintFrame();
}

void TCustomzvBlobPopup::EndButtonTracking() {
  if (!FTracking) return;
  FTracking = false;
  FFrameButtonDown = false;
  FPressedButton = -1;
  if (GetCapture() == Handle()) ReleaseCapture();
  RepaintFrame();
}

// ---- closing and saving ----

void TCustomzvBlobPopup::CloseByButton(TzvBlobPopupButton Button) {
  // FCancelled is set before closing, so the save that ClosePopup makes with AlwaysSaveText writes
  // nothing.
  if (Button == bpbCancel || Button == bpbClose) FCancelled = true;
  ClosePopup();
  // OK saves after closing, because ClosePopup is what captures SavedText.
  if (Button == bpbOK) DoSave();
}

void TCustomzvBlobPopup::DoChange() {
  if (OnChange) OnChange(this);
  const bool Now = Modified();
  // The frame is repainted only when the modified flag flips, which enables or greys OK.
  if (Now != FLastModified) {
    FLastModified = Now;
    RepaintFrame();
  }
}

void TCustomzvBlobPopup::DoSaveSize() {
  if (OnSaveSize) OnSaveSize(this);
}

void TCustomzvBlobPopup::DoSave() {
  if (!FCancelled && Modified() && OnSave) OnSave(this);
  // Set after any save, so a second DoSave in the same close, for example from ClosePopup with
  // AlwaysSaveText and then CloseByButton(bpbOK), does nothing.
  FCancelled = true;
}

void TCustomzvBlobPopup::ClosePopup() {
  if (HandleAllocated()) {
    FSavedText = Text();
    // The size is reported only for a visible popup, so closing a hidden one stores no size.
    if (IsWindowVisible(Handle())) DoSaveSize();
  }
  EndButtonTracking();
  TzvInplacePopupControl::ClosePopup();
  if (FAlwaysSaveText) DoSave();
}

void TCustomzvBlobPopup::ShowPopup() {
  TzvInplacePopupControl::ShowPopup();
  ::SetFocus(Handle());
}

void TCustomzvBlobPopup::CloseByAccelerator(TzvBlobPopupButton Button) {
  CloseByButton(Button);
  // The window goes once the key's messages are done with it; a drop-down before then keeps it.
  if (HandleAllocated()) {
    SetPopupCloseMark(Handle(), true);
    PostMessage(Handle(), WM_CLOSE, 0, 0);
  }
}

// ---- keys ----

void TCustomzvBlobPopup::KeyDown(WORD& Key, TShiftState Shift) {
  const bool Alt = Shift.Contains(ssAlt);
  const bool Ctrl = Shift.Contains(ssCtrl);
  if (Key == VK_TAB && !FWantTabs) {
    ClosePopup();
    if (auto* Edit = dynamic_cast<TzvInplaceBlobEdit*>(OwnerEdit())) Edit->FocusNextColumn(Shift.Contains(ssShift));
    // The pending WM_CHAR for the Tab is dropped so no tab character reaches the next control.
    if (HandleAllocated()) DiscardMessage(Handle(), WM_CHAR);
    Key = 0;
    return;
  }
  if (IsDropDownKey(Key, Shift)) {
    ClosePopup();
    // ClosePopup runs first, so its save with AlwaysSaveText still sees the modify flag.
    SetModified(false);
    Key = 0;
    return;
  }
  const bool CancelKey = Key == VK_ESCAPE && !Alt;
  // With the registered captions, Cancel and Close share the accelerator 'C', so Alt+C cancels
  // whichever of them is shown.
  const bool CancelAccelerator = Alt && Key != 0 &&
                                 (Key == AcceleratorOf(BlobPopupButtonCaption(bpbCancel)) ||
                                  Key == AcceleratorOf(BlobPopupButtonCaption(bpbClose)));
  if (CancelKey || CancelAccelerator) {
    // Cleared before closing, so neither close path finds anything to save.
    SetModified(false);
    Key = 0;
    if (CancelAccelerator)
      CloseByAccelerator(bpbCancel);
    else
      CloseByButton(bpbCancel);
    return;
  }
  const bool OKKey = Key == VK_RETURN && Ctrl && !Alt;
  // Alt+O only works while OK is shown, that is, when the popup is not read-only.
  const bool OKAccelerator = Alt && FButtons.Contains(bpbOK) && Key == AcceleratorOf(BlobPopupButtonCaption(bpbOK));
  if (OKKey || OKAccelerator) {
    Key = 0;
    if (OKAccelerator)
      CloseByAccelerator(bpbOK);
    else
      CloseByButton(bpbOK);
    return;
  }
  TzvInplacePopupControl::KeyDown(Key, Shift);
  if (!IsPictureKind()) return;
  const bool ShiftOnly = Shift.Contains(ssShift) && !Ctrl && !Alt;
  // Picture shortcuts: Shift+Insert pastes, Ctrl+Insert copies, Shift+Delete cuts.
  if (Key == VK_INSERT && ShiftOnly) {
    PasteFromClipboard();
    Key = 0;
  } else if (Key == VK_INSERT && Ctrl && !Alt) {
    CopyToClipboard();
    Key = 0;
  } else if (Key == VK_DELETE && ShiftOnly) {
    CutToClipboard();
    Key = 0;
  }
}

void TCustomzvBlobPopup::KeyPress(char32_t& Key) {
  // Ctrl+Enter arrives as character 10. It is dropped while OK is shown, so closing with OK never
  // adds a line break.
  if (Key == 10 && FButtons.Contains(bpbOK)) {
    Key = 0;
    return;
  }
  TzvInplacePopupControl::KeyPress(Key);
  if (!IsPictureKind()) return;
  switch (Key) {
    // Characters 3, 22 and 24 are Ctrl+C, Ctrl+V and Ctrl+X.
    case 3: CopyToClipboard(); Key = 0; break;
    case 22: PasteFromClipboard(); Key = 0; break;
    case 24: CutToClipboard(); Key = 0; break;
    default: break;
  }
}

// ---- messages ----

void TCustomzvBlobPopup::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_NCCALCSIZE: {
      TzvInplacePopupControl::WndProc(M);
      // A non-zero wParam means NCCALCSIZE_PARAMS, whose first rectangle is the client. Otherwise
      // LParam is a bare rectangle.
      TRect* R = M.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0] : reinterpret_cast<TRect*>(M.LParam);
      if (FFlat) InflateRect(R, -1, -1);
      // The band comes off the bottom, but the client never gets a negative height.
      R->Bottom = std::max(R->Top, R->Bottom - FBandHeight);
      return;
    }
    case WM_NCPAINT:
      TzvInplacePopupControl::WndProc(M);
      PaintBand();
      return;
    case WM_NCHITTEST:
      TzvInplacePopupControl::WndProc(M);
      M.Result = HitTest({GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)}, int(M.Result));
      return;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      const int Hit = int(M.WParam);
      if (FSizeable && (Hit == HTBOTTOM || Hit == HTRIGHT || Hit == HTBOTTOMRIGHT)) {
        // A dialog frame does not size by itself: the platform's loop sizes it from that edge.
        SendMessage(Handle(), WM_SYSCOMMAND, SC_SIZE + WPARAM(Hit - HTLEFT + WMSZ_LEFT), M.LParam);
        return;
      }
      TRect Window;
      GetWindowRect(Handle(), &Window);
      const int Button = ButtonAt({GET_X_LPARAM(M.LParam) - Window.Left, GET_Y_LPARAM(M.LParam) - Window.Top});
      // Only an enabled button starts tracking. Capture makes the mouse-up arrive here even off
      // the window.
      if (Button >= 0 && ButtonEnabled(TzvBlobPopupButton(Button))) {
        FPressedButton = Button;
        FFrameButtonDown = true;
        FTracking = true;
        SetCapture(Handle());
        RepaintFrame();
        return;
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (FTracking) {
        TPoint P = LParamToPoint(M.LParam);
        ::ClientToScreen(Handle(), &P);
        TrackButton(FPressedButton, P);
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (FTracking) {
        const int Button = FPressedButton;
        const bool Over = FFrameButtonDown;
        EndButtonTracking();
        // The popup closes only if the mouse is released while still over the pressed button.
        if (Over) CloseByButton(TzvBlobPopupButton(Button));
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      // Losing capture to another window ends tracking without a click.
      if (FTracking && HWND(M.LParam) != Handle()) EndButtonTracking();
      break;
    case WM_GETMINMAXINFO: {
      TzvInplacePopupControl::WndProc(M);
      const TSize Min = GetMinimumSize();
      auto* Info = reinterpret_cast<MINMAXINFO*>(M.LParam);
      Info->ptMinTrackSize = {Min.cx, Min.cy};
      return;
    }
    case WM_GETDLGCODE:
      TzvInplacePopupControl::WndProc(M);
      // Asks for Tab so that KeyDown can either keep it or close and move to the next column.
      M.Result |= DLGC_WANTTAB;
      return;
    case WM_KILLFOCUS:
      // The popup's own file dialogs take the focus for a while: no close.
      if (FInDialog) {
        // Bypasses TzvInplacePopupControl's handling of focus loss and goes straight to
        // TCustomControl.
        TCustomControl::WndProc(M);
        return;
      }
      break;
    case CN_COMMAND:
      // Only EN_CHANGE notifications reach DoChange, and none during creation.
      if (HIWORD(M.WParam) == EN_CHANGE && !FCreating) DoChange();
      break;
    case CM_TEXTCHANGED:
      TzvInplacePopupControl::WndProc(M);
      if (IsMemo() && !FCreating) DoChange();
      return;
    case WM_PAINT:
      if (IsMemo()) {
        // The memo is painted by the EDIT class's own procedure.
        DefaultHandler(M);
        return;
      }
      break;
    case WM_ERASEBKGND:
      if (IsPictureKind()) {
        // The picture kind skips erasing, because Paint fills every pixel.
        M.Result = 1;
        return;
      }
      if (IsMemo()) {
        DefaultHandler(M);
        return;
      }
      break;
    case WM_SIZE:
      TzvInplacePopupControl::WndProc(M);
      UpdateScrollBars();
      return;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (IsPictureKind()) {
        // The thumb position is read as a signed short.
        Scroll(M.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(M.WParam), short(HIWORD(M.WParam)));
        M.Result = 0;
        return;
      }
      break;
    default: break;
  }
  TzvInplacePopupControl::WndProc(M);
}

// ---- sizing and placement ----

void TCustomzvBlobPopup::PlacePopupWindow(TPoint P, int EditorHeight, int Width, int Height) {
  FScrollPos = {0, 0};
  const TSize Min = GetMinimumSize();
  const TzvBlobPopupMetrics M = GetFrameMetrics();
  TRect Work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0);
  const int AvailableWidth = Work.Width();
  // Takes the larger space, below or above the editor. With a work area of 0..1000, P.Y 700 and an
  // editor 20 high: max(300, 680) = 680.
  const int AvailableHeight = std::max(Work.Bottom - P.Y, P.Y - EditorHeight - Work.Top);
  int FrameWidth = 2 * GetSystemMetrics(SM_CXDLGFRAME) + 2;
  if (!FFlat) FrameWidth += 2;
  const int FrameHeight = FrameWidth + M.Border + 2 * M.Margin + M.ButtonHeight;
  int ContentWidth = Width - FrameWidth;
  int ContentHeight = Height - FrameHeight;
  if (IsPictureKind() && FPictureAutoSize && HasGraphic()) {
    ContentWidth = FPicture->Width();
    ContentHeight = FPicture->Height();
    const int MaxWidth = std::max(1, AvailableWidth - FrameWidth);
    const int MaxHeight = std::max(1, AvailableHeight - FrameHeight);
    if (ContentWidth > MaxWidth) {
      // A 2000x1000 picture with an 800-pixel maximum width becomes 800x400. The height check then
      // shrinks it further if needed.
      ContentHeight = int(int64_t(ContentHeight) * MaxWidth / ContentWidth);
      ContentWidth = MaxWidth;
    }
    if (ContentHeight > MaxHeight) {
      ContentWidth = int(int64_t(ContentWidth) * MaxHeight / std::max(1, ContentHeight));
      ContentHeight = MaxHeight;
    }
  }
  // At least the minimum size, but never more than the available space.
  const int W = std::min(std::max(ContentWidth + FrameWidth, int(Min.cx)), AvailableWidth);
  const int H = std::min(std::max(ContentHeight + FrameHeight, int(Min.cy)), AvailableHeight);
  int Left = P.X;
  if (Left + W > Work.Right) Left = Work.Right - W;
  if (Left < Work.Left) Left = Work.Left;
  int Top = P.Y;
  // A popup that would overflow the bottom goes above the editor instead.
  if (Top + H > Work.Bottom) Top = P.Y - H - EditorHeight;
  SetBounds(Left, Top, W, H);
  // WM_SIZE is sent directly so UpdateScrollBars runs with the new client size.
  if (HandleAllocated()) SendMessage(Handle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(ClientWidth(), ClientHeight()));
}

// ---- content ----

void TCustomzvBlobPopup::LoadMemoText(TField* Field) {
  FLoadFailed = false;
  try {
    const std::string Text = WithCrLf(Field ? Field->AsString() : std::string());
    HandleNeeded();
    // WM_SETTEXT returns 0 when the window refuses the text. The thrown message is caught below
    // like any read failure.
    if (SendMessage(Handle(), WM_SETTEXT, 0, LPARAM(Text.c_str())) == 0) throw Exception(LoadStr(SMemoTooLarge));
  } catch (Exception& E) {
    FLoadFailed = true;
    // The popup shows the message in parentheses, and LoadFailed makes DropDown open it read-only
    // with only Close.
    SetText(Format("(%s)", {E.Message()}));
  }
}
