#pragma once
// The form designer's dialog that adds a new item to a bar manager.

#include <string>

#include "bars/zvBar.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// Offers the item classes shown in the add dialog and the manager's categories, proposes a name from the
// class and makes the item with that name, category and caption.
class TzvBarItemAddEditor : public TForm {
  ZV_CLASS(TzvBarItemAddEditor, TForm)
  TzvBarItemAddEditor(TzvBarManager* AManager, int ACategory);
  void AfterConstruction() override;

  TComboBox* ClassBox() const noexcept { return FClassBox; }
  TComboBox* CategoryBox() const noexcept { return FCategoryBox; }
  TEdit* NameEdit() const noexcept { return FNameEdit; }
  TEdit* CaptionEdit() const noexcept { return FCaptionEdit; }
  TButton* OKButton() const noexcept { return FOK; }
  // The item made when the dialog was confirmed.
  TzvBarItem* CreateItem();

 private:
  void ClassChanged();
  TzvBarManager* FBarManager;
  int FCategory;
  TComboBox* FClassBox = nullptr;
  TComboBox* FCategoryBox = nullptr;
  TEdit* FNameEdit = nullptr;
  TEdit* FCaptionEdit = nullptr;
  TButton* FOK = nullptr;
};

// The class name without its leading "T" followed by the first number that gives a name no item of the
// manager has (compared ignoring case).
std::string ProposeItemName(TzvBarManager* AManager, TClass AItemClass);

// Runs the dialog; the new item, or nullptr when cancelled.
TzvBarItem* ExecuteItemAddEditor(TzvBarManager* AManager, int ACategory);
