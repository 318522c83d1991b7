#include "app/MainForm.h"

#include <cstdio>

#include <vector>

#include "app/FindForm.h"
#include "app/GridForm.h"
#include "app/MoreForm.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Shell.h"
#include "platform/win/Styles.h"

TMainForm* MainForm = nullptr;

void TMainForm::Publish(TPropertyList& L) {
  L.Method("FormCreate", &TMainForm::FormCreate);
  L.Method("DBTreeViewChange", &TMainForm::DBTreeViewChange);
  L.Method("DBTreeViewMouseDown", &TMainForm::DBTreeViewMouseDown);
  L.Method("DBTreeViewAddNewItem", &TMainForm::DBTreeViewAddNewItem);
  L.Method("DBTreeViewGetSelectedIndex", &TMainForm::DBTreeViewGetSelectedIndex);
  L.Method("bsAddNodeClick", &TMainForm::bsAddNodeClick);
  L.Method("bbAddChildClick", &TMainForm::bbAddChildClick);
  L.Method("DBTreeViewMouseUp", &TMainForm::DBTreeViewMouseUp);
  L.Method("DBTreeViewDragDropTreeNode", &TMainForm::DBTreeViewDragDropTreeNode);
  L.Method("DBTreeViewCustomDraw", &TMainForm::DBTreeViewCustomDraw);
  L.Method("bbRenameNodeClick", &TMainForm::bbRenameNodeClick);
  L.Method("bbDeleteNodeClick", &TMainForm::bbDeleteNodeClick);
  L.Method("bbFullExpandClick", &TMainForm::bbFullExpandClick);
  L.Method("bbFullCollapsClick", &TMainForm::bbFullCollapsClick);
  L.Method("bbExitClick", &TMainForm::bbExitClick);
  L.Method("btnCustomDrowClick", &TMainForm::btnCustomDrowClick);
  L.Method("btnUpClick", &TMainForm::btnUpClick);
  L.Method("btnDownClick", &TMainForm::btnDownClick);
  L.Method("btnDisplayFieldClick", &TMainForm::btnDisplayFieldClick);
  L.Method("btnAutoDragClick", &TMainForm::btnAutoDragClick);
  L.Method("btnGridClick", &TMainForm::btnGridClick);
  L.Method("btnMoreClick", &TMainForm::btnMoreClick);
  L.Method("btnFindClick", &TMainForm::btnFindClick);
  L.Method("bntZVWebClick", &TMainForm::bntZVWebClick);
  L.Method("cbImageChange", &TMainForm::cbImageChange);
  L.Method("T1Pr_parentChange", &TMainForm::T1Pr_parentChange);
  L.Method("DBTreeViewSetDisplayItemText", &TMainForm::DBTreeViewSetDisplayItemText);
  L.Method("bntZVWeb2Click", &TMainForm::bntZVWeb2Click);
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
  BarManager = Part<TzvBarManager>("BarManager");
  bbExit = Part<TzvBarButton>("bbExit");
  bsFile = Part<TzvBarSubItem>("bsFile");
  bsEdit = Part<TzvBarSubItem>("bsEdit");
  bsAddNode = Part<TzvBarButton>("bsAddNode");
  bbAddChild = Part<TzvBarButton>("bbAddChild");
  bbRenameNode = Part<TzvBarButton>("bbRenameNode");
  bbDeleteNode = Part<TzvBarButton>("bbDeleteNode");
  sbView = Part<TzvBarSubItem>("sbView");
  bbFullExpand = Part<TzvBarButton>("bbFullExpand");
  bbFullCollaps = Part<TzvBarButton>("bbFullCollaps");
  btnCustomDrow = Part<TzvBarButton>("btnCustomDrow");
  btnUp = Part<TzvBarButton>("btnUp");
  btnDown = Part<TzvBarButton>("btnDown");
  btnNextLevel = Part<TzvBarButton>("btnNextLevel");
  siOptions = Part<TzvBarSubItem>("siOptions");
  btnDragRoot = Part<TzvBarButton>("btnDragRoot");
  btnDisplayField = Part<TzvBarButton>("btnDisplayField");
  btnAutoDrag = Part<TzvBarButton>("btnAutoDrag");
  StatusBar = Part<TStatusBar>("StatusBar");
  btnGrid = Part<TzvBarButton>("btnGrid");
  sbHelp = Part<TzvBarSubItem>("sbHelp");
  bntZVWeb = Part<TzvBarButton>("bntZVWeb");
  btnMore = Part<TzvBarButton>("btnMore");
  zvBarPopupMenu = Part<TzvBarPopupMenu>("zvBarPopupMenu");
  T2 = Part<TTable>("T2");
  DS2 = Part<TDataSource>("DS2");
  btnFind = Part<TzvBarButton>("btnFind");
  cbImage = Part<TzvBarImageCombo>("cbImage");
  // The tree tells no change when the selection goes with its node: the status bar must not go on
  // naming a deleted node.
  DBTreeView->OnDeletion = [this](TObject* Sender, TTreeNode* Node) { DBTreeViewDeletion(Sender, Node); };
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

void TMainForm::DBTreeViewChange(TObject*, TTreeNode*) { ShowSelection(DBTreeView->Selected()); }

void TMainForm::ShowSelection(TTreeNode* Node) {
  if (StatusBar->Panels()->Count() > 0) StatusBar->Panels()->Items(0)->SetText(NodePath(Node));
  // Showing the node's image is no choice of the user: nothing is written.
  TFlagScope<bool> Showing(FImageComboGuard, false);
  cbImage->SetItemIndex(Node ? Node->ImageIndex() : -1);
}

void TMainForm::DBTreeViewDeletion(TObject*, TTreeNode* Node) {
  if (ComponentState().Contains(csDestroying)) return;
  // Another node that becomes selected tells its change; when none is left, nothing is.
  if (Node == DBTreeView->Selected() || !DBTreeView->Selected()) ShowSelection(nullptr);
}

void TMainForm::DBTreeViewMouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
  if (Button == mbRight) zvBarPopupMenu->PopupFromCursorPos();
}

