#pragma once
// Standard controls: the edit and the memo on the "EDIT" window class, the list box on "LISTBOX", and
// the push button, the check box and the label, drawn in the classic look.

#include <functional>
#include <string>

#include "platform/base/Alignment.h"
#include "platform/base/Strings.h"
#include "platform/vcl/Controls.h"

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
ZV_ENUM_NAMES(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase")
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
ZV_ENUM_NAMES(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth")
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
ZV_ENUM_NAMES(TListBoxStyle, "lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable")
enum TOwnerDrawStateItem { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault };
ZV_ENUM_NAMES(TOwnerDrawStateItem, "odSelected", "odGrayed", "odDisabled", "odChecked", "odFocused", "odDefault")
using TOwnerDrawState = zv::TEnumSet<TOwnerDrawStateItem>;
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
ZV_ENUM_NAMES(TCheckBoxState, "cbUnchecked", "cbChecked", "cbGrayed")
enum TTextLayout { tlTop, tlCenter, tlBottom };
ZV_ENUM_NAMES(TTextLayout, "tlTop", "tlCenter", "tlBottom")

using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

// ---- edit and memo ----

// String-table id of the text shown in place of a text too long for a memo: "Text exceeds memo capacity".
inline constexpr int SMemoTooLarge = 65472;

class TCustomEdit : public TWinControl {
  ZV_CLASS(TCustomEdit, TWinControl)
  explicit TCustomEdit(TComponent* AOwner);

  bool AutoSelect() const noexcept { return FAutoSelect; }
  void SetAutoSelect(bool Value) noexcept { FAutoSelect = Value; }
  // The height follows the font (single-line edits).
  bool AutoSize() const noexcept { return FAutoSize; }
  void SetAutoSize(bool Value);
  TBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TEditCharCase CharCase() const noexcept { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool HideSelection() const noexcept { return FHideSelection; }
  void SetHideSelection(bool Value);
  // Characters the user may bring the text to by typing or pasting; 0 for the edit's capacity.
  int MaxLength() const noexcept { return FMaxLength; }
  void SetMaxLength(int Value);
  bool Modified();
  void SetModified(bool Value);
  char PasswordChar() const noexcept { return FPasswordChar; }
  void SetPasswordChar(char Value);
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool Value);

  // The selection, counted in characters of the text.
  int SelStart();
  void SetSelStart(int Value);
  int SelLength();
  void SetSelLength(int Value);
  std::string SelText();
  void SetSelText(const std::string& Value);
  void SelectAll();
  void ClearSelection();
  void Clear();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  bool CanUndo();
  void Undo();
  void ClearUndo();

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void DoEnter() override;
  void Dispatch(TMessage& Message) override;
  virtual void Change();
  virtual void CNCommand(TMessage& Message);
  // Sets the height the font needs when AutoSize is on.
  void AdjustHeight();

 private:
  int FMaxLength = 0;
  TBorderStyle FBorderStyle = bsSingle;
  TEditCharCase FCharCase = ecNormal;
  bool FAutoSelect = true;
  bool FAutoSize = true;
  bool FHideSelection = true;
  bool FReadOnly = false;
  char FPasswordChar = 0;
  bool FModified = false;
  bool FCreating = false;
};

class TEdit : public TCustomEdit {
  ZV_CLASS(TEdit, TCustomEdit)
  using TCustomEdit::TCustomEdit;
  static void Publish(TPropertyList& L);
};

class TCustomMemo : public TCustomEdit {
  ZV_CLASS(TCustomMemo, TCustomEdit)
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;

  // The text's lines as separated by line breaks.
  TStrings* Lines() const noexcept { return FLines; }
  void SetLines(TStrings* Value);
  TAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TScrollStyle ScrollBars() const noexcept { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WantReturns() const noexcept { return FWantReturns; }
  void SetWantReturns(bool Value) noexcept { FWantReturns = Value; }
  bool WantTabs() const noexcept { return FWantTabs; }
  void SetWantTabs(bool Value) noexcept { FWantTabs = Value; }
  bool WordWrap() const noexcept { return FWordWrap; }
  void SetWordWrap(bool Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;
  void KeyPress(char32_t& Key) override;

 private:
  TStrings* FLines = nullptr;
  TAlignment FAlignment = taLeftJustify;
  TScrollStyle FScrollBars = ssNone;
  bool FWantReturns = true;
  bool FWantTabs = false;
  bool FWordWrap = true;
};

class TMemo : public TCustomMemo {
  ZV_CLASS(TMemo, TCustomMemo)
  using TCustomMemo::TCustomMemo;
  static void Publish(TPropertyList& L);
};

// ---- list box ----

class TCustomListBox : public TWinControl {
  ZV_CLASS(TCustomListBox, TWinControl)
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  // The items and their objects; kept by the control while it has no window.
  TStrings* Items() const noexcept { return FItems; }
  void SetItems(TStrings* Value);
  // The selected item (the focused one with multiple selection); -1 for none. Setting it does not
  // count as a click.
  int ItemIndex();
  void SetItemIndex(int Value);
  int TopIndex();
  void SetTopIndex(int Value);
  int ItemHeight();
  void SetItemHeight(int Value);
  TListBoxStyle Style() const noexcept { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  TBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool IntegralHeight() const noexcept { return FIntegralHeight; }
  void SetIntegralHeight(bool Value);
  bool MultiSelect() const noexcept { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool ExtendedSelect() const noexcept { return FExtendedSelect; }
  void SetExtendedSelect(bool Value);
  bool Sorted() const noexcept { return FSorted; }
  void SetSorted(bool Value);
  bool Selected(int Index);
  void SetSelected(int Index, bool Value);
  int SelCount();
  // The item at a client point; -1 (Existing) or the item count when there is none.
  int ItemAtPos(TPoint Pos, bool Existing);
  TRect ItemRect(int Index);
  TCanvas* Canvas() const noexcept { return FCanvas; }
  void Clear();

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

 protected:
  friend class TListBoxStrings;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& Message) override;
  // Paints an owner-drawn item; the default fills the rectangle and writes the item's text.
  virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);
  bool SingleSelect() const noexcept { return !FMultiSelect; }

 private:
  void CNCommand(TMessage& Message);
  void CNDrawItem(TMessage& Message);
  void CNMeasureItem(TMessage& Message);

  TStrings* FItems = nullptr;
  TStringList* FSaved = nullptr;  // the items while there is no window
  int FSavedItemIndex = -1;
  int FSavedTopIndex = 0;
  TCanvas* FCanvas = nullptr;
  TListBoxStyle FStyle = lbStandard;
  TBorderStyle FBorderStyle = bsSingle;
  int FItemHeight = 16;
  bool FIntegralHeight = false;
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  bool FSorted = false;
};

class TListBox : public TCustomListBox {
  ZV_CLASS(TListBox, TCustomListBox)
  using TCustomListBox::TCustomListBox;
  static void Publish(TPropertyList& L);
};

// ---- buttons ----

// What push buttons and check boxes share: a windowed control that draws itself.
class TButtonControl : public TWinControl {
  ZV_CLASS(TButtonControl, TWinControl)
  explicit TButtonControl(TComponent* AOwner);

 protected:
  // Draws Caption centred in R (or left-aligned from R.Left with Left), embossed when disabled.
  void DrawCaption(HDC DC, TRect R, UINT Format);
  void Dispatch(TMessage& Message) override;
  bool FPressed = false;   // drawn pushed in
  bool FTracking = false;  // the left button went down on us
  bool FSpaceDown = false;
};

class TButton : public TButtonControl {
  ZV_CLASS(TButton, TButtonControl)
  explicit TButton(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  // Esc anywhere on the form clicks a Cancel button; Enter clicks the Default one unless another button
  // has the focus.
  bool Cancel() const noexcept { return FCancel; }
  void SetCancel(bool Value) noexcept { FCancel = Value; }
  bool Default() const noexcept { return FDefault; }
  void SetDefault(bool Value);
  // Put into the parent form's ModalResult on a click.
  TModalResult ModalResult() const noexcept { return FModalResult; }
  void SetModalResult(TModalResult Value) noexcept { FModalResult = Value; }
  void Click() override;

 protected:
  void Dispatch(TMessage& Message) override;
  void PaintWindow(HDC DC) override;
  // The frame and face (pushed while held), and the focus rectangle, of every push button.
  void PaintFace(HDC DC);
  void PaintFocus(HDC DC);

 private:
  bool FCancel = false;
  bool FDefault = false;
  bool FActive = false;  // shows the default look: the focused button, or the Default one
  TModalResult FModalResult = mrNone;
};

class TCustomCheckBox : public TButtonControl {
  ZV_CLASS(TCustomCheckBox, TButtonControl)
  explicit TCustomCheckBox(TComponent* AOwner);

  // taRightJustify puts the box on the left of the caption.
  TAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AllowGrayed() const noexcept { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) noexcept { FAllowGrayed = Value; }
  TCheckBoxState State() const noexcept { return FState; }
  // A change counts as a click.
  void SetState(TCheckBoxState Value);
  bool Checked() const noexcept { return FState == cbChecked; }
  void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }

 protected:
  virtual void Toggle();
  void Dispatch(TMessage& Message) override;
  void PaintWindow(HDC DC) override;

 private:
  TAlignment FAlignment = taRightJustify;
  bool FAllowGrayed = false;
  TCheckBoxState FState = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
  ZV_CLASS(TCheckBox, TCustomCheckBox)
  using TCustomCheckBox::TCustomCheckBox;
  static void Publish(TPropertyList& L);
};

// ---- label ----

class TCustomLabel : public TGraphicControl {
  ZV_CLASS(TCustomLabel, TGraphicControl)
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AutoSize() const noexcept { return FAutoSize; }
  void SetAutoSize(bool Value);
  // The control an accelerator in the caption focuses.
  TWinControl* FocusControl() const noexcept { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  TTextLayout Layout() const noexcept { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool ShowAccelChar() const noexcept { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  bool Transparent() const noexcept { return FTransparent; }
  void SetTransparent(bool Value);
  bool WordWrap() const noexcept { return FWordWrap; }
  void SetWordWrap(bool Value);
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void Paint() override;
  void Loaded() override;
  void Dispatch(TMessage& Message) override;
  // Fits the bounds to the caption when AutoSize is on.
  virtual void AdjustBounds();
  UINT TextFormat() const;

 private:
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  TWinControl* FFocusControl = nullptr;
  TTextLayout FLayout = tlTop;
  bool FShowAccelChar = true;
  bool FTransparent = false;
  bool FWordWrap = false;
};

class TLabel : public TCustomLabel {
  ZV_CLASS(TLabel, TCustomLabel)
  using TCustomLabel::TCustomLabel;
  static void Publish(TPropertyList& L);
};

// ---- combo box ----

enum TComboBoxStyle { csDropDown, csDropDownList };
ZV_ENUM_NAMES(TComboBoxStyle, "csDropDown", "csDropDownList")

class TComboEdit;

// A text with a list to choose it from. csDropDown holds the text in an edit the user types in;
// csDropDownList draws the chosen item itself. The list is a top-level "LISTBOX" window that is never
// activated: the keyboard stays in the combo while it is open.
class TCustomComboBox : public TCustomControl {
  ZV_CLASS(TCustomComboBox, TCustomControl)
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  TComboBoxStyle Style() const noexcept { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  TStrings* Items() const noexcept { return FItems; }
  void SetItems(TStrings* Value);
  // -1 for none. Setting it (or Text) by code fires no event; Text is the combo's own window text, which
  // csDropDown's edit keeps in step.
  int ItemIndex() const noexcept { return FItemIndex; }
  void SetItemIndex(int Value);
  // Rows the open list shows before it scrolls.
  int DropDownCount() const noexcept { return FDropDownCount; }
  void SetDropDownCount(int Value) noexcept { FDropDownCount = Value < 1 ? 1 : Value; }
  bool Sorted() const noexcept { return FSorted; }
  void SetSorted(bool Value);
  // Bytes the user may type in csDropDown; 0 for no limit.
  int MaxLength() const noexcept { return FMaxLength; }
  void SetMaxLength(int Value);
  bool DroppedDown() const noexcept { return FListWnd && IsWindowVisible(FListWnd); }
  void SetDroppedDown(bool Value);
  // The open list's window (nullptr before the first drop).
  HWND ListHandle() const noexcept { return FListWnd; }
  // The button's rectangle in client coordinates.
  TRect ButtonRect();
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

 protected:
  friend class TComboEdit;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Loaded() override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void KeyPress(char32_t& Key) override;
  virtual void Change();
  virtual void DropDown();
  virtual void CloseUp();

 private:
  void DoDropDown();
  void DoCloseUp(bool Accept);
  // Handles a key for the combo and its edit; true when it was taken.
  bool ComboKey(WORD Key);
  // A choice by the user: ItemIndex and Text follow, OnClick then OnChange fire when something changed.
  void Choose(int Index);
  int ListIndex() const;
  void SetListIndex(int Index);
  void FillList();
  void PlaceEdit();
  void AdjustHeight();
  void ItemsChanged(TObject* Sender);
  void EditChanged();
  // The focus went to To: the list closes unless To is the combo or its edit.
  void FocusLeft(HWND To);
  void MouseMessage(TMessage& Message);
  bool InList(TPoint Screen) const;

  TStringList* FItems = nullptr;
  TComboEdit* FEdit = nullptr;
  HWND FListWnd = nullptr;
  TComboBoxStyle FStyle = csDropDown;
  int FItemIndex = -1;
  int FDropDownCount = 8;
  int FMaxLength = 0;
  bool FSorted = false;
  bool FListStale = true;      // the items changed since the list window was filled
  bool FButtonPressed = false;  // drawn pushed in
  bool FTracking = false;       // the button went down on us and the mouse is held
  bool FSettingText = false;
};

class TComboBox : public TCustomComboBox {
  ZV_CLASS(TComboBox, TCustomComboBox)
  using TCustomComboBox::TCustomComboBox;
  static void Publish(TPropertyList& L);
};

// Registers the units of the standard controls (StdCtrls, ExtCtrls, the status bar, Buttons, Menus) for
// InitializeUnits, which registers their classes for form text.
void RegisterStdControlUnits();
