#pragma once
// More item kinds of the bar manager: static text, the large button, and the colour, font-name and image
// combos, with the unit's shared objects (font glyphs, colour dialog, calendar week start, date texts).

#include <string>
#include <utility>
#include <vector>

#include "bars/zvBar.h"

class TColorDialog;
class TChangeLink;
class TCustomImageList;
class TListBox;

// ---- unit state ----

extern TBitmap* TrueTypeFontBitmap;
extern TBitmap* NonTrueTypeFontBitmap;
// One colour dialog for every colour combo; it has no owner.
extern TColorDialog* BarColorDialog;
// First day of the calendar week: 0 = Sunday ... 6 = Saturday.
extern BYTE StartOfWeek;
extern std::string TodayText;
extern std::string ClearText;

inline constexpr int SzvBarColorFirst = 39400;         // "Black" .. 39415 "White"
inline constexpr int SzvBarAutoColorText = 39416;      // "(automatic)"
inline constexpr int SzvBarCustomColorText = 39417;    // "(custom)"
inline constexpr int SzvBarTodayText = 39450;          // "Today"
inline constexpr int SzvBarClearText = 39451;          // "Clear"
inline constexpr int SzvBarOKText = 39453;             // "OK"
inline constexpr int SzvBarCancelText = 39454;         // "Cancel"
inline constexpr int SzvBarImageChooserCaption = 39458;  // "Select item"

// The unit's start-up (after the bar unit's) and its shut-down in reverse.
void RegisterBarExtItemsUnit();

// ---- static text ----

class TzvBarStatic : public TzvBarItem {
  ZV_CLASS(TzvBarStatic, TzvBarItem)
  explicit TzvBarStatic(TComponent* AOwner) : TzvBarItem(AOwner) {}
  static void Publish(TPropertyList& L);

  bool CanClick() const override { return false; }
  bool CanSelect() const override { return false; }
  bool HasAccel(TzvBarItemLink*) const override { return false; }
};

class TzvBarStaticControl : public TzvBarItemControl {
  ZV_CLASS(TzvBarStaticControl, TzvBarItemControl)
  using TzvBarItemControl::TzvBarItemControl;

  bool CanClick() const override { return false; }
  bool ClosesMenusOnClick() const override { return false; }
  int GetHeight() const override;
  int GetWidth() const override;
  void Draw(const TRect& ARect, int AKind) override;

 private:
  int TextExtent() const;
};

// ---- large button ----

enum TzvBarGlyphLayout { glLeft, glRight, glTop, glBottom };
ZV_ENUM_NAMES(TzvBarGlyphLayout, "glLeft", "glRight", "glTop", "glBottom")

class TzvBarLargeButton : public TzvBarButton {
  ZV_CLASS(TzvBarLargeButton, TzvBarButton)
  explicit TzvBarLargeButton(TComponent* AOwner);
  ~TzvBarLargeButton() override;
  static void Publish(TPropertyList& L);

  bool AutoGrayScale() const noexcept { return FAutoGrayScale; }
  void SetAutoGrayScale(bool Value);
  TzvBarGlyphLayout GlyphLayout() const noexcept { return FGlyphLayout; }
  void SetGlyphLayout(TzvBarGlyphLayout Value);
  int Height() const noexcept { return FHeight; }
  void SetHeight(int Value);
  TBitmap* HotGlyph() const noexcept { return FHotGlyph; }
  void SetHotGlyph(TBitmap* Value);
  int HotImageIndex() const noexcept { return FHotImageIndex; }
  void SetHotImageIndex(int Value);
  TBitmap* LargeGlyph() const noexcept { return FLargeGlyph; }
  void SetLargeGlyph(TBitmap* Value);
  int LargeImageIndex() const noexcept { return FLargeImageIndex; }
  void SetLargeImageIndex(int Value);
  bool ShowCaption() const noexcept { return FShowCaption; }
  void SetShowCaption(bool Value);
  int Width() const noexcept { return FWidth; }
  void SetWidth(int Value);

