#pragma once
// The small dialog that asks for the name of a toolbar or a category.

#include <string>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// Read from its own form definition: a stay-on-top dialog centred on the screen.
class TzvBarNameEd : public TForm {
  ZV_CLASS(TzvBarNameEd, TForm)
  using TForm::TForm;
  static void Publish(TPropertyList& L);

  // OK is enabled only while the name is not empty.
  void ENameChange(TObject* Sender);
};

// Asks for a name: Kind 0 a new toolbar, 1 a renamed one; for categories 0 added, 1 inserted, 2 renamed.
// True when the user confirmed; Name then holds the new name.
bool ExecuteNameDialog(std::string& Name, bool IsCategory, int Kind);
// Puts the dialog's texts into the string table (once).
void RegisterNameDialogStrings();
