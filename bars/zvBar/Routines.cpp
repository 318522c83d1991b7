// Routines the bar windows, item controls and the manager share: caption text with accelerators,
// arrows, glyphs in their looks, the checker brush, the work area, small clamps, message pumps, menu
// sounds, edit fonts and mouse-leave tracking.

#include <algorithm>
#include <vector>

#include "bars/zvBar.h"
#include "platform/gdi/Classic.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Text.h"
#include "platform/win/Windows.h"

// Collects helpers shared by the bar code: caption measuring and accelerators, arrows, glyph
// drawing through off-screen memory DCs, a global checker brush, work areas, message pumps, sounds
// and edit fonts. Mouse-leave tracking first asks the system through TrackMouseEvent. Only when
// that request fails does it fall back to a 50 ms timer that polls one window held in
// TrackedWindow. EndMouseLeaveTracking stops whichever method is in use and sends WM_MOUSELEAVE
// itself.
HBRUSH CheckerBrush = nullptr;

namespace {

// Puts Brush's colour back wherever the mask (the source) is white: D := (D xor P) and S xor P.
constexpr DWORD RopMaskBrush = 0x00E20746;

// Indexed by PlayMenuSound's Kind, so 0 and 1 are the only valid kinds.
const char* const SoundAliases[] = {"MenuPopup", "MenuCommand"};

// Steps a UTF-8 text back to the start of the character before Pos.
size_t PrevCharStart(const std::string& S, size_t Pos) {
  // At the start it stays 0. Otherwise it moves back over UTF-8 continuation bytes to the lead
  // byte. In "aé", where é takes bytes 1 and 2, Pos 3 steps back to 1.
  if (Pos == 0) return 0;
  --Pos;
  while (Pos > 0 && (static_cast<unsigned char>(S[Pos]) & 0xC0) == 0x80) --Pos;
  return Pos;
}

TSize Extent(HDC DC, const std::string& Text, size_t Count) {
  TSize Size{0, 0};
  GetTextExtentPoint32(DC, Text.data(), int(Count), &Size);
  return Size;
}

// The poll that stands in for the system's mouse-leave tracking.
HWND TrackedWindow = nullptr;
// Zero while no poll runs. The timer has no window and is known only by this id.
UINT_PTR TrackTimer = 0;

void StopPoll() {
  if (TrackTimer) KillTimer(nullptr, TrackTimer);
  TrackTimer = 0;
  TrackedWindow = nullptr;
}

// Runs every 50 ms. Once the cursor is over any other window, including a child of the tracked
// one, it ends tracking, which also stops the poll.
void TrackTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (!TrackedWindow) return;
  TPoint P{};
  GetCursorPos(&P);
  if (WindowFromPoint(P) != TrackedWindow) EndMouseLeaveTracking(TrackedWindow);
}

// TME_QUERY fills Event with the current request. The window counts as tracked only if a leave
// request is pending for this very window.
bool SystemTracks(HWND Wnd) {
  TRACKMOUSEEVENT Event;
  Event.dwFlags = TME_QUERY;
  Event.hwndTrack = Wnd;
  return TrackMouseEvent(&Event) && (Event.dwFlags & TME_LEAVE) && Event.hwndTrack == Wnd;
}

}  // namespace

// ---- text ----

void StripAccelChars(const std::string& S, std::string& Result) {
  // Each '&' before the last character is removed, and the loop step then skips the character
  // after it. So "Save &&Exit" becomes "Save &Exit", and a trailing '&' is kept.
  std::string R = S;
  for (size_t I = 0; I + 1 < R.size(); ++I)
    if (R[I] == '&') R.erase(I, 1);
  Result = std::move(R);
}

// Gives the 1-based position, in the stripped text, of the last accelerator, or 0 when there is
// none. "Save &As" gives 6, while "&&" is an escaped ampersand and sets nothing.
int GetAccelCharPos(const std::string& S) {
  std::string R = S;
  int Answer = 0;
  for (size_t I = 0; I + 1 < R.size(); ++I) {
    if (R[I] != '&') continue;
    R.erase(I, 1);
    if (R[I] != '&') Answer = int(I) + 1;
  }
  return Answer;
}

