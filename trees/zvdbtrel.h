#pragma once
// Edit-like controls that show one line of text and drop down a tree to pick a node from: with nodes of
// their own (TzvTreeViewEdit), writing the chosen text into a field (TzvDBTreeViewEdit), or over the
// records of a list dataset (TzvLookupTreeView, and TzvDBLookupTreeView writing the chosen record's
// value into a field). The drop-down is a top-level tree that never takes the activation from its form,
// carries a band with a size grip and a close button, and remembers the size the user gave it.

#include <cstdint>
#include <functional>
#include <string>

#include "common/zvdropframe.h"
#include "platform/base/Alignment.h"
#include "platform/base/Streams.h"
#include "platform/base/Variants.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSource.h"
#include "platform/dbctrls/FieldDataLinkAccessors.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "trees/zvdbtree.h"

enum TTVTextStyle : uint8_t { tvtsShort, tvtsFull };
ZV_ENUM_NAMES(TTVTextStyle, "tvtsShort", "tvtsFull")

// Accept is handed by value: the handler learns the outcome and cannot change it.
using TzvTreeViewCloseUp = std::function<void(TObject* Sender, bool Accept)>;

// The texts of Node and its ancestors from the root down, separated by Divider (none next to an empty text).
void GetNodePath(TTreeNode* Node, char Divider, std::string& Text);
// The outermost form holding Control: the parent form of its parent form, as long as there is one.
TCustomForm* GetTopParentForm(TControl* Control);

class TCustomzvVTreeViewEdit;

// The drop-down tree of the editors with own nodes.
class TPopupTreeView : public TzvTreeView {
  ZV_CLASS(TPopupTreeView, TzvTreeView)
  explicit TPopupTreeView(TComponent* AOwner);
  bool OwnerDestroying() const noexcept { return FOwnerDestroying; }
  void SetOwnerDestroying(bool Value) noexcept { FOwnerDestroying = Value; }
  const TzvDropDownBand& Band() const noexcept { return FBand; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;

 private:
  TzvDropDownBand FBand;
  bool FOwnerDestroying = false;
};

// The drop-down data-aware tree of the lookup editors.
class TPopupDBTreeView : public TzvDBTreeView {
  ZV_CLASS(TPopupDBTreeView, TzvDBTreeView)
  explicit TPopupDBTreeView(TComponent* AOwner);
  const TzvDropDownBand& Band() const noexcept { return FBand; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;

 private:
  TzvDropDownBand FBand;
};

// The common base: text area, combo button, placing, opening and closing the drop-down.
class TCustomzvVTreeViewEdit : public TCustomControl {
  ZV_CLASS(TCustomzvVTreeViewEdit, TCustomControl)
  explicit TCustomzvVTreeViewEdit(TComponent* AOwner);
  ~TCustomzvVTreeViewEdit() override;
  void AfterConstruction() override;
  static void Publish(TPropertyList& L);

  bool CanSelectParents() const noexcept { return FCanSelectParents; }
  void SetCanSelectParents(bool Value) noexcept { FCanSelectParents = Value; }
  TAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment Value);
  char DividedChar() const noexcept { return FDividedChar; }
  void SetDividedChar(char Value) noexcept { FDividedChar = Value; }
  int DropDownRows() const noexcept { return FDropDownRows; }
  void SetDropDownRows(int Value) noexcept { FDropDownRows = Value; }
  int DropDownWidth() const noexcept { return FDropDownWidth; }
  void SetDropDownWidth(int Value) noexcept { FDropDownWidth = Value; }
  TTVTextStyle TextStyle() const noexcept { return FTextStyle; }
  void SetTextStyle(TTVTextStyle Value) noexcept { FTextStyle = Value; }
  bool DroppedDown() const noexcept { return FDroppedDown; }
  bool ButtonPressed() const noexcept { return FButtonPressed; }
  // The drop-down tree.
  TCustomzvTreeView* TreeView() const noexcept { return FTreeView; }
  TTreeNode* GetSelected();
  // The control's height for its font and frame.
  int CalcHeight();

  // The drop-down tree's settings.
  TColor TreeViewColor() const;
  void SetTreeViewColor(TColor Value);
  TCursor TreeViewCursor() const;
  void SetTreeViewCursor(TCursor Value);
  TFont* TreeViewFont() const;
  void SetTreeViewFont(TFont* Value);
  std::string TreeViewHint() const;
  void SetTreeViewHint(const std::string& Value);
  TCustomImageList* TreeViewImages() const;
  void SetTreeViewImages(TCustomImageList* Value);
  int TreeViewIndent() const;
  void SetTreeViewIndent(int Value);
  TPopupMenuBase* TreeViewPopupMenu() const;
  void SetTreeViewPopupMenu(TPopupMenuBase* Value);
  bool TreeViewReadOnly() const;
  void SetTreeViewReadOnly(bool Value);
  bool TreeViewShowButtons() const;
  void SetTreeViewShowButtons(bool Value);
  bool TreeViewShowHint() const;
  void SetTreeViewShowHint(bool Value);
  bool TreeViewShowLines() const;
  void SetTreeViewShowLines(bool Value);
  bool TreeViewShowRoot() const;
  void SetTreeViewShowRoot(bool Value);
  TSortType TreeViewSortType() const;
  void SetTreeViewSortType(TSortType Value);
  TCustomImageList* TreeViewStateImages() const;
  void SetTreeViewStateImages(TCustomImageList* Value);
  TTreeViewCustomDraw TreeViewOnCustomDraw() const;
  void SetTreeViewOnCustomDraw(const TTreeViewCustomDraw& Value);

