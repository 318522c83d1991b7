#pragma once
// The grid window: the main window's table in a data-aware grid.

#include "grid/zvDBGrid.h"
#include "grid/zvGrClms.h"
#include "platform/vcl/Forms.h"

class TGridForm : public TForm {
  ZV_CLASS(TGridForm, TForm)
  explicit TGridForm(TComponent* AOwner) : TForm(AOwner) {}
  static void Publish(TPropertyList& L);

  // The components of the form, found by name once it is read.
  TzvDBGrid* zvDBGrid1 = nullptr;
  TzvDBGridImageColumn* colImage = nullptr;

  // Handlers.
  // Releases the main window's grid button: the window shows again when it is pressed.
  void FormClose(TObject* Sender, TCloseAction& Action);

 protected:
  void Loaded() override;
  void DoShow() override;
  void DoHide() override;
};

extern TGridForm* GridForm;
