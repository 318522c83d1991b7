#pragma once
// The "Additional Components..." window: the four drop-down tree editors over the main window's data.

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "trees/zvdbtrel.h"

class TMoreForm : public TForm {
  ZV_CLASS(TMoreForm, TForm)
  explicit TMoreForm(TComponent* AOwner) : TForm(AOwner) {}
  static void Publish(TPropertyList& L);

  // The components of the form, found by name once it is read.
  TzvTreeViewEdit* zvTreeViewEdit1 = nullptr;
  TzvDBTreeViewEdit* zvDBTreeViewEdit1 = nullptr;
  TzvLookupTreeView* zvLookupTreeView = nullptr;
  TzvDBLookupTreeView* zvDBLookupTreeView = nullptr;

  // Handlers.
  // Releases the main window's "Additional Components..." button: the window shows again when it is pressed.
  void FormClose(TObject* Sender, TCloseAction& Action);
  void zvTreeViewEdit1GetSelectedIndex(TObject* Sender, TTreeNode* Node);
  void zvDBTreeViewEdit1GetSelectedIndex(TObject* Sender, TTreeNode* Node);
  void zvLookupTreeViewGetSelectedIndex(TObject* Sender, TTreeNode* Node);
  void zvDBLookupTreeViewGetSelectedIndex(TObject* Sender, TTreeNode* Node);
  // Writes the chosen node's image into the current record (the editor writes its text).
  void zvDBTreeViewEdit1CloseUp(TObject* Sender, bool Accept);

 protected:
  void Loaded() override;
};

extern TMoreForm* MoreForm;
