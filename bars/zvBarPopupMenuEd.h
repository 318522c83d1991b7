#pragma once
// The form designer's submenu editor: a sub item's links as a live menu window under a caption bar.

#include "bars/zvBar.h"
#include "platform/vcl/Forms.h"

class TzvBarSubMenuEditor : public TForm {
  ZV_CLASS(TzvBarSubMenuEditor, TForm)
  explicit TzvBarSubMenuEditor(TCustomzvBarSubItem* ASubItem);
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TCustomzvBarSubItem* SubItem() const noexcept { return FSubItem; }
  // The menu window showing the links, nullptr when closed.
  TzvBarSubMenuControl* Menu() const;
  // Places the menu window right under the caption bar.
  void PlaceMenu();

 protected:
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TCustomzvBarSubItem* FSubItem;
};

// The open editor, nullptr when none.
extern TzvBarSubMenuEditor* SubMenuEditor;
// Opens the editor for ASubItem (customizing is turned on and the commands page shown); one at a time.
void ShowSubMenuEditor(TCustomzvBarSubItem* ASubItem);
void HideSubMenuEditor();