  virtual void GlyphLayoutChanged();
  virtual void HeightChanged();
  virtual void ShowCaptionChanged();
  virtual void WidthChanged();

  bool HasAccel(TzvBarItemLink* ALink) const override;
  void HotImageChanged() override;
  void LargeImageChanged() override;
  bool UsesHotImages() const override { return FHotImageIndex >= 0; }
  bool UsesLargeImages() const override { return FLargeImageIndex >= 0; }

 private:
  bool FAutoGrayScale = true;
  TzvBarGlyphLayout FGlyphLayout = glTop;
  int FHeight = 0;
  TBitmap* FHotGlyph = nullptr;
  int FHotImageIndex = -1;
  TBitmap* FLargeGlyph = nullptr;
  int FLargeImageIndex = -1;
  bool FShowCaption = true;
  int FWidth = 0;
};

class TzvBarLargeButtonControl : public TzvBarButtonControl {
  ZV_CLASS(TzvBarLargeButtonControl, TzvBarButtonControl)
  using TzvBarButtonControl::TzvBarButtonControl;

  TzvBarLargeButton* LargeButton() const;

  virtual void GlyphLayoutChanged() { RebuildOnToolbar(); }
  virtual void HeightChanged() { RebuildOnToolbar(); }
  virtual void HotImageChanged() { RebuildOnToolbar(); }
  virtual void LargeImageChanged() { RebuildOnToolbar(); }
  virtual void ShowCaptionChanged() { RebuildOnToolbar(); }
  virtual void WidthChanged() { RebuildOnToolbar(); }

  int GetArrowWidth() const override;
  int GetDefaultHeight() const override;
  int GetDefaultWidth() const override;
  int GetHeight() const override;
  int GetWidth() const override;
  void Draw(const TRect& ARect, int AKind) override;

 private:
  // A picture to measure or draw: a bitmap, or an image of a list; empty when neither.
  struct TGlyphSource {
    TBitmap* Glyph = nullptr;
    TCustomImageList* Images = nullptr;
    int Index = -1;
    bool Empty() const { return !Glyph && !Images; }
    TSize Size() const;
  };
  TGlyphSource LargeSource() const;
  TGlyphSource HotSource() const;
  TGlyphSource SizingSource() const;
  bool OnToolbar() const;
  bool RotatedWithCaption() const;
  void RebuildOnToolbar();
};

// ---- colour combo ----

class TzvBarColorCombo : public TzvBarCustomCombo {
  ZV_CLASS(TzvBarColorCombo, TzvBarCustomCombo)
  explicit TzvBarColorCombo(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  TColor AutoColor() const noexcept { return FAutoColor; }
  void SetAutoColor(TColor Value);
  const std::string& AutoColorText() const noexcept { return FAutoColorText; }
  void SetAutoColorText(const std::string& Value);
  TColor Color() const noexcept { return FColor; }
  void SetColor(TColor Value);
  const std::string& CustomColorText() const noexcept { return FCustomColorText; }
  void SetCustomColorText(const std::string& Value);
  bool ShowAutoColor() const noexcept { return FShowAutoColor; }
  void SetShowAutoColor(bool Value);
  bool ShowCustomColorButton() const noexcept { return FShowCustomColorButton; }
  void SetShowCustomColorButton(bool Value);

  TColor ColorOfIndex(int Index) const;
  int IndexOfColor(TColor Value) const;
  // The custom colour button was used: the dialog then starts with the colour it recorded.
  void CustomButtonClicked(TColor StartColor);

  void DoChange() override;
  void DoClick() override;
  void DrawItem(int AIndex, TRect ARect, TOwnerDrawState AState) override;
  void MeasureItem(int AIndex, int& AHeight) override;
  void MeasureItemWidth(int AIndex, int& AWidth) override;

 private:
  int EntryCount() const { return 16 + (FShowAutoColor ? 1 : 0); }
  void FillItems();
  bool AutoColorTextStored() const;
  bool CustomColorTextStored() const;
  bool DropDownCountStored() const;

  TColor FAutoColor = clWindowText;
  std::string FAutoColorText;
  TColor FColor = clBlack;
  std::string FCustomColorText;
  TColor FDialogColor = clBlack;
  bool FCustomButtonClick = false;
  bool FUpdating = false;
  bool FShowAutoColor = false;
  bool FShowCustomColorButton = false;
};

class TzvBarColorComboControl : public TzvBarComboControl {
  ZV_CLASS(TzvBarColorComboControl, TzvBarComboControl)
  using TzvBarComboControl::TzvBarComboControl;

