// The name dialog of the customizing window.

#include "bars/zvBarNameEd.h"

#include "bars/zvBarCustForm.h"
#include "platform/base/StringTable.h"

namespace {
// Identifiers of the dialog's texts in the string table; LoadStr finds them only after
// RegisterNameDialogStrings has run.
enum : int {
  SOK = 39210, SCancel = 39211, SAddCategory = 39314, SInsertCategory = 39315, SRenameCategory = 39316,
  SNewToolbar = 39317, SRenameToolbar = 39318, SCategoryName = 39324, SToolbarName = 39325
};
const TResourceStringEntry NameEdStrings[] = {
    {SOK, "OK"},
    {SCancel, "Cancel"},
    {SAddCategory, "Add Category"},
    {SInsertCategory, "Insert Category"},
    {SRenameCategory, "Rename Category"},
    {SNewToolbar, "New Toolbar"},
    {SRenameToolbar, "Rename Toolbar"},
    {SCategoryName, "&Category name:"},
    {SToolbarName, "&Toolbar name:"},
};
}  // namespace

void RegisterNameDialogStrings() {
  // The static flag makes the table register at most once per process, although ExecuteNameDialog
  // calls this before every dialog.
  static bool Registered = false;
  if (!Registered) RegisterResourceStrings(NameEdStrings);
  Registered = true;
}

void TzvBarNameEd::Publish(TPropertyList& L) { L.Method("ENameChange", &TzvBarNameEd::ENameChange); }

// Looks up the edit and the OK button by their form names on every change.
void TzvBarNameEd::ENameChange(TObject*) {
  auto* Edit = static_cast<TEdit*>(FindComponent("EName"));
  static_cast<TButton*>(FindComponent("BOK"))->SetEnabled(!Edit->Text().empty());
}

bool ExecuteNameDialog(std::string& Name, bool IsCategory, int Kind) {
  RegisterNameDialogStrings();
  // TOwned frees the dialog when the function returns, on either return path.
  TOwned<TzvBarNameEd> Dialog(New<TzvBarNameEd>(nullptr));
  TzvBarNameEd* D = Dialog.get();
  if (CustomizingForm) D->Font()->Assign(CustomizingForm->Font());
  auto* Label = static_cast<TLabel*>(D->FindComponent("LName"));
  auto* Edit = static_cast<TEdit*>(D->FindComponent("EName"));
  if (IsCategory) {
    // For categories, Kind 0 gives "Add Category", 1 "Insert Category" and any other value "Rename
    // Category". For toolbars, 0 gives "New Toolbar" and any other value "Rename Toolbar".
    D->SetCaption(LoadStr(Kind == 0 ? SAddCategory : Kind == 1 ? SInsertCategory : SRenameCategory));
    Label->SetCaption(LoadStr(SCategoryName));
  } else {
    D->SetCaption(LoadStr(Kind == 0 ? SNewToolbar : SRenameToolbar));
    Label->SetCaption(LoadStr(SToolbarName));
  }
  static_cast<TButton*>(D->FindComponent("BOK"))->SetCaption(LoadStr(SOK));
  static_cast<TButton*>(D->FindComponent("BCancel"))->SetCaption(LoadStr(SCancel));
  Edit->SetText(Name);
  // Runs the handler once so OK matches the starting name; an empty Name opens with OK disabled.
  D->ENameChange(Edit);
  // On any result other than mrOk, Name is left unchanged.
  if (D->ShowModal() != mrOk) return false;
  Name = Edit->Text();
  return true;
}