// Result is the longest prefix that fits the rect's width, cut on a UTF-8 boundary. An empty or
// inverted rect gives an empty string, and text that fits is kept whole.
void FitTextToRect(HDC DC, const std::string& Text, const TRect& Rect, std::string& Result) {
  int Width = Rect.Right - Rect.Left;
  size_t Count = Text.size();
  if (Width <= 0) {
    Count = 0;
  } else if (Extent(DC, Text, Count).cx > Width) {
    // One measure with the widths of every prefix gives where to start cutting.
    int Fit = 0;
    TSize Size{};
    GetTextExtentExPoint(DC, Text.data(), int(Text.size()), Width, &Fit, nullptr, &Size);
    // Fit is capped at the byte length. The loops then move it off any continuation byte and step
    // back one character at a time until the measured prefix fits.
    Count = std::min(Count, size_t(std::max(Fit, 0)));
    while (Count > 0 && (static_cast<unsigned char>(Text[Count]) & 0xC0) == 0x80) --Count;
    while (Count > 0 && Extent(DC, Text, Count).cx > Width) Count = PrevCharStart(Text, Count);
  }
  Result = Text.substr(0, Count);
}

void DrawBarText(HDC DC, const std::string& Text, TRect Rect, UINT Format, bool Enabled, bool Selected,
                 bool Vertical) {
  std::string S = Text;
  int AccelPos = 0, UnderlineStart = 0, UnderlineLength = 0, Offset = 0;
  TSize Size{0, 0};
  UINT Flags = DT_NOCLIP | DT_SINGLELINE;
  // DT_NOPREFIX: the text stands as given, with no accelerator to underline.
  const UINT Align = Format & (DT_CENTER | DT_RIGHT);
  // Vertical text forces DT_NOPREFIX, strips the accelerator here and draws its underline by hand.
  // Horizontal text passes Format straight to DrawText.
  if (Vertical) {
    AccelPos = Format & DT_NOPREFIX ? 0 : GetAccelCharPos(Text);
    if (AccelPos > 0) StripAccelChars(Text, S);
    Size = Extent(DC, S, S.size());
    // The text runs along the rect's height. With height 100 and text width 60, DT_CENTER gives 20
    // and DT_RIGHT gives 40.
    if (Align == DT_CENTER)
      Offset = (Rect.Height() - Size.cx) / 2;
    else if (Align == DT_RIGHT)
      Offset = Rect.Height() - Size.cx;
    if (AccelPos > 0) {
      // AccelPos is 1-based. The underline starts after the text before the accelerator and is as
      // long as that character's own width.
      UnderlineStart = Extent(DC, S, size_t(AccelPos - 1)).cx;
      UnderlineLength = Extent(DC, S, size_t(AccelPos)).cx - UnderlineStart;
    }
    Flags |= DT_NOPREFIX;
  } else {
    Flags |= DT_VCENTER | Format;
  }
  TRect TextRect = Rect;
  if (Vertical) OffsetRect(&TextRect, (Rect.Right + Size.cy - Rect.Left) / 2, Offset);
  TEXTMETRIC Metric{};
  if (Vertical) GetTextMetrics(DC, &Metric);
  // For horizontal text Size and Metric stay zero, and UnderlineLength stays 0, so no line is
  // drawn.
  int LineX = (Rect.Left + Rect.Right - Size.cy) / 2 + Metric.tmDescent - 2;
  int LineY = TextRect.Top + UnderlineStart;

  // Draws the text and its underline in one colour at an offset; the disabled look calls it twice.
  auto DrawAt = [&](int Dx, int Dy, COLORREF Color) {
    SetTextColor(DC, Color);
    TRect R = TextRect;
    OffsetRect(&R, Dx, Dy);
    DrawText(DC, S.c_str(), int(S.size()), &R, Flags);
    if (UnderlineLength > 0) {
      HPEN Pen = CreatePen(PS_SOLID, 1, Color);
      HGDIOBJ Old = SelectObject(DC, Pen);
      MoveToEx(DC, LineX + Dx, LineY + Dy, nullptr);
      LineTo(DC, LineX + Dx, LineY + Dy + UnderlineLength);
      SelectObject(DC, Old);
      DeleteObject(Pen);
    }
  };
  SetBkMode(DC, TRANSPARENT);
  if (Enabled)
    DrawAt(0, 0, GetSysColor(Selected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
  else if (Selected)
    DrawAt(0, 0, GetSysColor(COLOR_GRAYTEXT));
  else {
    // A highlight copy one pixel down and right, under the shadow-coloured text, gives the
    // embossed disabled look.
    DrawAt(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawAt(0, 0, GetSysColor(COLOR_BTNSHADOW));
  }
  SetBkMode(DC, OPAQUE);
}

// ---- arrows ----

void DrawScrollArrow(HDC DC, TRect Rect, int Direction, bool Enabled) {
  static constexpr UINT Kinds[] = {DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT, DFCS_SCROLLUP, DFCS_SCROLLDOWN};
  // Directions 0 to 3 mean left, right, up and down; other values are clamped into that range.
  UINT State = Kinds[std::clamp(Direction, 0, 3)] | DFCS_FLAT;
  if (!Enabled) State |= DFCS_INACTIVE;
  HRGN Saved = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 only when the DC had a clip region. Without one, the clip is cleared
  // afterwards rather than set to Saved's empty region.
  bool HadClip = GetClipRgn(DC, Saved) == 1;
  IntersectClipRect(DC, Rect.Left + 4, Rect.Top + 3, Rect.Right - 4, Rect.Bottom - 3);
  DrawFrameControl(DC, &Rect, DFC_SCROLL, State);
  SelectClipRgn(DC, HadClip ? Saved : nullptr);
  DeleteObject(Saved);
}

void DrawMenuArrow(HDC DC, const TRect& Rect, int Size, bool Selected, bool Enabled) {
  // The triangle points right, Size wide and 2*Size-1 tall. Size 4 in a 0..16 square gives X 6 and
  // Y 4, with points (6,4), (6,10) and (9,7).
  int X = (Rect.Left + Rect.Right - Size) / 2;
  int Y = (Rect.Top + Rect.Bottom - 2 * Size + 1) / 2;
  COLORREF Color = GetSysColor(!Enabled ? COLOR_BTNSHADOW : Selected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  HPEN Pen = CreatePen(PS_SOLID, 1, Color);
  HBRUSH Brush = CreateSolidBrush(Color);
  HGDIOBJ OldPen = SelectObject(DC, Pen);
  HGDIOBJ OldBrush = SelectObject(DC, Brush);
  TPoint Points[] = {{X, Y}, {X, Y + 2 * Size - 2}, {X + Size - 1, Y + Size - 1}};
  Polygon(DC, Points, 3);
  SelectObject(DC, OldBrush);
  DeleteObject(Brush);
  // Disabled arrows get two highlight lines one pixel below the lower slanted edge.
  if (!Enabled) {
    HPEN Light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    SelectObject(DC, Light);
    MoveToEx(DC, X + Size - 1, Y + Size, nullptr);
    LineTo(DC, X, Y + 2 * Size - 1);
    MoveToEx(DC, X + Size, Y + Size, nullptr);
    LineTo(DC, X, Y + 2 * Size);
    SelectObject(DC, Pen);
    DeleteObject(Light);
  }
  SelectObject(DC, OldPen);
  DeleteObject(Pen);
}

// ---- glyphs ----

void MakeGrayGlyph(HDC DC, HBITMAP Bitmap, int Width, COLORREF TransparentColor, int Height) {
  // The bitmap is read as a top-down 32-bit DIB, grayed pixel by pixel and written back. A failed
  // read leaves it untouched.
  if (Width <= 0 || Height <= 0) return;
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Info.bmiHeader.biWidth = Width;
  Info.bmiHeader.biHeight = -Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  Info.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> Pixels(size_t(Width) * size_t(Height));
  if (!GetDIBits(DC, Bitmap, 0, UINT(Height), Pixels.data(), &Info, DIB_RGB_COLORS)) return;
  // DIB pixels are 0x00RRGGBB, colours 0x00BBGGRR: compare in one order.
  DWORD Transparent = ((TransparentColor & 0xFF) << 16) | (TransparentColor & 0xFF00) | ((TransparentColor >> 16) & 0xFF);
  for (DWORD& P : Pixels) {
    if ((P & 0x00FFFFFF) == Transparent) continue;
    // Takes the plain mean of the three channels, so (30, 60, 90) becomes 60 in each.
    DWORD Gray = (((P >> 16) & 0xFF) + ((P >> 8) & 0xFF) + (P & 0xFF)) / 3;
    P = (Gray << 16) | (Gray << 8) | Gray;
  }
  SetDIBits(DC, Bitmap, 0, UINT(Height), Pixels.data(), &Info, DIB_RGB_COLORS);
}

namespace {

// A memory DC with a bitmap selected; both freed on every path.
struct TMemoryDC {
  HDC DC = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  // Owns ABitmap: the destructor reselects the previous object and then deletes both the DC and
  // the bitmap.
  TMemoryDC(HDC Like, HBITMAP ABitmap) : DC(CreateCompatibleDC(Like)), Bitmap(ABitmap) {
    Old = SelectObject(DC, Bitmap);
  }
  ~TMemoryDC() {
    SelectObject(DC, Old);
    DeleteDC(DC);
    DeleteObject(Bitmap);
  }
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
};

}  // namespace

void DrawGlyph(HDC DC, HBRUSH Brush, const TRect& Rect, TRect GlyphRect, TBitmap* Glyph, TCustomImageList* Images,
               int ImageIndex, bool Enabled, bool Gray, TColor BkColor) {
  // A non-empty Glyph wins over Images. With neither, or any zero size, nothing is drawn.
  bool UseBitmap = Glyph && !Glyph->Empty();
  if (!UseBitmap && !Images) return;
  int GW = UseBitmap ? Glyph->Width() : Images->Width();
  int GH = UseBitmap ? Glyph->Height() : Images->Height();
  int RW = Rect.Width(), RH = Rect.Height();
  if (RW <= 0 || RH <= 0 || GW <= 0 || GH <= 0) return;

  // Everything is composed in Back, first filled with Brush, and copied to DC in one BitBlt at the
  // end. RestorePalette undoes the palette selection on every exit.
  TMemoryDC Back(DC, CreateCompatibleBitmap(DC, RW, RH));
  HPALETTE Palette = SelectPalette(Back.DC, HPALETTE(GetCurrentObject(DC, OBJ_PAL)), TRUE);
  RealizePalette(Back.DC);
  struct TPaletteBack {
    HDC DC;
    HPALETTE Old;
    ~TPaletteBack() {
      if (Old) SelectPalette(DC, Old, TRUE);
    }
  } RestorePalette{Back.DC, Palette};
  TRect Whole{0, 0, RW, RH};
  FillRect(Back.DC, &Whole, Brush);
  OffsetRect(&GlyphRect, -Rect.Left, -Rect.Top);
  int X = GlyphRect.Left, Y = GlyphRect.Top, W = GlyphRect.Width(), H = GlyphRect.Height();

  if (Enabled) {
    TMemoryDC Color(DC, CreateCompatibleBitmap(DC, GW, GH));
    if (UseBitmap) {
      BitBlt(Color.DC, 0, 0, GW, GH, Glyph->Canvas()->Handle(), 0, 0, SRCCOPY);
    } else {
      HBRUSH Bk = CreateSolidBrush(ColorToRGB(BkColor));
      TRect All{0, 0, GW, GH};
      FillRect(Color.DC, &All, Bk);
      DeleteObject(Bk);
      ImageList_Draw(Images->Handle(), ImageIndex, Color.DC, 0, 0, ILD_NORMAL);
    }
    // The glyph's bottom-left pixel is taken as its transparent colour.
    COLORREF Transparent = GetPixel(Color.DC, 0, GH - 1);
    if (Gray) MakeGrayGlyph(Color.DC, Color.Bitmap, GW, Transparent, GH);
    TMemoryDC Mask(DC, CreateBitmap(GW, GH, 1, 1, nullptr));
    SetBkColor(Color.DC, Transparent);
    // With Transparent as the background colour, the mono copy is white where the glyph has that
    // colour. The mask pass below then repaints those pixels with Brush.
    BitBlt(Mask.DC, 0, 0, GW, GH, Color.DC, 0, 0, SRCCOPY);
    // On a black button face the colour image is inverted, unless it is drawn gray.
    DWORD Rop = !Gray && GetSysColor(COLOR_BTNFACE) == 0 ? NOTSRCCOPY : SRCCOPY;
    StretchBlt(Back.DC, X, Y, W, H, Color.DC, 0, 0, GW, GH, Rop);
    SetTextColor(Back.DC, 0);
    SetBkColor(Back.DC, 0xFFFFFF);
    HGDIOBJ OldBrush = SelectObject(Back.DC, Brush);
    StretchBlt(Back.DC, X, Y, W, H, Mask.DC, 0, 0, GW, GH, RopMaskBrush);
    SelectObject(Back.DC, OldBrush);
  } else {
    // The disabled look stamps the glyph's one-bit shape twice: in the highlight brush one pixel
    // down and right, then in the shadow brush in place.
    TMemoryDC Shape(DC, CreateBitmap(GW, GH, 1, 1, nullptr));
    if (UseBitmap) {
      HDC Source = Glyph->Canvas()->Handle();
      BitBlt(Shape.DC, 0, 0, GW, GH, Source, 0, 0, SRCCOPY);
      COLORREF OldBk = SetBkColor(Source, ColorToRGB(Glyph->TransparentColor()));
      BitBlt(Shape.DC, 0, 0, GW, GH, Source, 0, 0, IsWindows95 ? RopMaskBrush : SRCINVERT);
      SetBkColor(Source, OldBk);
    } else {
      // The image over white in colour, then down to one bit: white stays background.
      TMemoryDC Color(DC, CreateCompatibleBitmap(DC, GW, GH));
      TRect All{0, 0, GW, GH};
      FillRect(Color.DC, &All, HBRUSH(GetStockObject(WHITE_BRUSH)));
      ImageList_Draw(Images->Handle(), ImageIndex, Color.DC, 0, 0, ILD_NORMAL);
      SetBkColor(Color.DC, 0xFFFFFF);
      BitBlt(Shape.DC, 0, 0, GW, GH, Color.DC, 0, 0, SRCCOPY);
    }
    // Opposite to the enabled pass: the mask's 0 bits come out white and so receive the brush.
    SetTextColor(Back.DC, 0xFFFFFF);
    SetBkColor(Back.DC, 0);
    HGDIOBJ OldBrush = SelectObject(Back.DC, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    StretchBlt(Back.DC, X + 1, Y + 1, W, H, Shape.DC, 0, 0, GW, GH, RopMaskBrush);
    SelectObject(Back.DC, GetSysColorBrush(COLOR_BTNSHADOW));
    StretchBlt(Back.DC, X, Y, W, H, Shape.DC, 0, 0, GW, GH, RopMaskBrush);
    SelectObject(Back.DC, OldBrush);
  }
  BitBlt(DC, Rect.Left, Rect.Top, RW, RH, Back.DC, 0, 0, SRCCOPY);
}

// Builds an 8 by 8 alternating pattern of button face and highlight, then replaces CheckerBrush
// and deletes the old brush. Colours are read at call time, so the brush keeps them until it is
// rebuilt.
void UpdateCheckerBrush() {
  COLORREF Light = GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF Face = GetSysColor(COLOR_BTNFACE);
  HDC Screen = GetDC(nullptr);
  HBITMAP Bitmap = CreateCompatibleBitmap(Screen, 8, 8);
  HDC Mem = CreateCompatibleDC(Screen);
  HGDIOBJ Old = SelectObject(Mem, Bitmap);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) SetPixelV(Mem, X, Y, (X % 2) == (Y % 2) ? Face : Light);
  SelectObject(Mem, Old);
  DeleteDC(Mem);
  ReleaseDC(nullptr, Screen);
  HBRUSH Brush = CreatePatternBrush(Bitmap);
  DeleteObject(Bitmap);
  if (CheckerBrush) DeleteObject(CheckerBrush);
  CheckerBrush = Brush;
}

// ---- screen and sizes ----

void GetWorkArea(TPoint P, TRect& R) {
  MONITORINFO Info;
  // Uses the work area of the monitor nearest P. Otherwise it falls back to SPI_GETWORKAREA.
  if (HMONITOR Monitor = MonitorFromPoint(P, MONITOR_DEFAULTTONEAREST); Monitor && GetMonitorInfo(Monitor, &Info)) {
    R = Info.rcWork;
    return;
  }
  SystemParametersInfo(SPI_GETWORKAREA, 0, &R, 0);
}

// Widths are kept within 20 to 600, so 10 becomes 20 and 800 becomes 600.
void CheckUserWidth(int& W) { W = std::clamp(W, 20, 600); }

bool IsVerticalBar(TCustomzvBarControl* AControl) {
  // Only toolbar windows whose bar docks left or right count; any other control is horizontal.
  if (!AControl || !AControl->IsToolbarWindow()) return false;
  auto* Bar = static_cast<TzvBarControl*>(AControl);
  if (!Bar->Bar()) return false;
  TzvBarDockingStyle Style = Bar->Bar()->DockingStyle();
  return Style == dsLeft || Style == dsRight;
}

bool IsRotatedBar(TCustomzvBarControl* AControl) {
  return IsVerticalBar(AControl) && static_cast<TzvBarControl*>(AControl)->Bar()->RotateWhenVertical();
}

// ---- messages and sounds ----

namespace {
void PumpRange(UINT First, UINT Last) {
  MSG Msg{};
  while (PeekMessage(&Msg, nullptr, First, Last, PM_NOREMOVE)) {
    // A zero return means a quit message. It is posted again with its exit code so the outer loop
    // still ends.
    if (!GetMessage(&Msg, nullptr, First, Last)) {
      PostQuitMessage(int(Msg.wParam));
      return;
    }
    DispatchMessage(&Msg);
  }
}
}  // namespace

void PumpMouseMessages() { PumpRange(0x0200, 0x020A); }
void ProcessPaintMessages() { PumpRange(WM_PAINT, WM_PAINT); }

void PlayMenuSound(int Kind) {
  // Only 0 and 1 are valid. SND_NODEFAULT stays silent when the alias has no sound, and SND_NOSTOP
  // leaves a sound already playing.
  if (Kind < 0 || Kind > 1) return;
  PlaySound(SoundAliases[Kind], nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP | SND_NOWAIT);
}

// ---- fonts ----

HFONT CopyFontHandle(HFONT Handle) {
  LOGFONT Font{};
  // Returns nullptr when the font data can't be read. Otherwise it returns a new font the caller
  // owns.
  if (!GetObject(Handle, sizeof(LOGFONT), &Font)) return nullptr;
  return CreateFontIndirect(&Font);
}

// Handle is always freed and replaced. Unscaled, it becomes a copy of Font's handle; scaled, it
// becomes the system icon-title font with Font's face name.
void MakeEditFont(TFont* Font, HFONT& Handle, bool Scaled) {
  if (Handle) DeleteObject(Handle);
  Handle = nullptr;
  if (!Scaled) {
    Handle = CopyFontHandle(Font->Handle());
    return;
  }
  LOGFONT Log{};
  SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(LOGFONT), &Log, 0);
  // A negative height is a character height, so anything smaller than 11 grows: -8 becomes -11,
  // and -13 stays.
  if (Log.lfHeight > -11) Log.lfHeight = -11;
  // The face name is cut short enough to leave room for the terminating zero.
  std::string Face = Font->Name().substr(0, sizeof(Log.lfFaceName) - 1);
  std::fill(std::begin(Log.lfFaceName), std::end(Log.lfFaceName), '\0');
  std::copy(Face.begin(), Face.end(), Log.lfFaceName);
  Handle = CreateFontIndirect(&Log);
}

// ---- mouse-leave tracking ----

bool IsMouseLeaveTracked(HWND Wnd) {
  // While the poll runs it alone decides, and no system query is made.
  if (TrackedWindow) return Wnd == TrackedWindow;
  return SystemTracks(Wnd);
}

void StartMouseLeaveTracking(HWND Wnd) {
  if (!Wnd || IsMouseLeaveTracked(Wnd)) return;
  TRACKMOUSEEVENT Event;
  Event.dwFlags = TME_LEAVE;
  Event.hwndTrack = Wnd;
  // A request the system accepts needs no poll. Only a failed request falls back to the timer,
  // which first ends tracking of any window already polled.
  if (TrackMouseEvent(&Event)) return;
  if (TrackedWindow) EndMouseLeaveTracking(TrackedWindow);
  TrackedWindow = Wnd;
  TrackTimer = SetTimer(nullptr, 0, 50, &TrackTimerProc);
}

void EndMouseLeaveTracking(HWND Wnd) {
  if (!Wnd || !IsMouseLeaveTracked(Wnd)) return;
  if (Wnd == TrackedWindow) {
    StopPoll();
  } else {
    TRACKMOUSEEVENT Event;
    Event.dwFlags = TME_CANCEL | TME_LEAVE;
    Event.hwndTrack = Wnd;
    TrackMouseEvent(&Event);
  }
  // Sent on both paths, so the window gets the leave message even when tracking ends while the
  // cursor is still inside.
  SendMessage(Wnd, WM_MOUSELEAVE, 0, 0);
}

// Drops the poll without sending WM_MOUSELEAVE and leaves any system request in place.
void ResetMouseLeaveTracking() { StopPoll(); }
