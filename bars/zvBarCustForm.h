#pragma once
// The customizing window of customizing mode and the unit routines that open and close it.

#include "bars/zvBar.h"
#include "platform/vcl/Forms.h"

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
  TzvBarItem* RowItem(int Index);

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  void Dispatch(TMessage& Message) override;
};

// The modeless window of customizing mode, read from its own form definition: toolbars, commands and
// options pages (and the all-commands page in design mode).
class TzvBarCustomizingForm : public TForm {
  ZV_CLASS(TzvBarCustomizingForm, TForm)
  explicit TzvBarCustomizingForm(TzvBarManager* AManager);
  static void Publish(TPropertyList& L);
  void AfterConstruction() override;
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
  TzvBarManager* FBarManager = nullptr;
  TCheckListBox* FBarsList = nullptr;
  TCommandsListBox* FCommandsList = nullptr;
  bool FRefreshing = false;
  bool FLoadingOptions = false;
};

// The one customizing window, nil while none is open.
extern TzvBarCustomizingForm* CustomizingForm;

// Opens the window for AManager (nothing when one exists), disabling the owner forms of all managers.
void ShowCustomizingForm(TzvBarManager* AManager);
// Enables the disabled forms again and destroys the window.
void HideCustomizingForm(TzvBarManager* AManager);
// The customizing window's handle, 0 while none is open.
HWND CustomizingFormHandle();
