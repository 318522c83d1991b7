// The blob popup's picture kind: painting fitted or at its own size, scrolling, and the picture
// actions (clipboard, delete, load and save through the picture dialogs).

#include <algorithm>

#include "editors/zvDBEdtr.h"
#include "platform/base/Guards.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/System.h"
#include "platform/win/Windows.h"

// ---- painting ----

void TCustomzvBlobPopup::Paint() {
  TCanvas* C = Canvas();
  const TRect Client = ClientRect();
  C->Brush()->SetColor(Color());
  // Any other kind, or a missing or empty graphic, just gets the background color.
  if (!IsPictureKind() || !HasGraphic()) {
    C->FillRect(Client);
    return;
  }
  TGraphic* Graphic = FPicture->Graphic();
  const int PictureWidth = FPicture->Width(), PictureHeight = FPicture->Height();
  TRect Dest;
  if (FPictureAutoSize) {
    GetAspectFitRect(Client, PictureWidth, PictureHeight, Dest);
  } else {
    // At its own size the picture is shifted by the scroll offsets. A 200x100 picture scrolled to
    // (30,10) gives Dest (-30,-10,170,90).
    Dest = {-FScrollPos.X, -FScrollPos.Y, PictureWidth - FScrollPos.X, PictureHeight - FScrollPos.Y};
  }
  // A transparent graphic needs the background painted under it first.
  if (Graphic->Transparent()) {
    C->FillRect(Client);
    C->StretchDraw(Dest, Graphic);
    return;
  }
  C->StretchDraw(Dest, Graphic);
  HDC DC = C->Handle();
  const int Saved = SaveDC(DC);
  // An opaque graphic is drawn first, then only the area around Dest is filled. This avoids
  // flicker, and RestoreDC undoes the clip.
  ExcludeClipRect(DC, Dest.Left, Dest.Top, Dest.Right, Dest.Bottom);
  C->FillRect(Client);
  RestoreDC(DC, Saved);
}

// ---- scrolling ----

void TCustomzvBlobPopup::UpdateScrollBars() {
  if (!HandleAllocated() || !IsPictureKind() || FUpdatingScrollBars) return;
  // SetScrollInfo can change the client size and send WM_SIZE back here. The flag stops that
  // re-entry.
  TFlagScope<bool> Updating(FUpdatingScrollBars, true);
  const bool OwnSize = !FPictureAutoSize && HasGraphic();
  // Showing one bar narrows the client area for the other: twice settles both.
  for (int Pass = 0; Pass < 2; ++Pass) {
    const TRect Client = ClientRect();
    const int Sizes[2] = {OwnSize ? FPicture->Width() : 0, OwnSize ? FPicture->Height() : 0};
    const int Pages[2] = {int(Client.Width()), int(Client.Height())};
    int* Positions[2] = {&FScrollPos.X, &FScrollPos.Y};
    for (int Bar : {SB_HORZ, SB_VERT}) {
      const int I = Bar == SB_HORZ ? 0 : 1;
      *Positions[I] = std::clamp(*Positions[I], 0, std::max(0, Sizes[I] - Pages[I]));
      SCROLLINFO Info{};
      Info.cbSize = sizeof Info;
      Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      Info.nMin = 0;
      // When the picture fits, both nMax and nPage are 0, which hides the bar.
      Info.nMax = Sizes[I] > Pages[I] ? Sizes[I] - 1 : 0;
      Info.nPage = Sizes[I] > Pages[I] ? UINT(Pages[I]) : 0;
      Info.nPos = *Positions[I];
      SetScrollInfo(Handle(), Bar, &Info, TRUE);
    }
  }
}

void TCustomzvBlobPopup::ScrollTo(int Bar, int Position) {
  if (!HasGraphic() || FPictureAutoSize) return;
  const TRect Client = ClientRect();
  const bool Horizontal = Bar == SB_HORZ;
  const int Size = Horizontal ? FPicture->Width() : FPicture->Height();
  const int Page = Horizontal ? Client.Width() : Client.Height();
  int& Current = Horizontal ? FScrollPos.X : FScrollPos.Y;
  Position = std::clamp(Position, 0, std::max(0, Size - Page));
  const int Delta = Current - Position;
  if (Delta == 0) return;
  Current = Position;
  SetScrollPos(Handle(), Bar, Position, TRUE);
  // A jump larger than a page repaints everything. A smaller one scrolls the existing bits and
  // invalidates only the uncovered strip.
  if (std::abs(Delta) > Page)
    InvalidateRect(Handle(), nullptr, FALSE);
  else
    ScrollWindowEx(Handle(), Horizontal ? Delta : 0, Horizontal ? 0 : Delta, nullptr, nullptr, nullptr, nullptr,
                   SW_INVALIDATE);
}

void TCustomzvBlobPopup::Scroll(int Bar, int Code, int ThumbPosition) {
  if (!HasGraphic() || FPictureAutoSize) return;
  const TRect Client = ClientRect();
  const bool Horizontal = Bar == SB_HORZ;
  const int Size = Horizontal ? FPicture->Width() : FPicture->Height();
  const int Page = Horizontal ? Client.Width() : Client.Height();
  const int Line = Horizontal ? GetSystemMetrics(SM_CXHSCROLL) : GetSystemMetrics(SM_CYVSCROLL);
  const int Current = Horizontal ? FScrollPos.X : FScrollPos.Y;
  switch (Code) {
    case SB_LINEUP: ScrollTo(Bar, Current - Line); break;
    case SB_LINEDOWN: ScrollTo(Bar, Current + Line); break;
    case SB_PAGEUP: ScrollTo(Bar, Current - Page); break;
    case SB_PAGEDOWN: ScrollTo(Bar, Current + Page); break;
    case SB_TOP: ScrollTo(Bar, 0); break;
    // Size is clamped in ScrollTo to Size minus Page, which is the last offset.
    case SB_BOTTOM: ScrollTo(Bar, Size); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      if (ThumbPosition >= 0 && ThumbPosition <= Size) {
        int P = ThumbPosition + 1;
        // The thumb position is nudged by one and rounded down to a multiple of 4, except near the
        // end. With thumb 41, page 100 and size 500: P is 42, 142 < 500, so the offset is 40.
        if (P + Page < Size) P -= P % 4;  // the end not yet visible
        ScrollTo(Bar, P);
      }
      break;
    default: break;
  }
}

// ---- the picture actions ----

void TCustomzvBlobPopup::PictureChanged() {
  // Any change starts at the top-left, marks the popup modified, and repaints the frame so OK
  // reflects the flag.
  FScrollPos = {0, 0};
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
  UpdateScrollBars();
  SetModified(true);
  DoChange();
  RepaintFrame();
}

void TCustomzvBlobPopup::DeletePicture() {
  if (!IsPictureKind() || FReadOnly || !HasGraphic()) return;
  Picture()->SetGraphic(nullptr);
  PictureChanged();
}

void TCustomzvBlobPopup::CutToClipboard() {
  if (!IsPictureKind()) return;
  CopyToClipboard();
  // DeletePicture does nothing while read-only, so in that case a cut only copies.
  DeletePicture();
}

void TCustomzvBlobPopup::RunDialog(const std::function<void()>& Dialog) {
  {
    TFlagScope<bool> InDialog(FInDialog, true);
    Dialog();
  }
  // The flag is cleared before ShowPopup takes the focus back after the dialog.
  ShowPopup();
}
