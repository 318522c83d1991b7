// The font name combo: the screen's faces with a mark for TrueType ones, completion while edited, and the
// font dialog on a click.

#include <cstring>

#include "bars/zvBarExtItems.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Windows.h"

namespace {

constexpr DWORD TrueTypeFontType = 4;

// Called by EnumFonts once per face, with Data carrying the TStrings to fill. The face name is
// copied up to 32 characters, so a buffer with no terminator still gives a bounded string. The
// item's object holds 1 for a TrueType face and 0 otherwise, and IsTrueType reads any non-null
// object as TrueType. Returning 1 keeps the enumeration going.
int AddFace(const LOGFONT* Font, const TEXTMETRIC*, DWORD FontType, LPARAM Data) {
  auto* Items = reinterpret_cast<TStrings*>(Data);
  std::string Face(Font->lfFaceName, strnlen(Font->lfFaceName, 32));
  // A face is marked as TrueType only when the reported type equals TrueTypeFontType exactly.
  Items->AddObject(Face, reinterpret_cast<TObject*>(FontType == TrueTypeFontType ? 1 : 0));
  return 1;
}

}  // namespace

TzvBarFontNameCombo::TzvBarFontNameCombo(TComponent* AOwner) : TzvBarCustomCombo(AOwner) {
  FDropDownCount = 12;
  // A glyph that fails to load is ignored, so the combo is still built, only without its image.
  try {
    Glyph()->LoadFromResourceName(nullptr, "ZVBARFONTNAMECOMBO");
  } catch (...) {
  }
  SetShowEditor(false);
  // Sorting is switched on before the list is filled, so faces are sorted as they are added.
  SetSorted(true);
  FillItems();
  SetWidth(160);
}

void TzvBarFontNameCombo::Publish(TPropertyList& L) {
  using C = TzvBarFontNameCombo;
  L.Property("DropDownCount", &C::DropDownCount, &C::SetDropDownCount, 12);
  L.Property("ShowEditor", &C::ShowEditor, &C::SetShowEditor, false);
  L.Property("Width", &C::Width, &C::SetWidth, 160);
}

// Lists the faces of the screen's device context. BeginUpdate and EndUpdate bracket the whole
// enumeration, and the DC is released afterwards.
void TzvBarFontNameCombo::FillItems() {
  HDC DC = GetDC(nullptr);
  Items()->BeginUpdate();
  EnumFonts(DC, nullptr, &AddFace, reinterpret_cast<LPARAM>(Items()));
  Items()->EndUpdate();
  ReleaseDC(nullptr, DC);
}

bool TzvBarFontNameCombo::IsTrueType(int Index) const {
  // An index outside the list reads as not TrueType rather than failing.
  return Index >= 0 && Index < Items()->Count() && Items()->Objects(Index) != nullptr;
}

void TzvBarFontNameCombo::SetText(const std::string& Value) {
  std::string S = Value;
  if (ActiveLink()) {
    // A typed text stands for the face the list finds for it, as listed; one that finds none changes nothing.
    int I = FindItem(S);
    if (I < 0 && !S.empty()) return;
    if (I >= 0) S = Items()->Strings(I);
  }
  inherited::SetText(S);
}

void TzvBarFontNameCombo::DoClick() {
  inherited::DoClick();
  // The dialog opens only when no OnClick handler is set and the item can be edited. The face the
  // user picks goes through SetText, so the same lookup applies to it. The dialog is freed on both
  // paths, and an exception is passed on after the dialog is freed.
  if (OnClick || ReadOnly()) return;
  TFontDialog* Dialog = New<TFontDialog>(nullptr);
  try {
    Dialog->Font()->SetName(Text());
    if (Dialog->Execute()) SetText(Dialog->Font()->Name());
  } catch (...) {
    Dialog->Free();
    throw;
  }
  Dialog->Free();
}

void TzvBarFontNameCombo::MeasureItemWidth(int AIndex, int& AWidth) {
  inherited::MeasureItemWidth(AIndex, AWidth);
  // Only the TrueType bitmap's width, plus one pixel of gap, is added to the inherited width.
  if (TrueTypeFontBitmap) AWidth += TrueTypeFontBitmap->Width() + 1;
}

void TzvBarFontNameCombo::DrawItem(int AIndex, TRect ARect, TOwnerDrawState AState) {
  if (OnDrawItem || AIndex < 0 || AIndex >= Items()->Count()) {
    inherited::DrawItem(AIndex, ARect, AState);
    return;
  }
  TCanvas* Canvas = GetCanvas();
  TBitmap* Glyph = IsTrueType(AIndex) ? TrueTypeFontBitmap : NonTrueTypeFontBitmap;
  int W = Glyph ? Glyph->Width() : 0, H = Glyph ? Glyph->Height() : 0;
  // The glyph is centred vertically. For example, with Top 0, Bottom 20 and H 16, the glyph spans
  // rows 2 to 18. With no glyph, W and H are 0 and the text starts at Left + 2.
  TRect G{ARect.Left, (ARect.Top + ARect.Bottom - H) / 2, ARect.Left + W, (ARect.Top + ARect.Bottom - H) / 2 + H};
  TzvBarManager* M = BarManager();
  // The brush takes the canvas's current background colour for DrawGlyph to fill with, and it is
  // deleted as soon as the glyph is drawn.
  HBRUSH Brush = CreateSolidBrush(ColorToRGB(Canvas->Brush()->Color()));
  DrawGlyph(Canvas->Handle(), Brush, ARect, G, Glyph, nullptr, -1, true, false, M ? M->ImageListBkColor() : clNone);
  DeleteObject(Brush);
  const std::string& Face = Items()->Strings(AIndex);
  // Transparent mode keeps the text from painting over the background; opaque mode is restored
  // afterwards.
  SetBkMode(Canvas->Handle(), TRANSPARENT);
  Canvas->TextOut(G.Right + 2, (ARect.Top + ARect.Bottom - Canvas->TextHeight(Face)) / 2, Face);
  SetBkMode(Canvas->Handle(), OPAQUE);
  if (AState.Contains(odFocused)) Canvas->DrawFocusRect(ARect);
}
