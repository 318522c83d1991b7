#include "app/GridForm.h"

#include <string>

#include "app/MainForm.h"

TGridForm* GridForm = nullptr;

void TGridForm::Publish(TPropertyList& L) { L.Method("FormClose", &TGridForm::FormClose); }

namespace {

template <class T>
T* GridPart(TComponent* Form, const char* Name) {
  auto* Found = dynamic_cast<T*>(Form->FindComponent(Name));
  if (!Found) throw EComponentError(std::string("The grid window has no ") + Name);
  return Found;
}

}  // namespace

// While the window is hidden its grid keeps its rows but does not follow the table: a move of the table
// costs a hidden grid nothing, and the grid catches up once when the window shows again.
void TGridForm::Loaded() {
  TForm::Loaded();
  zvDBGrid1 = GridPart<TzvDBGrid>(this, "zvDBGrid1");
  colImage = GridPart<TzvDBGridImageColumn>(this, "colImage");
  // Before the grid's own Loaded, which would load every record.
  if (!Visible()) zvDBGrid1->DataLink()->Hold();
}

void TGridForm::DoShow() {
  // The one reload of a grid that missed a change, before the window's first paint.
  if (zvDBGrid1) zvDBGrid1->DataLink()->Release();
  TForm::DoShow();
}

void TGridForm::DoHide() {
  TForm::DoHide();
  if (zvDBGrid1) zvDBGrid1->DataLink()->Hold();
}

void TGridForm::FormClose(TObject*, TCloseAction&) {
  if (MainForm && MainForm->btnGrid) MainForm->btnGrid->SetDown(false);
}
