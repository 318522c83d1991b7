#pragma once
// The "Find" window: moves the main window's table to the first record whose name begins with the typed
// text, in any case.

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

class TFindForm : public TForm {
  ZV_CLASS(TFindForm, TForm)
  explicit TFindForm(TComponent* AOwner) : TForm(AOwner) {}
  static void Publish(TPropertyList& L);

  // The components of the form, found by name once it is read.
  TEdit* SerachEdit = nullptr;
  TButton* Button1 = nullptr;

  // Handlers.
  // Releases the main window's "Find" button: the window shows again when it is pressed.
  void FormClose(TObject* Sender, TCloseAction& Action);
  void SerachEditChange(TObject* Sender);
  void Button1Click(TObject* Sender);

 protected:
  void Loaded() override;
};

extern TFindForm* FindForm;
