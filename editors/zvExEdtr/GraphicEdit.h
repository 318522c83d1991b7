#pragma once
// The graphic editor: the picture of a cell, edited through a small floating toolbox beside the cell
// (cut, copy, paste, delete, load, save and a custom button), and the toolbox's settings a column
// carries.

#include <functional>
#include <string>

#include "editors/zvCntner.h"
#include "platform/base/Persistent.h"
#include "platform/base/TypInfo.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

enum TzvPopupToolBarAlignment { ptaLeft, ptaRight, ptaTop, ptaBottom };
ZV_ENUM_NAMES(TzvPopupToolBarAlignment, "ptaLeft", "ptaRight", "ptaTop", "ptaBottom")
enum TzvPopupToolBarButton { ptbCut, ptbCopy, ptbPaste, ptbDelete, ptbLoad, ptbSave, ptbCustom };
ZV_ENUM_NAMES(TzvPopupToolBarButton, "ptbCut", "ptbCopy", "ptbPaste", "ptbDelete", "ptbLoad", "ptbSave",
              "ptbCustom")
using TzvPopupToolBarButtons = zv::TEnumSet<TzvPopupToolBarButton>;
inline constexpr TzvPopupToolBarButtons DefaultPopupToolBarButtons{ptbCut, ptbCopy, ptbPaste, ptbDelete, ptbLoad,
                                                                   ptbSave};

// The toolbox's settings as a column publishes them.
class TzvPopupToolBarWindow : public TPersistent {
  ZV_CLASS(TzvPopupToolBarWindow, TPersistent)
  TzvPopupToolBarWindow() = default;
  ~TzvPopupToolBarWindow() override;
  static void Publish(TPropertyList& L);
  // Another settings object's six settings.
  void Assign(TPersistent* Source) override;

  TzvPopupToolBarAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TzvPopupToolBarAlignment Value) noexcept { FAlignment = Value; }
  TzvPopupToolBarButtons Buttons() const noexcept { return FButtons; }
  void SetButtons(TzvPopupToolBarButtons Value) noexcept { FButtons = Value; }
  bool ShowCaptions() const noexcept { return FShowCaptions; }
  void SetShowCaptions(bool Value) noexcept { FShowCaptions = Value; }
  const std::string& CustomButtonCaption() const noexcept { return FCustomButtonCaption; }
  void SetCustomButtonCaption(const std::string& Value) { FCustomButtonCaption = Value; }
  // Made on first read; nullptr frees it, any other bitmap is copied.
  TBitmap* CustomButtonGlyph();
  void SetCustomButtonGlyph(TBitmap* Value);
  bool HasCustomButtonGlyph() const noexcept { return FCustomButtonGlyph != nullptr; }
  bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool Value) noexcept { FVisible = Value; }

 private:
  TzvPopupToolBarAlignment FAlignment = ptaBottom;
  TzvPopupToolBarButtons FButtons = DefaultPopupToolBarButtons;
  bool FShowCaptions = true;
  std::string FCustomButtonCaption;
  TBitmap* FCustomButtonGlyph = nullptr;
  bool FVisible = true;
};

using TzvPopupToolBarClick = std::function<void(TObject* Sender, int ButtonIndex)>;

// The floating toolbox: a stay-on-top tool window of flat speed buttons that never takes the
// activation from the editor's form. It watches the clipboard so that Paste follows what is on it.
class TzvPopupToolBar : public TForm {
  ZV_CLASS(TzvPopupToolBar, TForm)
  explicit TzvPopupToolBar(TComponent* AOwner);
  ~TzvPopupToolBar() override;

  TzvPopupToolBarAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TzvPopupToolBarAlignment Value);
  TzvPopupToolBarButtons Buttons() const noexcept { return FButtons; }
  void SetButtons(TzvPopupToolBarButtons Value);
  bool ShowCaptions() const noexcept { return FShowCaptions; }
  void SetShowCaptions(bool Value);
  std::string CustomButtonCaption() const { return FCustomCaption; }
  void SetCustomButtonCaption(const std::string& Value);
  void SetCustomButtonGlyph(TBitmap* Value);
  TSpeedButton* Button(TzvPopupToolBarButton Index) const noexcept { return FButtonList[Index]; }

  bool ValueReadOnly() const noexcept { return FValueReadOnly; }
  void SetValueReadOnly(bool Value) noexcept { FValueReadOnly = Value; }
  bool ValueNull() const noexcept { return FValueNull; }
  void SetValueNull(bool Value) noexcept { FValueNull = Value; }
  bool SettingsVisible() const noexcept { return FSettingsVisible; }
  void SetSettingsVisible(bool Value) noexcept { FSettingsVisible = Value; }
  // The user closed the toolbox with its close box: it stays hidden until the next InitFromContainer.
  bool ClosedByUser() const noexcept { return FClosedByUser; }
  void SetClosedByUser(bool Value) noexcept { FClosedByUser = Value; }
  // The editor whose form keeps the active caption while the toolbox is used.
  TWinControl* Editor() const noexcept { return FEditor; }
  void SetEditor(TWinControl* Value) noexcept { FEditor = Value; }

  // Sizes the toolbox to its shown buttons: side by side without captions for top and bottom, stacked
  // with captions for left and right.
  void LayoutButtons();
  // Enables each button for the value's state and the clipboard.
  void UpdateButtons();
  // Beside an editor whose top-left corner is at P on the screen and whose size is EditorSize, inside
  // the work area.
  void PlaceToolBar(TPoint P, TSize EditorSize);

  TzvPopupToolBarClick OnButtonClick;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void WndProc(TMessage& Message) override;

 private:
  void ButtonClick(TObject* Sender);
  void WatchClipboard(bool On);

  TzvPopupToolBarAlignment FAlignment = ptaRight;
  TzvPopupToolBarButtons FButtons = DefaultPopupToolBarButtons;
  bool FShowCaptions = true;
  TSpeedButton* FButtonList[7] = {};
  std::string FCustomCaption;
  bool FValueReadOnly = false;
  bool FValueNull = false;
  bool FSettingsVisible = true;
  bool FClosedByUser = false;
  // In place of a clipboard viewer: a change listener of the clipboard object, while the window lives.
  bool FWatchingClipboard = false;
  TClipboard::TChangeListenerId FClipboardListener = 0;
  TWinControl* FEditor = nullptr;
};

// The toolbox's captions (38914-38919) and hints (38920-38925) by button, and its title (38926).
std::string PopupToolBarCaption(TzvPopupToolBarButton Button);
std::string PopupToolBarHint(TzvPopupToolBarButton Button);
void RegisterPopupToolBarTexts();

class TzvInplaceGraphicEdit : public TzvInplaceEdit {
  ZV_CLASS(TzvInplaceGraphicEdit, TzvInplaceEdit)
  explicit TzvInplaceGraphicEdit(TComponent* AOwner);
  ~TzvInplaceGraphicEdit() override;

  TPicture* Picture() const noexcept { return FPicture; }
  TzvPopupToolBar* ToolBar() const noexcept { return FToolBar; }

  // The graphic editor's slots, in order.
  // nullptr reads the value as a bitmap.
  virtual TGraphicClass GetGraphicClass() { return nullptr; }
  virtual bool GetStretch() { return true; }
  virtual void GetGraphicValue(Variant& Value) { Value = Null(); }
  virtual void FocusNextColumn(bool Backward) { (void)Backward; }
  virtual void StorePicture(TPicture* Picture) { (void)Picture; }
  virtual void ClearValue() {}
  virtual bool IsValueNull() { return false; }
  virtual void DoCustomClick() {}
  // nullptr: the toolbox keeps its own settings.
  virtual TzvPopupToolBarWindow* GetPopupToolBar() { return nullptr; }
  // (-10000, -10000): no stored position.
  virtual void GetPopupToolbarPos(TPoint& Pos) { Pos = {-10000, -10000}; }
  virtual void SetPopupToolbarPos(int X, int Y) { (void)X, (void)Y; }
  virtual bool GetPopupToolbarPosStored() { return true; }

  TBorderStyle GetBorderStyle() override { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value) override;
  bool GetReadOnly() override { return FReadOnly; }
  void SetReadOnly(bool Value) override { FReadOnly = Value; }
  void InitFromContainer() override;
  bool HasFocus() override;
  void FocusGained() override { ShowToolBar(); }
  void FocusLost(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

  void ShowToolBar();
  void HideToolBar();
  // What the toolbox's button ButtonIndex does (in TzvPopupToolBarButton order), then the buttons are
  // laid out again.
  void ToolBarButtonClick(TObject* Sender, int ButtonIndex);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void PaintWindow(HDC DC) override;
  void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }
  void WMGetDlgCode(TMessage& Message) override;

 private:
  // The value read into FPicture; an unreadable value leaves it empty.
  bool LoadValue();

  TBorderStyle FBorderStyle = bsNone;
  TPicture* FPicture = nullptr;
  TzvPopupToolBar* FToolBar = nullptr;
  bool FReadOnly = false;
  TPoint FToolBarPos{-10000, -10000};
};

// The glyphs of the toolbox's six buttons and the graphic editor's texts, made at the unit's start-up.
void InitializeGraphicEdit();
