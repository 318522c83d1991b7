#pragma once
// The main window of the demonstration: the data-aware tree over Data.db with a status bar that shows
// the path of the selected node, and its commands on a menu bar, a toolbar and a popup menu.

#include <string>
#include <vector>

#include "bars/zvBar.h"
#include "bars/zvBarExtItems.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StatusBar.h"
#include "trees/zvdbtree.h"

// The page the Help menu opens; the second one a handler bound to nothing would open.
inline constexpr const char* MakerWebAddress = "https://example.org/quendral/";
inline constexpr const char* MakerSecondWebAddress = "https://example.org/quendral/components/";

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
  TzvBarManager* BarManager = nullptr;
  TzvBarButton* bbExit = nullptr;
  TzvBarSubItem* bsFile = nullptr;
  TzvBarSubItem* bsEdit = nullptr;
  TzvBarButton* bsAddNode = nullptr;
  TzvBarButton* bbAddChild = nullptr;
  TzvBarButton* bbRenameNode = nullptr;
  TzvBarButton* bbDeleteNode = nullptr;
  TzvBarSubItem* sbView = nullptr;
  TzvBarButton* bbFullExpand = nullptr;
  TzvBarButton* bbFullCollaps = nullptr;
  TzvBarButton* btnCustomDrow = nullptr;
  TzvBarButton* btnUp = nullptr;
  TzvBarButton* btnDown = nullptr;
  TzvBarButton* btnNextLevel = nullptr;
  TzvBarSubItem* siOptions = nullptr;
  TzvBarButton* btnDragRoot = nullptr;
  TzvBarButton* btnDisplayField = nullptr;
  TzvBarButton* btnAutoDrag = nullptr;
  TStatusBar* StatusBar = nullptr;
  TzvBarButton* btnGrid = nullptr;
  TzvBarSubItem* sbHelp = nullptr;
  TzvBarButton* bntZVWeb = nullptr;
  TzvBarButton* btnMore = nullptr;
  TzvBarPopupMenu* zvBarPopupMenu = nullptr;
  TTable* T2 = nullptr;
  TDataSource* DS2 = nullptr;
  TzvBarButton* btnFind = nullptr;
  TzvBarImageCombo* cbImage = nullptr;

  // The image a Ctrl+left press on a node picked up for the next new node; -1 for none.
  int CarriedImageIndex() const noexcept { return FCarriedImageIndex; }

  // Before the window closes (and the program with it), every edit still open on the window's tables is
  // posted; when one cannot be, the error is shown and the window stays open with the edit kept.
  bool CloseQuery() override;

  // Handlers.
  void FormCreate(TObject* Sender);
  void DBTreeViewChange(TObject* Sender, TTreeNode* Node);
  void DBTreeViewMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DBTreeViewMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DBTreeViewAddNewItem(TObject* Sender, TzvDBTreeNode*& DBTreeNode);
  void DBTreeViewGetSelectedIndex(TObject* Sender, TTreeNode* Node);
  void DBTreeViewDragDropTreeNode(TTreeNode* Destination, TTreeNode* Source, bool& Accept);
  void DBTreeViewCustomDraw(TObject* Sender, TTreeNode* TreeNode, TFont* AFont, TColor& AColor, TColor& ABkColor);
  void bsAddNodeClick(TObject* Sender);
  void bbAddChildClick(TObject* Sender);
  void bbRenameNodeClick(TObject* Sender);
  void bbDeleteNodeClick(TObject* Sender);
  void bbFullExpandClick(TObject* Sender);
  void bbFullCollapsClick(TObject* Sender);
  void bbExitClick(TObject* Sender);
  void btnCustomDrowClick(TObject* Sender);
  void btnUpClick(TObject* Sender);
  void btnDownClick(TObject* Sender);
  void btnDisplayFieldClick(TObject* Sender);
  void btnAutoDragClick(TObject* Sender);
  void btnGridClick(TObject* Sender);
  void btnMoreClick(TObject* Sender);
  void btnFindClick(TObject* Sender);
  void bntZVWebClick(TObject* Sender);
  void cbImageChange(TObject* Sender);
  // Published but bound to no event of the form: a loop check for a change of T1's parent field, a
  // prefix for the display text of the record with key 1, and a second page of the maker.
  void T1Pr_parentChange(TField* Sender);
  void DBTreeViewSetDisplayItemText(TObject* Sender, std::string& DisplayText);
  void bntZVWeb2Click(TObject* Sender);

 protected:
  void Loaded() override;
  void WndProc(TMessage& Message) override;

 private:
  template <class T>
  T* Part(const char* Name);
  // Shows or closes Form as Button says.
  static void ShowWhenDown(TzvBarButton* Button, TForm* Form);
  // The status bar and the image combo for Node (nullptr: no selection).
  void ShowSelection(TTreeNode* Node);
  void DBTreeViewDeletion(TObject* Sender, TTreeNode* Node);
  // Writes Image into the record of Node; false when that record cannot be reached.
  bool WriteNodeImage(TzvDBTreeNode* Node, int Image);
  bool PostOpenEdits();
  void EndLabelEdit();
  std::vector<TDataSet*> OpenEdits();

  int FCarriedImageIndex = -1;
  // While False, changes of the image combo are not written.
  bool FImageComboGuard = false;
};

// The path of Node from the root, its texts joined by " . "; empty for no node.
std::string NodePath(TTreeNode* Node);

extern TMainForm* MainForm;