  TzvBarColorCombo* ColorCombo() const;
  // Bar client coordinates; empty when no button shows.
  TRect CustomButtonRect() const noexcept { return FCustomButtonRect; }

  bool IsSelected() const override;
  void PressedChanged() override { Repaint(); }
  void Draw(const TRect& ARect, int AKind) override;

 protected:
  void WndProc(TMessage& Message) override;

 private:
  void ClickCustomButton();
  TRect FCustomButtonRect{};
};

// ---- font name combo ----

class TzvBarFontNameCombo : public TzvBarCustomCombo {
  ZV_CLASS(TzvBarFontNameCombo, TzvBarCustomCombo)
  explicit TzvBarFontNameCombo(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  // The item's object: 1 for a TrueType face, 0 for any other.
  bool IsTrueType(int Index) const;

  void SetText(const std::string& Value) override;
  void DoClick() override;
  void DrawItem(int AIndex, TRect ARect, TOwnerDrawState AState) override;
  void MeasureItemWidth(int AIndex, int& AWidth) override;

 private:
  void FillItems();
};

// ---- image combo ----

class TzvBarImageCombo : public TzvBarCustomCombo {
  ZV_CLASS(TzvBarImageCombo, TzvBarCustomCombo)
  explicit TzvBarImageCombo(TComponent* AOwner);
  ~TzvBarImageCombo() override;
  static void Publish(TPropertyList& L);
  void DefineProperties(TFiler* Filer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TCustomImageList* Images() const noexcept { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool ShowText() const noexcept { return FShowText; }
  void SetShowText(bool Value);
  // Items keep their image as index + 1 in the object, so an item without one has -1.
  int ImageIndexes(int Index) const;
  void SetImageIndexes(int Index, int Value);
  // The chooser while it is open.
  TForm* ChooserForm() const noexcept { return FForm; }
  TListBox* ChooserList() const noexcept { return FListBox; }

  virtual void ImagesChanged();

  void DoClick() override;
  void DrawItem(int AIndex, TRect ARect, TOwnerDrawState AState) override;
  void MeasureItem(int AIndex, int& AHeight) override;
  void MeasureItemWidth(int AIndex, int& AWidth) override;

 private:
  void ReadImageIndexes(TReader* Reader);
  void WriteImageIndexes(TWriter* Writer);
  // The list measures every row each time it drops down; the text metrics are kept while the font and the
  // items' texts stay as they were.
  struct TTextMeasures {
    std::string FontName;
    int FontHeight = 0;
    TFontStyles FontStyle;
    int TextHeight = -1;
    std::vector<std::pair<std::string, int>> Widths;  // text and its width, -1 not measured
  };
  TTextMeasures& Measures(TCanvas* Canvas);
  int TextHeight();
  int TextWidth(int AIndex);

  TTextMeasures FMeasures;
  TForm* FForm = nullptr;
  TListBox* FListBox = nullptr;
  TChangeLink* FImageChangeLink = nullptr;
  TCustomImageList* FImages = nullptr;
  bool FShowText = true;
};

class TzvBarImageComboControl : public TzvBarComboControl {
  ZV_CLASS(TzvBarImageComboControl, TzvBarComboControl)
  using TzvBarComboControl::TzvBarComboControl;

  virtual void ImagesChanged();
  int GetHeight() const override;
};
