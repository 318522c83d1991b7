#pragma once
// The customizing window of customizing mode and the unit routines that open and close it.

#include "bars/zvBar.h"
#include "platform/vcl/Forms.h"

#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

// The toolbar list: one row per bar with a check square that shows and hides the bar.
class TCheckListBox : public TListBox {
  ZV_CLASS(TCheckListBox, TListBox)
  explicit TCheckListBox(TComponent* AOwner);
  TzvBarManager* BarManager = nullptr;
  // The width of the check square, equal to the row height.
  int CheckWidth() const noexcept { return FCheckWidth; }
  void SetRowHeight(int Value);
  TzvBar* RowBar(int Index);
  // Shows or hides the row's bar when it can be closed; beeps when not.
  void ToggleRow(int Index);

 protected:
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void KeyPress(char32_t& Key) override;

 private:
  int FCheckWidth = 0;
  bool FPressInSquare = false;
};

// The command list: rows of 22 pixels drawn as previews; a command pressed and dragged goes onto the bars.
class TCommandsListBox : public TListBox {
  ZV_CLASS(TCommandsListBox, TListBox)
  explicit TCommandsListBox(TComponent* AOwner);
  TzvBarManager* BarManager = nullptr;
  // The commands popup menu a right press opens in design mode.
  TPopupMenu* DesignMenu = nullptr;
  TzvBarItem* RowItem(int Index);

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  void Dispatch(TMessage& Message) override;
};

// A flat button that opens its popup menu below it, shown pressed while the menu is open (design mode).
class TCheckableButton : public TGraphicControl {
  ZV_CLASS(TCheckableButton, TGraphicControl)
  explicit TCheckableButton(TComponent* AOwner);
  TPopupMenu* PopupMenu = nullptr;
  bool Checked() const noexcept { return FChecked; }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  bool FChecked = false;
};

// The modeless window of customizing mode, read from its own form definition: toolbars, commands and
// options pages (and the all-commands page in design mode).
class TzvBarCustomizingForm : public TForm {
  ZV_CLASS(TzvBarCustomizingForm, TForm)
  explicit TzvBarCustomizingForm(TzvBarManager* AManager);
  static void Publish(TPropertyList& L);
  void AfterConstruction() override;
  // Activated with no customizing popup open, the window brings its page up to date.
  void Activate() override;
  void BeforeDestruction() override;

  TzvBarManager* BarManager() const noexcept { return FBarManager; }
  TCheckListBox* BarsList() const noexcept { return FBarsList; }
  void UpdateToolbarButtons();
  // The bar's row follows its caption and visibility.
  void RefreshToolbarRow(TzvBar* ABar);
  void RefreshHelpButton();
  void RefreshOptions();
  // Rebuilds the command list keeping the selected row (the last when it is gone).
  void RefreshCommands();
  TCommandsListBox* CommandsList() const noexcept { return FCommandsList; }

  // Handlers the form definition binds.
  void FormClose(TObject* Sender, TCloseAction& Action);
  void BCloseClick(TObject* Sender);
  void BHelpClick(TObject* Sender);
  void PageControlChange(TObject* Sender);
  void BBarNewClick(TObject* Sender);
  void BBarRenameClick(TObject* Sender);
  void BBarDeleteClick(TObject* Sender);
  void BBarResetClick(TObject* Sender);
  void LCategoriesClick(TObject* Sender);
  void LCommandsClick(TObject* Sender);
  void CBMenusShowRecentItemsFirstClick(TObject* Sender);
  void CBShowFullMenusAfterDelayClick(TObject* Sender);
  void BResetUsageDataClick(TObject* Sender);
  void CBLargeIconsClick(TObject* Sender);
  void CBHint1Click(TObject* Sender);
  void CBHint1ExClick(TObject* Sender);
  void CBHint2Click(TObject* Sender);
  void ComboBoxMenuAnimationsClick(TObject* Sender);

  // Design mode only.
  void LCategoriesKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void LCategoriesMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void LCategoriesDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  void LCategoriesEndDrag(TObject* Sender, TObject* Target, int X, int Y);
  void CategoriesPopupMenuPopup(TObject* Sender);
  void CategoriesAddClick(TObject* Sender);
  void CategoriesInsertClick(TObject* Sender);
  void CategoriesRenameClick(TObject* Sender);
  void CategoriesVisibleClick(TObject* Sender);
  void CategoriesDeleteClick(TObject* Sender);
  void CommandsPopupMenuPopup(TObject* Sender);
  void CommandsAddClick(TObject* Sender);
  void CommandsDeleteClick(TObject* Sender);
  void CommandsClearClick(TObject* Sender);
  void CommandsMoveUpClick(TObject* Sender);
  void CommandsMoveDownClick(TObject* Sender);
  void CommandsSubMenuEditorClick(TObject* Sender);
  void LAllCommandsClick(TObject* Sender);
  void LAllCommandsDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
  void CBShowCommandsWithShortCutClick(TObject* Sender);
  // Fills the all-commands page: every item, or those with a shortcut property.
  void RefreshAllCommands();
  TCheckableButton* CategoriesButton() const noexcept { return FCategoriesButton; }
  TCheckableButton* CommandsButton() const noexcept { return FCommandsButton; }

  // A component of the form definition by name; the definition lacking it is an error.
  template <class T>
  T* Part(const char* Name) {
    auto* C = dynamic_cast<T*>(FindComponent(Name));
    if (!C) throw EComponentError(std::string("The customizing window lacks ") + Name);
    return C;
  }

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  TzvBar* SelectedBar() const;
  void SetUpDesignMode();
  // The category of the selected row (a manager index), -1 for none.
  int SelectedCategory();
  TzvBarItem* SelectedCommand() const;
  void FillCategories(int Selected);
  void SelectCommand(TzvBarItem* Item);
  void MoveCommand(int Step);
  void Modified();
  TzvBarManager* FBarManager = nullptr;
  TCheckListBox* FBarsList = nullptr;
  TCommandsListBox* FCommandsList = nullptr;
  bool FRefreshing = false;
  bool FLoadingOptions = false;
  int FDraggedCategory = -1;
  bool FDeletingCommands = false;
  int FColumnWidths[3] = {0, 0, 0};
  TCheckableButton* FCategoriesButton = nullptr;
  TCheckableButton* FCommandsButton = nullptr;
};

// The one customizing window, nil while none is open.
extern TzvBarCustomizingForm* CustomizingForm;

// Opens the window for AManager (nothing when one exists), disabling the owner forms of all managers.
void ShowCustomizingForm(TzvBarManager* AManager);
// Enables the disabled forms again and destroys the window.
void HideCustomizingForm(TzvBarManager* AManager);
// The customizing window's handle, 0 while none is open.
HWND CustomizingFormHandle();
