// The add-item dialog of the form designer.

#include "bars/zvBarItemEd.h"

#include "platform/base/SysUtils.h"
#include "platform/vcl/Dialogs.h"

namespace {
const char* const SCaption = "Add New VarnekBars Item";
const char* const SDefaultItemCaption = "New Item";

// Creates a control owned by the form and parented to it at the given left, top and width. The
// control keeps its own default height.
template <class T>
T* Place(TForm* Form, int Left, int Top, int Width) {
  T* C = New<T>(Form);
  C->SetParent(Form);
  C->SetBounds(Left, Top, Width, C->Height());
  return C;
}

// Labels sit 4 pixels lower than the control on the same row, at left 8 and width 64.
TLabel* Label(TForm* Form, int Top, const char* Text) {
  TLabel* L = Place<TLabel>(Form, 8, Top + 4, 64);
  L->SetCaption(Text);
  return L;
}
}  // namespace

// Drops a leading T or t from the class name and appends the lowest number from 1 that no item of
// the manager uses, compared case-insensitively. For example, TzvBarButton with zvBarButton1 taken
// gives zvBarButton2. The loop ends because the manager has finitely many items.
std::string ProposeItemName(TzvBarManager* AManager, TClass AItemClass) {
  std::string Base(AItemClass->ClassName());
  if (!Base.empty() && (Base[0] == 'T' || Base[0] == 't')) Base.erase(0, 1);
  auto Taken = [AManager](const std::string& Name) {
    for (int I = 0; I < AManager->ItemCount(); ++I)
      if (SameText(AManager->GetItem(I)->Name(), Name)) return true;
    return false;
  };
  for (int N = 1;; ++N)
    if (std::string Name = Base + std::to_string(N); !Taken(Name)) return Name;
}

TzvBarItemAddEditor::TzvBarItemAddEditor(TzvBarManager* AManager, int ACategory)
    : TForm(nullptr, 0), FBarManager(AManager), FCategory(ACategory) {}

void TzvBarItemAddEditor::AfterConstruction() {
  inherited::AfterConstruction();
  SetCaption(SCaption);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(300);
  SetClientHeight(150);
  Label(this, 8, "&Class:");
  FClassBox = Place<TComboBox>(this, 80, 8, 212);
  FClassBox->SetStyle(csDropDownList);
  for (int I = 0; I < GetAddableItemClassCount(); ++I) {
    TClass C = GetAddableItemClass(I);
    // The class pointer is stored in the item's object slot. ClassChanged and CreateItem cast it
    // back.
    FClassBox->Items()->AddObject(std::string(C->ClassName()), reinterpret_cast<TObject*>(const_cast<TClassInfo*>(C)));
  }
  // Picking a class replaces whatever name was typed with a fresh proposal.
  FClassBox->OnChange = [this](TObject*) { ClassChanged(); };
  Label(this, 36, "C&ategory:");
  FCategoryBox = Place<TComboBox>(this, 80, 36, 212);
  FCategoryBox->SetStyle(csDropDownList);
  for (int I = 0; I < FBarManager->Categories()->Count(); ++I)
    FCategoryBox->Items()->Add(FBarManager->Categories()->Strings(I));
  // A category outside the list falls back to the first one.
  FCategoryBox->SetItemIndex(FCategory >= 0 && FCategory < FCategoryBox->Items()->Count() ? FCategory : 0);
  Label(this, 64, "&Name:");
  FNameEdit = Place<TEdit>(this, 80, 64, 212);
  Label(this, 92, "Ca&ption:");
  FCaptionEdit = Place<TEdit>(this, 80, 92, 212);
  FCaptionEdit->SetText(SDefaultItemCaption);
  FOK = Place<TButton>(this, 136, 120, 75);
  FOK->SetCaption("OK");
  FOK->SetDefault(true);
  FOK->SetModalResult(mrOk);
  TButton* Cancel = Place<TButton>(this, 217, 120, 75);
  Cancel->SetCaption("Cancel");
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
  // OK is disabled while the name is empty.
  FNameEdit->OnChange = [this](TObject*) { FOK->SetEnabled(!FNameEdit->Text().empty()); };
  if (FClassBox->Items()->Count() > 0) FClassBox->SetItemIndex(0);
  // Runs after the name handler is set, so the proposed name passes through the OK check.
  ClassChanged();
  SetActiveControl(FNameEdit);
}

void TzvBarItemAddEditor::ClassChanged() {
  int I = FClassBox->ItemIndex();
  if (I < 0) return;
  auto C = reinterpret_cast<TClass>(FClassBox->Items()->Objects(I));
  FNameEdit->SetText(ProposeItemName(FBarManager, C));
}

// Answers null when no class is chosen or the class does not make a TzvBarItem. The manager's
// owner form owns the new item.
TzvBarItem* TzvBarItemAddEditor::CreateItem() {
  int I = FClassBox->ItemIndex();
  if (I < 0) return nullptr;
  auto C = reinterpret_cast<TClass>(FClassBox->Items()->Objects(I));
  auto* Item = dynamic_cast<TzvBarItem*>(C->Create(FBarManager->OwnerForm()));
  if (!Item) return nullptr;
  // If naming throws, the half-made item is freed before the exception goes on to the caller.
  try {
    Item->SetName(FNameEdit->Text());
  } catch (...) {
    Item->Free();
    throw;
  }
  // Clamps a missing selection (-1) to category 0.
  Item->SetCategory(std::max(FCategoryBox->ItemIndex(), 0));
  Item->SetCaption(FCaptionEdit->Text());
  return Item;
}

// The item is made only after OK. TOwned frees the dialog on every return path, after CreateItem
// has read its fields.
TzvBarItem* ExecuteItemAddEditor(TzvBarManager* AManager, int ACategory) {
  TOwned<TzvBarItemAddEditor> Dialog(New<TzvBarItemAddEditor>(AManager, ACategory));
  if (Dialog->ShowModal() != mrOk) return nullptr;
  return Dialog->CreateItem();
}
