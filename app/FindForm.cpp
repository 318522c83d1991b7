#include "app/FindForm.h"

#include <string>

#include "app/MainForm.h"

TFindForm* FindForm = nullptr;

void TFindForm::Publish(TPropertyList& L) {
  L.Method("FormClose", &TFindForm::FormClose);
  L.Method("SerachEditChange", &TFindForm::SerachEditChange);
  L.Method("Button1Click", &TFindForm::Button1Click);
}

void TFindForm::Loaded() {
  TForm::Loaded();
  SerachEdit = dynamic_cast<TEdit*>(FindComponent("SerachEdit"));
  Button1 = dynamic_cast<TButton*>(FindComponent("Button1"));
  if (!SerachEdit || !Button1) throw EComponentError("The window \"Find\" lacks its edit or its button");
}

void TFindForm::SerachEditChange(TObject*) {
  // Every name begins with the empty text: searching for it would jump to the first record.
  const std::string Text = SerachEdit->Text();
  if (Text.empty()) return;
  MainForm->T1->Locate("Pr_Name", Variant(Text), TLocateOptions{loCaseInsensitive, loPartialKey});
}

void TFindForm::Button1Click(TObject*) { Close(); }

void TFindForm::FormClose(TObject*, TCloseAction&) {
  if (MainForm && MainForm->btnFind) MainForm->btnFind->SetDown(false);
}
