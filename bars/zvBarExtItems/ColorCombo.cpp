// The colour combo: sixteen named colours, an optional automatic entry, swatches, and the colour dialog
// reached by a click or the custom button.

#include <algorithm>

#include "bars/zvBarExtItems.h"
#include "platform/base/StringTable.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Windows.h"

namespace {

constexpr TColor EntryColors[16] = {clBlack, clMaroon, clGreen, clOlive, clNavy,    clPurple, clTeal, clGray,
                                    clSilver, clRed,   clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
constexpr int DefaultDropDownCount = 16;
// Pixels kept at the left of each item for the swatch. MeasureItemWidth adds this width, and
// DrawItem moves the text right by it.
constexpr int SwatchWidth = 30;

}  // namespace

TzvBarColorCombo::TzvBarColorCombo(TComponent* AOwner) : TzvBarCustomCombo(AOwner) {
  // Both texts are loaded before FillItems, because the automatic entry, when shown, takes
  // FAutoColorText.
  FAutoColorText = LoadStr(SzvBarAutoColorText);
  FCustomColorText = LoadStr(SzvBarCustomColorText);
  FDropDownCount = DefaultDropDownCount;
  // Any exception from loading the glyph is swallowed, so construction goes on without it.
  try {
    Glyph()->LoadFromResourceName(nullptr, "ZVBARCOLORCOMBO");
  } catch (...) {
  }
  FillItems();
  // Index 0 is the first list entry: the automatic entry if it is shown, otherwise black.
  SetItemIndex(0);
  SetShowEditor(false);
}

void TzvBarColorCombo::Publish(TPropertyList& L) {
  using C = TzvBarColorCombo;
  L.Property("AutoColor", &C::AutoColor, &C::SetAutoColor, clWindowText);
  // The two texts and the drop-down count have no fixed default. Their Stored predicates compare
  // against values worked out at run time.
  L.Property("AutoColorText", &C::AutoColorText, &C::SetAutoColorText).Stored(&C::AutoColorTextStored);
  L.Property("Color", &C::Color, &C::SetColor, clBlack);
  L.Property("CustomColorText", &C::CustomColorText, &C::SetCustomColorText).Stored(&C::CustomColorTextStored);
  L.Property("DropDownCount", &C::DropDownCount, &C::SetDropDownCount).Stored(&C::DropDownCountStored);
  L.Property("ShowAutoColor", &C::ShowAutoColor, &C::SetShowAutoColor, false);
  L.Property("ShowCustomColorButton", &C::ShowCustomColorButton, &C::SetShowCustomColorButton, false);
  L.Property("ShowEditor", &C::ShowEditor, &C::SetShowEditor, false);
}

// The text is stored only when it differs from the string-table text, so an unchanged text is left
// out.
bool TzvBarColorCombo::AutoColorTextStored() const { return FAutoColorText != LoadStr(SzvBarAutoColorText); }
bool TzvBarColorCombo::CustomColorTextStored() const { return FCustomColorText != LoadStr(SzvBarCustomColorText); }
// Stored only when the count differs from EntryCount(), the value SetShowAutoColor keeps an
// untouched count in step with.
bool TzvBarColorCombo::DropDownCountStored() const { return FDropDownCount != EntryCount(); }

void TzvBarColorCombo::FillItems() {
  // The automatic entry goes first, then the sixteen names. This order is the index layout that
  // ColorOfIndex and IndexOfColor assume.
  Items()->BeginUpdate();
  Items()->Clear();
  if (FShowAutoColor) Items()->Add(FAutoColorText);
  for (int I = 0; I < 16; ++I) Items()->Add(LoadStr(SzvBarColorFirst + I));
  Items()->EndUpdate();
}

// An index outside the list, such as -1 for no selection, gives back FColor, so a custom colour
// survives. With the automatic entry shown, index 5 is decremented to 4 and gives clNavy.
TColor TzvBarColorCombo::ColorOfIndex(int Index) const {
  if (Index < 0 || Index >= EntryCount()) return FColor;
  if (FShowAutoColor) {
    if (Index == 0) return FAutoColor;
    --Index;
  }
  return EntryColors[Index];
}

int TzvBarColorCombo::IndexOfColor(TColor Value) const {
  if (FShowAutoColor && Value == FAutoColor) return 0;
  const COLORREF Wanted = ColorToRGB(Value);
  for (int I = 0; I < 16; ++I)
    if (ColorToRGB(EntryColors[I]) == Wanted) return I + (FShowAutoColor ? 1 : 0);
  return -1;
}

void TzvBarColorCombo::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  bool Was = FUpdating;
  // FUpdating tells DoChange to keep the FColor just set instead of reading it back from the
  // index. Without it, a custom colour at index -1 would be replaced. The old value is restored,
  // not cleared, so nested updates keep it.
  FUpdating = true;
  int I = IndexOfColor(Value);
  // An unchanged index, for example -1 for two different custom colours, makes SetItemIndex a
  // no-op. So the repaint and the change notice are issued here by hand.
  if (I == ItemIndex()) {
    RepaintControls();
    DoChange();
  } else {
    SetItemIndex(I);
  }
  FUpdating = Was;
}

