#pragma once
// The blob editor and its popup window (unit zvDBEdtr; editors/zvDBEdtr.h gathers this header): a cell
// that shows a blob as an icon or text and drops down a sizeable memo or picture window with OK,
// Cancel or Close in a band of its own below the content.

#include <functional>
#include <memory>
#include <string>

#include "editors/zvExEdtr.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

class TField;
class TPopupMenu;
class TzvInplaceBlobEdit;

enum TzvBlobPaintStyle { bpsDefault, bpsIcon, bpsText };
enum TzvBlobKind { bkAuto, bkBlob, bkMemo, bkPict, bkOle };
// Passed as an Integer where -1 means no popup.
enum TzvBlobPopupKind { bpkMemo, bpkPicture, bpkText };
enum TzvBlobPopupButton { bpbOK, bpbCancel, bpbClose };
using TzvBlobPopupButtons = zv::TEnumSet<TzvBlobPopupButton>;

// The popup's frame measured with its font: border, grip width, margin, gap, button size and count.
struct TzvBlobPopupMetrics {
  int Border = 0;
  int GripWidth = 0;
  int Margin = 0;
  int Gap = 0;
  int ButtonHeight = 0;
  int ButtonWidth = 0;
  int ButtonCount = 0;
};

// The drop-down of the blob editor: a top-level multi-line EDIT (memo kind) or picture view, which
// keeps the keyboard while open and reports its result through the save and size callbacks.
class TCustomzvBlobPopup : public TzvInplacePopupControl {
  ZV_CLASS(TCustomzvBlobPopup, TzvInplacePopupControl)
  explicit TCustomzvBlobPopup(TComponent* AOwner);
  ~TCustomzvBlobPopup() override;