void TMainForm::DBTreeViewMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button != mbLeft || !Shift.Contains(ssCtrl)) return;
  if (TTreeNode* Node = DBTreeView->GetNodeAt(X, Y)) FCarriedImageIndex = Node->ImageIndex();
}

void TMainForm::DBTreeViewAddNewItem(TObject*, TzvDBTreeNode*& DBTreeNode) {
  if (FCarriedImageIndex == -1 || !DBTreeNode) return;
  const int Image = FCarriedImageIndex;
  FCarriedImageIndex = -1;
  // The tree shows each node's image from its record's "Image": the carried one goes there too.
  if (WriteNodeImage(DBTreeNode, Image)) DBTreeNode->SetImageIndex(Image);
}

bool TMainForm::WriteNodeImage(TzvDBTreeNode* Node, int Image) {
  TField* Key = T1->FieldByName("Pr_id");
  if (!VarEqualSafe(Key->Value(), Node->KeyFieldValue()) && T1->State() == dsBrowse)
    T1->Locate("Pr_id", Node->KeyFieldValue(), {});
  if (!VarEqualSafe(Key->Value(), Node->KeyFieldValue())) return false;
  // A record another control is inserting takes the value with the rest of its fields.
  const bool Open = T1->State() == dsInsert || T1->State() == dsEdit;
  if (!Open) T1->Edit();
  T1->FieldByName("Image")->SetAsInteger(Image);
  if (!Open) T1->Post();
  return true;
}

void TMainForm::DBTreeViewGetSelectedIndex(TObject*, TTreeNode* Node) { Node->SetSelectedIndex(Node->ImageIndex()); }

// A new node shows its record's image: none for a new record, or the carried one written with it.
void TMainForm::bsAddNodeClick(TObject*) {
  TTreeNode* Selected = DBTreeView->Selected();
  if (TTreeNode* Node = DBTreeView->Items()->Add(Selected, "New Item")) Node->SetSelected(true);
}