void TzvBarColorCombo::DoChange() {
  // Only a user's pick derives the colour from the index. Programmatic changes have already set
  // FColor.
  if (!FUpdating) FColor = ColorOfIndex(ItemIndex());
  inherited::DoChange();
}

void TzvBarColorCombo::SetAutoColor(TColor Value) {
  if (FAutoColor == Value) return;
  FAutoColor = Value;
  // The automatic entry may now claim FColor or give it up, so the index is matched again without
  // touching FColor.
  if (FShowAutoColor) {
    bool Was = FUpdating;
    FUpdating = true;
    SetItemIndex(IndexOfColor(FColor));
    FUpdating = Was;
  }
  RepaintControls();
}

void TzvBarColorCombo::SetAutoColorText(const std::string& Value) {
  if (FAutoColorText == Value) return;
  FAutoColorText = Value;
  // The Count check keeps SetStrings off an empty list.
  if (FShowAutoColor && Items()->Count() > 0) Items()->SetStrings(0, Value);
  RepaintControls();
}

void TzvBarColorCombo::SetShowAutoColor(bool Value) {
  if (FShowAutoColor == Value) return;
  // Read before the flag flips. A count that still equals the old entry count follows the new one,
  // while a count set by hand is kept.
  const bool DefaultCount = FDropDownCount == EntryCount();
  FShowAutoColor = Value;
  bool Was = FUpdating;
  FUpdating = true;
  // Inserting or deleting at 0 shifts every index by one. So the index is matched again from
  // FColor, under FUpdating so FColor itself stays.
  if (Value)
    Items()->Insert(0, FAutoColorText);
  else
    Items()->Delete(0);
  if (DefaultCount) FDropDownCount = EntryCount();
  SetItemIndex(IndexOfColor(FColor));
  FUpdating = Was;
  RepaintControls();
}

void TzvBarColorCombo::SetCustomColorText(const std::string& Value) {
  FCustomColorText = Value;
  RepaintControls();
}

void TzvBarColorCombo::SetShowCustomColorButton(bool Value) {
  FShowCustomColorButton = Value;
  RepaintControls();
}

void TzvBarColorCombo::MeasureItem(int AIndex, int& AHeight) {
  if (OnMeasureItem) {
    inherited::MeasureItem(AIndex, AHeight);
    return;
  }
  // Item height is the text height of "0" plus 4 pixels, unless OnMeasureItem takes over.
  AHeight = GetCanvas()->TextHeight("0") + 4;
}

void TzvBarColorCombo::MeasureItemWidth(int AIndex, int& AWidth) {
  inherited::MeasureItemWidth(AIndex, AWidth);
  AWidth += SwatchWidth;
}

