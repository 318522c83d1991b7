#pragma once
// The main window of the demonstration: the data-aware tree over Data.db with a status bar that shows
// the path of the selected node.

#include <string>

#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StatusBar.h"
#include "trees/zvdbtree.h"

class TMainForm : public TForm {
  ZV_CLASS(TMainForm, TForm)
  explicit TMainForm(TComponent* AOwner) : TForm(AOwner) {}
  static void Publish(TPropertyList& L);

  // The components of the form, found by name once it is read.
  TTable* T1 = nullptr;
  TDataSource* DS1 = nullptr;
  TPanel* Panel2 = nullptr;
  TzvDBTreeView* DBTreeView = nullptr;
  TImageList* ImageList = nullptr;
  TStatusBar* StatusBar = nullptr;
  TTable* T2 = nullptr;
  TDataSource* DS2 = nullptr;

  // The image a Ctrl+left press on a node picked up for the next new node; -1 for none.
  int CarriedImageIndex() const noexcept { return FCarriedImageIndex; }

  // Handlers.
  void FormCreate(TObject* Sender);
  void DBTreeViewChange(TObject* Sender, TTreeNode* Node);
  void DBTreeViewMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DBTreeViewAddNewItem(TObject* Sender, TzvDBTreeNode*& DBTreeNode);
  void DBTreeViewGetSelectedIndex(TObject* Sender, TTreeNode* Node);
  // "Add Item" and "Add Child Item" (the bar items that call them come with the bar manager).
  void bsAddNodeClick(TObject* Sender);
  void bbAddChildClick(TObject* Sender);

 protected:
  void Loaded() override;

 private:
  template <class T>
  T* Part(const char* Name);

  int FCarriedImageIndex = -1;
  // While False, changes of the image combo are not written.
  bool FImageComboGuard = false;
  // The node that took the carried image as it was added.
  TTreeNode* FGivenCarriedImage = nullptr;
};

// The path of Node from the root, its texts joined by " . "; empty for no node.
std::string NodePath(TTreeNode* Node);

extern TMainForm* MainForm;
