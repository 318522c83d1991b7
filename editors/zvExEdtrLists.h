#pragma once
// The editors over popup lists: the image editor with its image list box, and the pick editor with its
// popup list. Both lists are list boxes made top-level windows owned by the editor's form, drawn as
// focused while the editor keeps the focus.

#include <cstdint>
#include <string>

#include "editors/zvExEdtr.h"
#include "platform/base/Variants.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

// The window of both popup lists, top-level from creation: a topmost tool window owned by the form of
// the list's owner editor, with a single border when flat, else a raised frame.
void PopupListCreateParams(TWinControl* List, bool Flat, TCreateParams& Params);
// What both popup lists answer before their class does: a click leaves the editor's form active, and the
// editor's close destroys the window only while its mark stands. True when the message is answered.
bool PopupListAnswers(HWND List, TMessage& M);
// The widest of the texts in the list's font, at least AtLeast.
int WidestListText(TCustomListBox* List, TStrings* Texts, int AtLeast);

// ---- the image list box ----

// An owner-drawn list whose items carry an image index as their object (-2 for none).
class TCustomzvImageListBox : public TCustomListBox {
  ZV_CLASS(TCustomzvImageListBox, TCustomListBox)
  explicit TCustomzvImageListBox(TComponent* AOwner);
  ~TCustomzvImageListBox() override;

  TCustomImageList* Images() const noexcept { return FImages; }
  // Asks for a free notification of the list and recreates the window.
  void SetImages(TCustomImageList* Value);
  // The height the last measured item got.
  int MeasuredItemHeight() const noexcept { return FItemHeight; }
  bool MultiLine() const noexcept { return FMultiLine; }
  void SetMultiLine(bool Value) noexcept { FMultiLine = Value; }

  static TObject* ImageIndexObject(int ImageIndex) noexcept {
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(ImageIndex));
  }
  static int ImageIndexOf(TObject* Object) noexcept { return int(reinterpret_cast<intptr_t>(Object)); }
  int ItemImageIndex(int Index) { return ImageIndexOf(Items()->Objects(Index)); }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  void MeasureItem(int Index, int& Height) override;

 private:
  TCustomImageList* FImages = nullptr;
  int FItemHeight = 0;
  bool FMultiLine = false;
};

class TzvPopupImageListBox : public TCustomzvImageListBox {
  ZV_CLASS(TzvPopupImageListBox, TCustomzvImageListBox)
  explicit TzvPopupImageListBox(TComponent* AOwner);

  bool Flat() const noexcept { return FFlat; }
  void SetFlat(bool Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;

 private:
  bool FFlat = false;
};

// ---- the image editor ----

// Shows the cell value as an image with its description; the whole editor is the drop-down button.
class TzvInplaceImageEdit : public TzvInplaceDropDownEdit {
  ZV_CLASS(TzvInplaceImageEdit, TzvInplaceDropDownEdit)
  explicit TzvInplaceImageEdit(TComponent* AOwner);

  TzvPopupImageListBox* ImageListBox() const noexcept { return FImageListBox; }
  // Rebuilds the list from the values, sizes it and places it under the editor.
  void FillImageList();

  // The image editor's slots, in order.
  virtual bool GetDefaultImages() { return true; }
  virtual void DoCloseUp(std::string& Value, bool& Accept) { (void)Value, (void)Accept; }
  virtual bool GetShowDescription() { return true; }
  virtual TCustomImageList* GetImages() { return nullptr; }
  // nullptr: the list uses GetImages.
  virtual TCustomImageList* GetLargeImages() { return nullptr; }
  // 0: from the widest text.
  virtual int GetListWidth() { return 0; }
  virtual int GetImageIndex(const std::string& Value) { (void)Value; return -1; }
  virtual void GetValueIndexes(const std::string& Value, int& ImageIndex, int& DescriptionIndex) {
    (void)Value;
    ImageIndex = DescriptionIndex = -1;
  }
  virtual TStrings* GetImageIndexes() = 0;
  virtual TStrings* GetValues() = 0;
  virtual TStrings* GetDescriptions() = 0;
  virtual int GetDropDownRows() { return 7; }
  virtual bool GetMultiLineText() { return false; }
  virtual void FocusNextColumn(bool Backward) { (void)Backward; }

  bool IsEditClass() override { return false; }
  void GetSel(int& SelStart, int& SelStop) override { SelStart = SelStop = 0; }
  void GetButtonRect(TRect& Rect) override;
  void UpdateLayout() override;
  void InitFromContainer() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void CloseUp(bool Accept) override;
  void DropDown() override;

 protected:
  void PaintWindow(HDC DC) override;
  void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }
  void WMGetDlgCode(TMessage& Message) override;

 private:
  void PaintValue(HDC DC, const TRect& Area);

  TzvPopupImageListBox* FImageListBox = nullptr;
};

// ---- the pick list and the pick editor ----

// A plain list with its own type-ahead: characters typed within 2 s of each other (32 at most) select
// the first item they begin.
class TPopupListbox : public TCustomListBox {
  ZV_CLASS(TPopupListbox, TCustomListBox)
  explicit TPopupListbox(TComponent* AOwner);

  bool Flat() const noexcept { return FFlat; }
  void SetFlat(bool Value);
  const std::string& TypeAhead() const noexcept { return FTypeAhead; }

  void KeyPress(char32_t& Key) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  // After the OnMouseUp: the owner editor closes, accepting a release inside the list's bounds.
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  std::string FTypeAhead;
  DWORD FLastKeyTime = 0;
  bool FFlat = false;
};

// Edits a text that is normally one of a list of choices: typing completes to the first matching
// choice, the list drops down as the user types, and a list-only style keeps the text read-only.
class TzvInplacePickEdit : public TzvInplaceDropDownEdit {
  ZV_CLASS(TzvInplacePickEdit, TzvInplaceDropDownEdit)
  explicit TzvInplacePickEdit(TComponent* AOwner);

  TPopupListbox* PickList() const noexcept { return FPickList; }
  bool Searching() const noexcept { return FSearching; }
  const std::string& SearchText() const noexcept { return FSearchText; }
  // The index (in GetItems) of the first item in case-insensitive order that Text begins; -1 for none.
  int FindItemByPrefix(const std::string& Text);

  // The pick editor's slots, in order.
  virtual void DoCloseUp(Variant& Value, bool& Accept) { (void)Value, (void)Accept; }
  virtual void GetValueDisplayText(std::string& Text) { Text.clear(); }
  virtual bool GetImmediateDropDown() { return true; }
  virtual TStrings* GetItems() = 0;
  virtual int GetDropDownRows() { return 7; }
  virtual bool CanCycleOnDblClick() { return false; }
  virtual void StoreValue(const Variant& Value) { (void)Value; }
  virtual bool GetDropDownListStyle() { return false; }

  void InitFromContainer() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void SyncDropDownList(const std::string& Text) override;
  void CloseUp(bool Accept) override;
  void DropDown() override;

 protected:
  void CreateWnd() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void ResetSearch();
  // The search text applied: true when an item matched and the typed character is used up.
  bool SearchItem();
  void SelectFrom(int Start);
  void ApplyListStyle();
  // StoreValue with the storing flag set during the call, so that the host can tell its own write.
  void StoreChosenValue(const Variant& Value);

  TPopupListbox* FPickList = nullptr;
  bool FSearching = false;
  std::string FSearchText;
  bool FTyping = false;
};