// Only records the start colour and a flag. The next DoClick uses them for the dialog.
void TzvBarColorCombo::CustomButtonClicked(TColor StartColor) {
  FCustomButtonClick = true;
  FDialogColor = StartColor;
}

void TzvBarColorCombo::DoClick() {
  inherited::DoClick();
  // The dialog opens only when there is no OnClick handler, the item is not read-only and
  // BarColorDialog exists. Otherwise the flag is cleared at the end anyway.
  if (!OnClick && !ReadOnly() && BarColorDialog) {
    BarColorDialog->SetColor(FCustomButtonClick ? FDialogColor : FColor);
    FCustomButtonClick = false;
    if (BarColorDialog->Execute()) SetColor(BarColorDialog->Color());
  }
  FCustomButtonClick = false;
}

void TzvBarColorCombo::DrawItem(int AIndex, TRect ARect, TOwnerDrawState AState) {
  if (OnDrawItem) {
    inherited::DrawItem(AIndex, ARect, AState);
    return;
  }
  TCanvas* Canvas = GetCanvas();
  const TColor SavedBrush = Canvas->Brush()->Color();
  // Index -1 or an index past the end is the edit area showing a colour outside the list, so it
  // draws the custom text.
  const std::string Text = AIndex == -1 || AIndex >= Items()->Count() ? FCustomColorText : Items()->Strings(AIndex);
  // Colours past the defined system colours have nothing to show.
  const bool Swatch = !(AIndex == -1 && FColor < 0 && FColor > TColor(SysColor(COLOR_ENDCOLORS)));
  TRect TextArea = ARect;
  if (Swatch) TextArea.Left += SwatchWidth;
  Canvas->FillRect(TextArea);
  // The text is centred vertically. For a rect from 0 to 20 and a text height of 14, y is 3.
  Canvas->TextOut(TextArea.Left + 1, (TextArea.Top + TextArea.Bottom - Canvas->TextHeight(Text)) / 2, Text);
  if (Swatch) {
    HDC DC = Canvas->Handle();
    TRect S{ARect.Left, ARect.Top, ARect.Left + SwatchWidth, ARect.Bottom};
    // The outer frame uses the brush colour saved on entry, the inner frame the button shadow, and
    // the fill sits two pixels in. The brush is put back afterwards.
    HBRUSH Frame = CreateSolidBrush(ColorToRGB(SavedBrush));
    FrameRect(DC, &S, Frame);
    DeleteObject(Frame);
    InflateRect(&S, -1, -1);
    FrameRect(DC, &S, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&S, -1, -1);
    // The "no colour" values get the frames alone.
    const TColor Fill = ColorOfIndex(AIndex);
    if (Fill != clNone && Fill != clDefault) {
      HBRUSH B = CreateSolidBrush(ColorToRGB(Fill));
      FillRect(DC, &S, B);
      DeleteObject(B);
    }
  }
  Canvas->Brush()->SetColor(SavedBrush);
  if (AState.Contains(odFocused)) Canvas->DrawFocusRect(ARect);
}

// ---- control ----

TzvBarColorCombo* TzvBarColorComboControl::ColorCombo() const { return dynamic_cast<TzvBarColorCombo*>(Item()); }

// The control stays drawn as selected while pressed, so the button keeps its raised or sunken edge
// during the dialog.
bool TzvBarColorComboControl::IsSelected() const { return inherited::IsSelected() || Pressed(); }

