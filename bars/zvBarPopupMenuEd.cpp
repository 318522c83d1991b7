// The submenu editor of the form designer.

#include "bars/zvBarPopupMenuEd.h"

#include "bars/zvBarCustForm.h"
#include "platform/base/StringTable.h"
#include "platform/vcl/ComCtrlsPages.h"

// Holds the single open editor. HideSubMenuEditor and BeforeDestruction clear it.
TzvBarSubMenuEditor* SubMenuEditor = nullptr;

namespace {
constexpr int SSubMenuEditorCaption = 39214;
const TResourceStringEntry EditorStrings[] = {{SSubMenuEditorCaption, "VarnekBars SubMenu Editor"}};
}  // namespace

TzvBarSubMenuEditor::TzvBarSubMenuEditor(TCustomzvBarSubItem* ASubItem) : TForm(nullptr, 0), FSubItem(ASubItem) {}

// The texts are registered on the first construction only. A client height of 0 leaves just the
// caption bar for the menu to hang under. FreeNotification makes Notification hear when the sub
// item is removed.
void TzvBarSubMenuEditor::AfterConstruction() {
  inherited::AfterConstruction();
  static bool Registered = false;
  if (!Registered) RegisterResourceStrings(EditorStrings);
  Registered = true;
  SetCaption(LoadStr(SSubMenuEditorCaption));
  SetBorderStyle(bsToolWindow);
  SetFormStyle(fsStayOnTop);
  SetClientHeight(0);
  SetClientWidth(160);
  FSubItem->FreeNotification(this);
}

void TzvBarSubMenuEditor::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // The edited sub item going takes its editor along.
  if (Operation == opRemove && AComponent == FSubItem) {
    FSubItem = nullptr;
    // Release frees the form later, not inside this notification call.
    Release();
  }
}

// Clears the global and the free notification, and closes the menu window, before the form itself
// goes.
void TzvBarSubMenuEditor::BeforeDestruction() {
  if (SubMenuEditor == this) SubMenuEditor = nullptr;
  if (FSubItem) FSubItem->RemoveFreeNotification(this);
  if (TzvBarSubMenuControl* M = Menu()) M->CloseMenu();
  inherited::BeforeDestruction();
}

// The bar control currently built for the sub item's links, only if it is a submenu control.
TzvBarSubMenuControl* TzvBarSubMenuEditor::Menu() const {
  if (!FSubItem) return nullptr;
  return dynamic_cast<TzvBarSubMenuControl*>(FSubItem->ItemLinks()->BarControl());
}

void TzvBarSubMenuEditor::PlaceMenu() {
  if (!FSubItem) return;
  TzvBarSubMenuControl* M = Menu();
  // With no menu open, one is created, placed and shown; otherwise the existing one is only moved.
  if (!M) {
    M = static_cast<TzvBarSubMenuControl*>(FSubItem->ItemLinks()->CreateBarControl());
    // Placed at the editor's bottom edge; an editor with Top 100 and Height 24 gives a menu top of
    // 124.
    M->SetBounds(Left(), Top() + Height(), M->Width(), M->Height());
    M->Show();
    return;
  }
  M->SetBounds(Left(), Top() + Height(), M->Width(), M->Height());
}

void TzvBarSubMenuEditor::WndProc(TMessage& Message) {
  inherited::WndProc(Message);
  // The menu hangs under the caption bar wherever the user moves it.
  if (Message.Msg == WM_MOVE && Showing()) PlaceMenu();
}

void ShowSubMenuEditor(TCustomzvBarSubItem* ASubItem) {
  // Closing any previous editor first keeps at most one open. A sub item without a manager opens
  // nothing.
  HideSubMenuEditor();
  TzvBarManager* M = ASubItem->BarManager();
  if (!M) return;
  M->SetCustomizing(true);
  if (CustomizingForm)
    CustomizingForm->Part<TPageControl>("PageControl")->SetActivePage(CustomizingForm->Part<TTabSheet>("TabSheet2"));
  SubMenuEditor = New<TzvBarSubMenuEditor>(ASubItem);
  SubMenuEditor->Show();
  SubMenuEditor->PlaceMenu();
}

// The global is cleared before Free, so nothing reached during destruction finds the dying editor
// through it.
void HideSubMenuEditor() {
  if (TzvBarSubMenuEditor* E = SubMenuEditor) {
    SubMenuEditor = nullptr;
    E->Free();
  }
}
