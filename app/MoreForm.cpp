#include "app/MoreForm.h"

#include <string>

#include "app/MainForm.h"

TMoreForm* MoreForm = nullptr;

void TMoreForm::Publish(TPropertyList& L) {
  L.Method("FormClose", &TMoreForm::FormClose);
  L.Method("zvTreeViewEdit1GetSelectedIndex", &TMoreForm::zvTreeViewEdit1GetSelectedIndex);
  L.Method("zvDBTreeViewEdit1GetSelectedIndex", &TMoreForm::zvDBTreeViewEdit1GetSelectedIndex);
  L.Method("zvLookupTreeViewGetSelectedIndex", &TMoreForm::zvLookupTreeViewGetSelectedIndex);
  L.Method("zvDBLookupTreeViewGetSelectedIndex", &TMoreForm::zvDBLookupTreeViewGetSelectedIndex);
  L.Method("zvDBTreeViewEdit1CloseUp", &TMoreForm::zvDBTreeViewEdit1CloseUp);
}

namespace {

template <class T>
T* FindPart(TComponent* Form, const char* Name) {
  auto* Found = dynamic_cast<T*>(Form->FindComponent(Name));
  if (!Found) throw EComponentError(std::string("The window \"Additional Components...\" has no ") + Name);
  return Found;
}

}  // namespace

void TMoreForm::Loaded() {
  TForm::Loaded();
  zvTreeViewEdit1 = FindPart<TzvTreeViewEdit>(this, "zvTreeViewEdit1");
  zvDBTreeViewEdit1 = FindPart<TzvDBTreeViewEdit>(this, "zvDBTreeViewEdit1");
  zvLookupTreeView = FindPart<TzvLookupTreeView>(this, "zvLookupTreeView");
  zvDBLookupTreeView = FindPart<TzvDBLookupTreeView>(this, "zvDBLookupTreeView");
}

void TMoreForm::zvTreeViewEdit1GetSelectedIndex(TObject*, TTreeNode* Node) {
  Node->SetSelectedIndex(Node->ImageIndex());
}

void TMoreForm::zvDBTreeViewEdit1GetSelectedIndex(TObject*, TTreeNode* Node) {
  Node->SetSelectedIndex(Node->ImageIndex());
}

void TMoreForm::zvLookupTreeViewGetSelectedIndex(TObject*, TTreeNode* Node) {
  Node->SetSelectedIndex(Node->ImageIndex());
}

void TMoreForm::zvDBLookupTreeViewGetSelectedIndex(TObject*, TTreeNode* Node) {
  Node->SetSelectedIndex(Node->ImageIndex());
}

void TMoreForm::zvDBTreeViewEdit1CloseUp(TObject*, bool Accept) {
  TTreeNode* Node = zvDBTreeViewEdit1->GetSelected();
  if (!Accept || !Node) return;
  TTable* T1 = MainForm->T1;
  T1->Edit();
  T1->FieldByName("Image")->SetAsInteger(Node->ImageIndex());
  T1->Post();
}

void TMoreForm::FormClose(TObject*, TCloseAction&) {
  if (MainForm && MainForm->btnMore) MainForm->btnMore->SetDown(false);
}