  bool AlwaysSaveText() const noexcept { return FAlwaysSaveText; }
  void SetAlwaysSaveText(bool Value) noexcept { FAlwaysSaveText = Value; }
  TzvBlobPopupKind Kind() const noexcept { return FKind; }
  void SetKind(TzvBlobPopupKind Value);
  // The memo text taken when the popup closed.
  const std::string& SavedText() const noexcept { return FSavedText; }
  void SetSavedText(const std::string& Value) { FSavedText = Value; }
  bool Cancelled() const noexcept { return FCancelled; }
  void SetCancelled(bool Value) noexcept { FCancelled = Value; }
  int BandHeight() const noexcept { return FBandHeight; }
  TzvBlobPopupButtons Buttons() const noexcept { return FButtons; }
  void SetButtons(TzvBlobPopupButtons Value);
  // The band button held down by the mouse; -1 for none.
  int PressedButton() const noexcept { return FPressedButton; }
  bool Flat() const noexcept { return FFlat; }
  void SetFlat(bool Value);
  int MemoMaxLength() const noexcept { return FMemoMaxLength; }
  void SetMemoMaxLength(int Value);
  // The memo window's own flag while it exists.
  bool Modified();
  void SetModified(bool Value);
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool Value);
  TScrollStyle ScrollBars() const noexcept { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool Sizeable() const noexcept { return FSizeable; }
  void SetSizeable(bool Value);
  bool WantTabs() const noexcept { return FWantTabs; }
  void SetWantTabs(bool Value) noexcept { FWantTabs = Value; }
  bool WordWrap() const noexcept { return FWordWrap; }
  void SetWordWrap(bool Value);
  // Made on first use.
  TPicture* Picture();
  bool HasPicture() const noexcept { return FPicture != nullptr; }
  bool PictureAutoSize() const noexcept { return FPictureAutoSize; }
  void SetPictureAutoSize(bool Value);
  TPoint ScrollPos() const noexcept { return FScrollPos; }
  TGraphicClass GraphicClass() const noexcept { return FGraphicClass; }
  void SetGraphicClass(TGraphicClass Value) noexcept { FGraphicClass = Value; }

  TNotifyEvent OnChange;
  // The save callback (the editor's StorePopupValue) and the size callback (called when the popup hides).
  TNotifyEvent OnSave;
  TNotifyEvent OnSaveSize;

  TzvBlobPopupMetrics GetFrameMetrics();
  // A band button's rectangle in window coordinates; empty for a button not shown.
  TRect ButtonRect(TzvBlobPopupButton Button);
  // The smallest outer size; sets the band height.
  TSize GetMinimumSize();
  // Sizes and places the popup from P, the editor's bottom-left corner on the screen.
  void PlacePopupWindow(TPoint P, int EditorHeight, int Width, int Height);

  // The field's text, line breaks as CR LF; a text the window refuses or a failing read shows its
  // message in parentheses.
  void LoadMemoText(TField* Field);
  // An unreadable picture leaves the popup empty.
  void LoadPicture(TField* Field);
  // The last memo load failed: the popup shows the message instead, read-only.
  bool LoadFailed() const noexcept { return FLoadFailed; }

  // The picture actions; nothing for other kinds.
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void DeletePicture();
  void LoadFromFile();
  void SaveToFile();

  // The blob popup's slots, in order.
  virtual void CloseByButton(TzvBlobPopupButton Button);
  virtual void DoChange();
  virtual void DoSaveSize();
  virtual void DoSave();

  void ClosePopup() override;
  // Shown without activation, with the keyboard focus.
  void ShowPopup() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWindowHandle(const TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void WndProc(TMessage& Message) override;
  void Paint() override;

 private:
  bool IsMemo() const noexcept { return FKind == bpkMemo; }
  bool IsPictureKind() const noexcept { return FKind == bpkPicture; }
  bool HasGraphic();
  void RecreateIfChanged(bool Changed);
  void RepaintFrame();
  int ButtonAt(TPoint WindowPoint);
  bool ButtonEnabled(TzvBlobPopupButton Button);
  void PaintBand();
  void PaintButton(HDC DC, TRect R, TzvBlobPopupButton Button);
  int HitTest(TPoint ScreenPoint, int Inherited);
  void TrackButton(int Button, TPoint ScreenPoint);
  void EndButtonTracking();
  void PictureChanged();
  // Picture kind at its own size: the scroll bars over the picture, the offsets kept inside it.
  void UpdateScrollBars();
  void ScrollTo(int Bar, int Position);
  void Scroll(int Bar, int Code, int ThumbPosition);
  // Closes the popup by an Alt accelerator: the window goes after the key handler returns.
  void CloseByAccelerator(TzvBlobPopupButton Button);
  // The popup's own file dialogs: its focus loss meanwhile is no close.
  void RunDialog(const std::function<void()>& Dialog);

  bool FAlwaysSaveText = false;
  TzvBlobPopupKind FKind = bpkMemo;
  std::string FSavedText;
  bool FCancelled = false;
  int FBandHeight = 26;
  bool FLastModified = false;
  bool FFrameButtonDown = false;
  TzvBlobPopupButtons FButtons{bpbOK, bpbCancel};
  int FPressedButton = -1;
  bool FFlat = false;
  int FMemoMaxLength = 0;
  bool FModified = false;
  bool FReadOnly = false;
  TScrollStyle FScrollBars = ssNone;
  bool FSizeable = false;
  bool FTracking = false;
  bool FWantTabs = true;
  bool FWordWrap = true;
  TPicture* FPicture = nullptr;
  bool FPictureAutoSize = false;
  TPoint FScrollPos{};
  TGraphicClass FGraphicClass = nullptr;
  bool FCreating = false;
  bool FInDialog = false;
  bool FLoadFailed = false;
  bool FUpdatingScrollBars = false;
};

class TzvInplaceBlobEdit : public TzvInplaceDropDownEdit {
  ZV_CLASS(TzvInplaceBlobEdit, TzvInplaceDropDownEdit)
  explicit TzvInplaceBlobEdit(TComponent* AOwner);
  ~TzvInplaceBlobEdit() override;

  TCustomzvBlobPopup* BlobPopup() const noexcept { return FBlobPopup; }
  TPopupMenu* PictureMenu() const noexcept { return FPictureMenu; }
  void UpdatePictureMenu();
  void PictureMenuClick(TObject* Sender);
  void StorePopupSizeCallback(TObject* Sender);

  // The blob editor's slots, in order.
  virtual void DoAssignPicture(TPicture*& Picture) { (void)Picture; }
  virtual bool GetAlwaysSaveText() { return false; }
  virtual bool GetPictureAutoSize() { return true; }
  // A TzvBlobPopupKind; -1 for no popup.
  virtual int GetPopupKind() { return bpkMemo; }
  virtual TField* GetField() { return nullptr; }
  virtual int GetIconIndex();
  virtual TzvBlobPaintStyle GetBlobPaintStyle() { return bpsIcon; }
  virtual void GetBlobText(std::string& Text);
  virtual TGraphicClass GetGraphicClass() { return nullptr; }
  virtual int GetMemoMaxLength() { return MaxLength(); }
  virtual int GetPopupWidth() { return 200; }
  virtual int GetPopupHeight() { return 140; }
  virtual TScrollStyle GetMemoScrollBars() { return ssBoth; }
  virtual bool GetMemoWantTabs() { return true; }
  virtual bool GetMemoWordWrap() { return true; }
  virtual bool GetSizeablePopup() { return true; }
  virtual void FocusNextColumn(bool Backward) { (void)Backward; }
  virtual void StorePopupSize(int Width, int Height) { (void)Width, (void)Height; }
  virtual void StorePopupValue(TObject* Sender);
  virtual bool GetShowExPopupItems() { return false; }
  virtual bool GetShowPicturePopup() { return false; }

  bool IsEditClass() override { return false; }
  void GetSel(int& SelStart, int& SelStop) override { SelStart = SelStop = 0; }
  void GetButtonRect(TRect& Rect) override;
  void UpdateLayout() override;
  void InitFromContainer() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  // The popup closes itself.
  void CloseUp(bool Accept) override { (void)Accept; }
  void DropDown() override;

 protected:
  void PaintWindow(HDC DC) override;
  void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }
  void WMGetDlgCode(TMessage& Message) override;

 private:
  void PaintContent(HDC DC, const TRect& Area);
  void PaintIcon(HDC DC, const TRect& Area);
  void MakePictureMenu();
  // The popup's picture into the field: a bitmap through the field's Assign, other graphics as their
  // stream; an empty picture clears the field.
  void StorePicture(TField* Field);

  TCustomzvBlobPopup* FBlobPopup = nullptr;
  TPopupMenu* FPictureMenu = nullptr;
};

// The captions of the popup's buttons ("&OK", "&Cancel", "&Close") from the unit's texts.
std::string BlobPopupButtonCaption(TzvBlobPopupButton Button);
// The unit's texts: the popup's buttons and the picture menu.
void RegisterBlobTexts();