  // Text from the chosen node.
  virtual void ApplySelection();
  virtual void InitTreeView();
  // Hands the settings to the drop-down tree before it opens.
  virtual void UpdateTreeView();
  virtual void CloseUp(bool Accept);
  virtual void DropDown();

  TNotifyEvent OnDropDown;
  TzvTreeViewCloseUp OnCloseUp;
  TTVExpandedEvent OnGetSelectedIndex;
  TTVExpandedEvent OnGetImageIndex;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;
  // The text painted while the control paints a copy of itself for a data grid.
  virtual std::string PaintCopyText() { return Text(); }
  // True when the outermost form changed since the last look; remembers the new one.
  bool TopParentFormChanged();
  // Re-creates the drop-down tree's window so that it belongs to the right form.
  void RecreateTreeWindow();
  void AdjustHeight();
  int TextHeight();

  TCustomzvTreeView* FTreeView = nullptr;
  // Set while the editor goes, so that nothing is saved from a dying tree.
  bool FDestroyingEdit = false;

 private:
  friend class TPopupTreeView;
  friend class TPopupDBTreeView;
  void TreeChanging(TObject* Sender, TTreeNode* Node, bool& AllowChange);
  void TreeDblClick(TObject* Sender);
  TRect ButtonRect();
  void PaintText(const std::string& Text);

  bool FCanSelectParents = true;
  TAlignment FAlignment = taLeftJustify;
  bool FFocused = false;
  int FButtonWidth = 0;
  char FDividedChar = '.';
  int FDropDownRows = 7;
  bool FDroppedDown = false;
  TTVTextStyle FTextStyle = tvtsShort;
  int FDropDownWidth = 0;
  bool FButtonPressed = false;
  TCustomForm* FTopParentForm = nullptr;
};

// A drop-down tree editor with nodes of its own, kept across a re-creation of its windows.
class TCustomzvTreeViewEdit : public TCustomzvVTreeViewEdit {
  ZV_CLASS(TCustomzvTreeViewEdit, TCustomzvVTreeViewEdit)
  explicit TCustomzvTreeViewEdit(TComponent* AOwner);
  ~TCustomzvTreeViewEdit() override;
  void BeforeDestruction() override;
  static void Publish(TPropertyList& L);

  TTreeNodes* Items() const;
  void SetItems(TTreeNodes* Value);
  void UpdateTreeView() override;
  void DropDown() override;
  // Writes the nodes into the saved streams unless they are saved already.
  void SaveItems();
  bool ItemsSaved() const noexcept { return FItemsStream != nullptr; }

 protected:
  void CreateWnd() override;
  void DestroyWnd() override;
  void DestroyWindowHandle() override;

 private:
  void RestoreItems();
  TMemoryStream* FItemsStream = nullptr;
  TMemoryStream* FIndexesStream = nullptr;
};

class TzvTreeViewEdit : public TCustomzvTreeViewEdit {
  ZV_CLASS(TzvTreeViewEdit, TCustomzvTreeViewEdit)
  explicit TzvTreeViewEdit(TComponent* AOwner) : TCustomzvTreeViewEdit(AOwner) {}
  static void Publish(TPropertyList& L);
};

// Writes the chosen node's text into a field.
class TzvDBTreeViewEdit : public TCustomzvTreeViewEdit {
  ZV_CLASS(TzvDBTreeViewEdit, TCustomzvTreeViewEdit)
  explicit TzvDBTreeViewEdit(TComponent* AOwner);
  ~TzvDBTreeViewEdit() override;
  static void Publish(TPropertyList& L);

  ZV_FIELD_DATA_LINK_ACCESSORS(FDataLink)

  void ApplySelection() override;
  void DropDown() override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  std::string PaintCopyText() override;

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  TFieldDataLink* FDataLink = nullptr;
};

class TCustomzvLookupTreeView;

class TDataLinkLookupTreeView : public TDataLink {
  ZV_CLASS(TDataLinkLookupTreeView, TDataLink)
  explicit TDataLinkLookupTreeView(TCustomzvLookupTreeView* AOwner) : FOwner(AOwner) {}

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;