void TMainForm::bbAddChildClick(TObject*) {
  TTreeNode* Selected = DBTreeView->Selected();
  if (!Selected) return;
  TTreeNode* Node = DBTreeView->Items()->AddChild(Selected, "Child of " + Selected->Text());
  if (Node) Node->SetSelected(true);
}

void TMainForm::bbRenameNodeClick(TObject*) {
  if (TTreeNode* Selected = DBTreeView->Selected()) Selected->EditText();
}

void TMainForm::bbDeleteNodeClick(TObject*) {
  auto* Selected = dynamic_cast<TzvDBTreeNode*>(DBTreeView->Selected());
  if (!Selected) return;
  const Variant Key = Selected->KeyFieldValue();
  if (MessageDlg("Delete Selected Item ?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes) return;
  // The node may have gone while the question was open (a reload, another user of the table): the
  // answer is for its record, so the node is looked up again.
  if (TzvDBTreeNode* Node = DBTreeView->DBTreeNodes()->FindNodeByKey(Key)) Node->Delete();
}

void TMainForm::bbFullExpandClick(TObject*) {
  TUpdateScope Batch(DBTreeView->Items());
  DBTreeView->FullExpand();
}

void TMainForm::bbFullCollapsClick(TObject*) {
  TUpdateScope Batch(DBTreeView->Items());
  DBTreeView->FullCollapse();
}

void TMainForm::bbExitClick(TObject*) { Close(); }

bool TMainForm::CloseQuery() { return TForm::CloseQuery() && PostOpenEdits(); }

void TMainForm::EndLabelEdit() {
  // A label still being edited is typed text too: it reaches its record first.
  if (DBTreeView && DBTreeView->IsEditing())
    if (TTreeNode* Node = DBTreeView->Selected()) Node->EndEdit(false);
}

namespace {

bool HasOpenEdit(TDataSet* D) { return D->State() == dsEdit || D->State() == dsInsert; }

}  // namespace

std::vector<TDataSet*> TMainForm::OpenEdits() {
  // Closing a table discards an open edit: a label edit with display fields, or a choice in a lookup
  // editor of another window, leaves one behind.
  std::vector<TDataSet*> Open;
  for (int I = 0; I < ComponentCount(); ++I)
    if (auto* D = dynamic_cast<TDataSet*>(Components(I)); D && HasOpenEdit(D)) Open.push_back(D);
  return Open;
}

bool TMainForm::PostOpenEdits() {
  // Posted while the user can still be told.
  try {
    EndLabelEdit();
    // A post may take another dataset's edit with it.
    for (TDataSet* D : OpenEdits())
      if (HasOpenEdit(D)) D->Post();
  } catch (...) {
    Application->HandleException(this);
    return false;
  }
  return true;
}

void TMainForm::WndProc(TMessage& Message) {
  // The desktop ending the session asks first: the answer is the close query's, edits posted.
  if (Message.Msg == WM_QUERYENDSESSION) {
    Message.Result = CloseQuery() ? TRUE : FALSE;
    return;
  }
  // The display went away: nobody can be asked or told, but what was typed still reaches the table.
  if (Message.Msg == WM_ENDSESSION && Message.WParam && (Message.LParam & ENDSESSION_CRITICAL)) {
    try {
      EndLabelEdit();
    } catch (const std::exception& E) {
      std::fprintf(stderr, "tallowin: %s\n", E.what());
    }
    for (TDataSet* D : OpenEdits()) try {
        if (HasOpenEdit(D)) D->Post();
      } catch (const std::exception& E) {
        std::fprintf(stderr, "tallowin: %s: %s\n", D->Name().c_str(), E.what());
      }
    return;
  }
  TForm::WndProc(Message);
}

void TMainForm::btnCustomDrowClick(TObject*) { DBTreeView->Invalidate(); }

void TMainForm::btnUpClick(TObject*) {
  TTreeNode* Selected = DBTreeView->Selected();
  if (!Selected || !Selected->Parent()) return;
  if (TTreeNode* GrandParent = Selected->Parent()->Parent())
    Selected->MoveTo(GrandParent, naAddChild);
  else
    Selected->MoveTo(nullptr, naAddChild);
}

void TMainForm::btnDownClick(TObject*) {
  TTreeNode* Selected = DBTreeView->Selected();
  if (!Selected) return;
  TTreeNode* NewParent = Selected->GetNextSibling();
  if (!NewParent) NewParent = Selected->GetPrevSibling();
  if (NewParent) Selected->MoveTo(NewParent, naAddChild);
}

void TMainForm::btnDisplayFieldClick(TObject*) {
  DBTreeView->SetDisplayField(btnDisplayField->Down() ? "pr_name;pr_id" : "");
}

void TMainForm::btnAutoDragClick(TObject*) { DBTreeView->SetDragMode(btnAutoDrag->Down() ? dmAutomatic : dmManual); }

void TMainForm::ShowWhenDown(TzvBarButton* Button, TForm* Form) {
  if (!Form) return;
  if (Button->Down())
    Form->Show();
  else
    Form->Close();
}

void TMainForm::btnGridClick(TObject*) { ShowWhenDown(btnGrid, GridForm); }

void TMainForm::btnMoreClick(TObject*) { ShowWhenDown(btnMore, MoreForm); }

void TMainForm::btnFindClick(TObject*) { ShowWhenDown(btnFind, FindForm); }

namespace {

// Asks the desktop to open Address; a failure reaches the user with the command and its reason.
void OpenWebPage(HWND Parent, const char* Address) {
  HINSTANCE Result = ShellExecute(Parent, "OPEN", Address, nullptr, nullptr, SW_SHOWMAXIMIZED);
  if (reinterpret_cast<INT_PTR>(Result) > 32) return;
  MessageDlg("The web page " + std::string(Address) + " cannot be opened.\n" + ShellExecuteError(), mtError,
             TMsgDlgButtons{mbOK}, 0);
}

}  // namespace

void TMainForm::bntZVWebClick(TObject*) { OpenWebPage(Handle(), MakerWebAddress); }

void TMainForm::bntZVWeb2Click(TObject*) { OpenWebPage(Handle(), MakerSecondWebAddress); }

void TMainForm::cbImageChange(TObject*) {
  // Only a choice for a node the user selected is written, and never into an empty table.
  if (!FImageComboGuard || !DBTreeView->Selected() || T1->IsEmpty()) return;
  T1->Edit();
  T1->FieldByName("Image")->SetAsInteger(cbImage->ItemIndex());
  T1->Post();
}

void TMainForm::DBTreeViewDragDropTreeNode(TTreeNode* Destination, TTreeNode* Source, bool& Accept) {
  if (Destination && btnNextLevel->Down()) Accept = Destination->Level() < Source->Level();
  if (Accept && btnDragRoot->Down()) Accept = Source->Parent() != nullptr;
}

void TMainForm::DBTreeViewCustomDraw(TObject*, TTreeNode* TreeNode, TFont*, TColor& AColor, TColor&) {
  if (!btnCustomDrow->Down()) return;
  static constexpr TColor LevelColours[3] = {TColor(0xFF0000), TColor(0x0000FF), TColor(0x000080)};
  AColor = LevelColours[TreeNode->Level() % 3];
}

void TMainForm::T1Pr_parentChange(TField*) {
  TzvDBTreeNode* Node = DBTreeView->DBTreeNodes()->FindNodeByKey(T1->FieldByName("Pr_id")->Value());
  TzvDBTreeNode* Parent = DBTreeView->DBTreeNodes()->FindNodeByKey(T1->FieldByName("Pr_parent")->Value());
  if (Node && Parent && (Parent == Node || Parent->HasAsParent(Node))) ShowMessage("It is Loop");
}

void TMainForm::DBTreeViewSetDisplayItemText(TObject*, std::string& DisplayText) {
  TField* Key = T1->FindField("pr_id");
  if (Key && !Key->IsNull() && Key->AsInteger() == 1) DisplayText = "It is the first item. " + DisplayText;
}
