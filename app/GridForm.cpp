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

void TGridForm::Loaded() {
  TForm::Loaded();
  zvDBGrid1 = GridPart<TzvDBGrid>(this, "zvDBGrid1");
  colImage = GridPart<TzvDBGridImageColumn>(this, "colImage");
  FGridDataSource = zvDBGrid1->DataSource();
  if (FGridDataSource) FGridDataSource->FreeNotification(this);
  if (!Visible()) zvDBGrid1->SetDataSource(nullptr);
}

void TGridForm::DoShow() {
  // The one reload of a grid that was out of date, before the window's first paint.
  if (zvDBGrid1 && zvDBGrid1->DataSource() != FGridDataSource) zvDBGrid1->SetDataSource(FGridDataSource);
  TForm::DoShow();
}

void TGridForm::DoHide() {
  TForm::DoHide();
  if (zvDBGrid1 && !ComponentState().Contains(csDestroying)) zvDBGrid1->SetDataSource(nullptr);
}

void TGridForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FGridDataSource) FGridDataSource = nullptr;
}

void TGridForm::FormClose(TObject*, TCloseAction&) {
  if (MainForm && MainForm->btnGrid) MainForm->btnGrid->SetDown(false);
}