 private:
  TCustomzvLookupTreeView* FOwner;
};

// Picks a record of the list dataset from its tree.
class TCustomzvLookupTreeView : public TCustomzvVTreeViewEdit {
  ZV_CLASS(TCustomzvLookupTreeView, TCustomzvVTreeViewEdit)
  explicit TCustomzvLookupTreeView(TComponent* AOwner);
  ~TCustomzvLookupTreeView() override;
  static void Publish(TPropertyList& L);

  TPopupDBTreeView* DBTreeView() const noexcept { return FDBTreeView; }
  const std::string& AssignField() const noexcept { return FAssignField; }
  void SetAssignField(const std::string& Value);
  const std::string& KeyField() const noexcept { return FKeyField; }
  void SetKeyField(const std::string& Value);
  const std::string& ParentField() const noexcept { return FParentField; }
  void SetParentField(const std::string& Value);
  const std::string& ListField() const noexcept { return FListField; }
  void SetListField(const std::string& Value);
  const std::string& DisplayField() const noexcept { return FDisplayField; }
  void SetDisplayField(const std::string& Value) { FDisplayField = Value; }
  const std::string& ImageIndexField() const noexcept { return FImageIndexField; }
  void SetImageIndexField(const std::string& Value) { FImageIndexField = Value; }
  const std::string& StateIndexField() const noexcept { return FStateIndexField; }
  void SetStateIndexField(const std::string& Value) { FStateIndexField = Value; }
  TDataSource* ListSource() const { return FListLink->DataSource(); }
  void SetListSource(TDataSource* Value);
  TzvDBTreeViewOptions Options() const { return FDBTreeView->Options(); }
  void SetOptions(TzvDBTreeViewOptions Value) { FDBTreeView->SetOptions(Value); }
  std::string RootValue() const { return FDBTreeView->RootValue(); }
  void SetRootValue(const std::string& Value) { FDBTreeView->SetRootValue(Value); }
  TAddNewDBTreeNodeEvent OnAddNewItem() const { return FDBTreeView->OnAddNewItem; }
  void SetOnAddNewItem(const TAddNewDBTreeNodeEvent& Value) { FDBTreeView->OnAddNewItem = Value; }
  // The key of the last chosen list record; Null before any choice.
  const Variant& KeyValue() const noexcept { return FKeyValue; }
  TDataLinkLookupTreeView* ListLink() const noexcept { return FListLink; }
  TField* KeyListField() const noexcept { return FKeyFieldObj; }
  TField* ListListField() const noexcept { return FListFieldObj; }
  TField* AssignListField() const noexcept { return FAssignFieldObj; }
  TField* ParentListField() const noexcept { return FParentFieldObj; }

  virtual void UpdateListFields();
  // The list dataset changed as a whole (a post, a cancel, a refill).
  virtual void ListDataSetChanged() {}
  void DropDown() override;
  void ApplySelection() override;
  void CloseUp(bool Accept) override;

  TSetDisplayItemText OnSetDisplayItemText;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TPopupDBTreeView* FDBTreeView = nullptr;
  TDataLinkLookupTreeView* FListLink = nullptr;
  Variant FKeyValue;
  std::string FAssignField;
  std::string FKeyField;
  std::string FParentField;
  std::string FListField;
  std::string FDisplayField;
  std::string FImageIndexField;
  std::string FStateIndexField;
  TField* FAssignFieldObj = nullptr;
  TField* FKeyFieldObj = nullptr;
  TField* FListFieldObj = nullptr;
  TField* FParentFieldObj = nullptr;
};

class TzvLookupTreeView : public TCustomzvLookupTreeView {
  ZV_CLASS(TzvLookupTreeView, TCustomzvLookupTreeView)
  explicit TzvLookupTreeView(TComponent* AOwner) : TCustomzvLookupTreeView(AOwner) {}
  static void Publish(TPropertyList& L);
};

// Writes the chosen list record's assign value (or key) into a field and shows the text of the list
// record that matches the field's value.
class TzvDBLookupTreeView : public TCustomzvLookupTreeView {
  ZV_CLASS(TzvDBLookupTreeView, TCustomzvLookupTreeView)
  explicit TzvDBLookupTreeView(TComponent* AOwner);
  ~TzvDBLookupTreeView() override;
  static void Publish(TPropertyList& L);

  ZV_FIELD_DATA_LINK_ACCESSORS(FDataLink)

  // The text of the list record that matches the data field's value.
  std::string GetLookupText();
  void UpdateListFields() override;
  void UpdateTreeView() override;
  void ApplySelection() override;
  void CloseUp(bool Accept) override;
  void DropDown() override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  std::string PaintCopyText() override { return GetLookupText(); }

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void ActiveChange(TObject* Sender);
  void CheckCircularLinks();
  void ListDataSetChanged() override;
  TFieldDataLink* FDataLink = nullptr;
  bool FClosingUp = false;
  bool FUpdating = false;
  // A data change came while the list dataset was being edited or posted; its text is still to show.
  bool FTextPending = false;
};

// Registers the unit "zvdbtrel" (after the tree units); call before InitializeUnits().
void RegisterDropDownTreeUnits();
