#include "app/MainForm.h"

#include <vector>

#include "platform/base/SysUtils.h"

TMainForm* MainForm = nullptr;

void TMainForm::Publish(TPropertyList& L) {
  L.Method("FormCreate", &TMainForm::FormCreate);
  L.Method("DBTreeViewChange", &TMainForm::DBTreeViewChange);
  L.Method("DBTreeViewMouseDown", &TMainForm::DBTreeViewMouseDown);
  L.Method("DBTreeViewAddNewItem", &TMainForm::DBTreeViewAddNewItem);
  L.Method("DBTreeViewGetSelectedIndex", &TMainForm::DBTreeViewGetSelectedIndex);
  L.Method("bsAddNodeClick", &TMainForm::bsAddNodeClick);
  L.Method("bbAddChildClick", &TMainForm::bbAddChildClick);
}

template <class T>
T* TMainForm::Part(const char* Name) {
  auto* Found = dynamic_cast<T*>(FindComponent(Name));
  if (!Found) throw EComponentError(std::string("The main window has no ") + Name);
  return Found;
}

void TMainForm::Loaded() {
  TForm::Loaded();
  T1 = Part<TTable>("T1");
  DS1 = Part<TDataSource>("DS1");
  Panel2 = Part<TPanel>("Panel2");
  DBTreeView = Part<TzvDBTreeView>("DBTreeView");
  ImageList = Part<TImageList>("ImageList");
  StatusBar = Part<TStatusBar>("StatusBar");
  T2 = Part<TTable>("T2");
  DS2 = Part<TDataSource>("DS2");
}

std::string NodePath(TTreeNode* Node) {
  std::vector<std::string> Texts;
  for (; Node; Node = Node->Parent()) Texts.push_back(Node->Text());
  std::string Path;
  for (auto It = Texts.rbegin(); It != Texts.rend(); ++It) {
    if (!Path.empty()) Path += " . ";
    Path += *It;
  }
  return Path;
}

void TMainForm::FormCreate(TObject*) {
  std::string Folder = ExtractFilePath(Application->ExeName());
  for (TTable* T : {T1, T2}) {
    T->Close();
    T->SetDatabaseName(Folder);
    T->Open();
  }
  FCarriedImageIndex = -1;
  FImageComboGuard = true;
}

void TMainForm::DBTreeViewChange(TObject*, TTreeNode*) {
  TTreeNode* Selected = DBTreeView->Selected();
  if (StatusBar->Panels()->Count() > 0) StatusBar->Panels()->Items(0)->SetText(NodePath(Selected));
}

void TMainForm::DBTreeViewMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button != mbLeft || !Shift.Contains(ssCtrl)) return;
  if (TTreeNode* Node = DBTreeView->GetNodeAt(X, Y)) FCarriedImageIndex = Node->ImageIndex();
}

void TMainForm::DBTreeViewAddNewItem(TObject*, TzvDBTreeNode*& DBTreeNode) {
  if (FCarriedImageIndex == -1 || !DBTreeNode) return;
  DBTreeNode->SetImageIndex(FCarriedImageIndex);
  FCarriedImageIndex = -1;
  FGivenCarriedImage = DBTreeNode;
}

void TMainForm::DBTreeViewGetSelectedIndex(TObject*, TTreeNode* Node) { Node->SetSelectedIndex(Node->ImageIndex()); }

namespace {

// The carried image wins: the image is cleared only when the new node did not just take it.
void ShowNewNode(TTreeNode* Node, TTreeNode*& GivenCarriedImage) {
  if (!Node) return;
  if (Node != GivenCarriedImage) Node->SetImageIndex(-1);
  GivenCarriedImage = nullptr;
  Node->SetSelected(true);
}

}  // namespace

void TMainForm::bsAddNodeClick(TObject*) {
  FGivenCarriedImage = nullptr;
  TTreeNode* Selected = DBTreeView->Selected();
  TTreeNode* Node = DBTreeView->Items()->Add(Selected, "New Item");
  ShowNewNode(Node, FGivenCarriedImage);
}

void TMainForm::bbAddChildClick(TObject*) {
  TTreeNode* Selected = DBTreeView->Selected();
  if (!Selected) return;
  FGivenCarriedImage = nullptr;
  TTreeNode* Node = DBTreeView->Items()->AddChild(Selected, "Child of " + Selected->Text());
  ShowNewNode(Node, FGivenCarriedImage);
}