void TzvBarColorComboControl::Draw(const TRect& ARect, int AKind) {
  // The rect is cleared on every draw, so WndProc only hit-tests a button that the last draw
  // actually showed.
  FCustomButtonRect = {};
  TzvBarColorCombo* Combo = ColorCombo();
  if (!Combo || !Combo->ShowCustomColorButton() || !FParent) {
    inherited::Draw(ARect, AKind);
    return;
  }
  // The button width is a multiple of 7 plus 4. For a height of 22, B is 18. After the insets R is
  // 14 wide, so D is 2 and the three dots at D, 3D and 5D end one D short of the edge. A button of
  // half the width or more is dropped.
  int B = (ARect.Height() - 4) / 7 * 7 + 4;
  if (B >= ARect.Width() / 2) B = 0;
  TRect ComboRect = ARect;
  ComboRect.Right -= B;
  inherited::Draw(ComboRect, AKind);
  if (B == 0) return;
  HDC DC = CanvasHandle();
  HBRUSH Item = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
  TRect R{ComboRect.Right, ARect.Top, ARect.Right, ARect.Bottom};
  FrameRect(DC, &R, Item);
  InflateRect(&R, 0, -1);
  FrameRect(DC, &R, Item);
  InflateRect(&R, -1, -1);
  FCustomButtonRect = R;
  if (IsSelected()) {
    TRect E = R;
    DrawEdge(DC, &E, Pressed() ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else {
    FrameRect(DC, &R, Item);
  }
  InflateRect(&R, -1, -1);
  FillRect(DC, &R, Item);
  const int D = R.Width() / 7;
  if (D <= 0) return;
  // A pressed button moves its dots down and right by one pixel.
  const int Offset = Pressed() ? 1 : 0;
  auto Dots = [&](int Dx, int Dy, int SysColorIndex) {
    HBRUSH Brush = GetSysColorBrush(SysColorIndex);
    for (int I = 0; I < 3; ++I) {
      int Left = R.Left + D + I * 2 * D + Offset + Dx;
      int Bottom = R.Bottom - D + Offset + Dy;
      TRect Dot{Left, Bottom - D, Left + D, Bottom};
      FillRect(DC, &Dot, Brush);
    }
  };
  if (GetEnabled()) {
    Dots(0, 0, COLOR_BTNTEXT);
  } else {
    Dots(1, 1, COLOR_BTNHIGHLIGHT);
    Dots(0, 0, COLOR_BTNSHADOW);
  }
}

void TzvBarColorComboControl::ClickCustomButton() {
  TzvBarColorCombo* Combo = ColorCombo();
  if (!Combo || !FItemLink) return;
  // The dialog starts from the colour of the current item index, which may differ from the
  // committed colour.
  Combo->CustomButtonClicked(Combo->ColorOfIndex(Combo->CurItemIndex()));
  // Usage is counted on the source link when there is one, otherwise on the link itself.
  TzvBarItemLink* Counted = FItemLink->SourceLink() ? FItemLink->SourceLink() : FItemLink;
  Counted->BumpUsage(true);
  // On a toolbar the button is shown pressed while the dialog runs. In a menu, the menus are
  // closed first instead.
  const bool Toolbar = !InMenu();
  if (Toolbar)
    SetPressed(true);
  else if (FParent)
    FParent->CloseAll();
  Combo->DirectClick();
  if (Toolbar) {
    try {
      SetPressed(false);
    } catch (...) {
      // The control may be gone with its bar; nothing is left to restore then.
    }
  }
}

void TzvBarColorComboControl::WndProc(TMessage& Message) {
  // FCustomButtonRect is kept in the bar's coordinates. It is mapped into the edit window's before
  // the click position is compared with it.
  if (Message.Msg == WM_LBUTTONDOWN && !IsRectEmpty(&FCustomButtonRect) && FParent && FEditWindow) {
    TPoint P{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    TRect R = FCustomButtonRect;
    MapWindowPoints(FParent->Handle(), FEditWindow, reinterpret_cast<TPoint*>(&R), 2);
    if (PtInRect(&R, P)) {
      ClickCustomButton();
      return;
    }
  }
  // Ctrl+Enter opens the dialog from the keyboard. GetKeyState is negative while Ctrl is held.
  if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_RETURN && GetKeyState(VK_CONTROL) < 0) {
    ClickCustomButton();
    return;
  }
  inherited::WndProc(Message);
}
