// The customizing window: opened and closed with customizing mode.

#include "bars/zvBarCustForm.h"

#include <algorithm>
#include <vector>

TzvBarCustomizingForm* CustomizingForm = nullptr;

namespace {
// Owner-form windows that customizing mode disabled, enabled again when it ends.
std::vector<HWND> DisabledWindows;
bool Hiding = false;

void EnableDisabledForms() {
  std::vector<HWND> List;
  List.swap(DisabledWindows);
  for (HWND W : List)
    if (IsWindow(W)) EnableWindow(W, TRUE);
}
}  // namespace

class TzvBarCustomizingForm : public TForm {
  ZV_CLASS(TzvBarCustomizingForm, TForm)
  explicit TzvBarCustomizingForm(TzvBarManager* AManager);
  void BeforeDestruction() override;
  TzvBarManager* BarManager() const noexcept { return FBarManager; }
  void FormClose(TCloseAction& Action);

 private:
  TzvBarManager* FBarManager = nullptr;
};

TzvBarCustomizingForm::TzvBarCustomizingForm(TzvBarManager* AManager) : TForm(nullptr, 0), FBarManager(AManager) {
  SetBounds(0, 0, 372, 338);
  SetPosition(poScreenCenter);
  OnClose = [this](TObject*, TCloseAction& Action) { FormClose(Action); };
}

void TzvBarCustomizingForm::FormClose(TCloseAction& Action) {
  EnableDisabledForms();
  Action = caFree;
}

void TzvBarCustomizingForm::BeforeDestruction() {
  if (CustomizingForm == this) {
    CustomizingForm = nullptr;
    // Its destruction ends customizing mode.
    Hiding = true;
    EnableDisabledForms();
    if (FBarManager) FBarManager->SetCustomizing(false);
    Hiding = false;
  }
  inherited::BeforeDestruction();
}

HWND CustomizingFormHandle() {
  return CustomizingForm && CustomizingForm->HandleAllocated() ? CustomizingForm->Handle() : nullptr;
}

void ShowCustomizingForm(TzvBarManager* AManager) {
  if (CustomizingForm) return;
  if (AManager->OnShowCustomizingForm) AManager->OnShowCustomizingForm(AManager);
  DisabledWindows.clear();
  for (int I = 0; I < BarManagers->Count(); ++I) {
    TCustomForm* F = BarManagers->Items(I)->OwnerForm();
    if (F && F->HandleAllocated() && IsWindowEnabled(F->Handle())) {
      EnableWindow(F->Handle(), FALSE);
      DisabledWindows.push_back(F->Handle());
    }
  }
  CustomizingForm = New<TzvBarCustomizingForm>(AManager);
  CustomizingForm->Show();
}

void HideCustomizingForm(TzvBarManager* AManager) {
  if (!Hiding) {
    EnableDisabledForms();
    if (TzvBarCustomizingForm* F = CustomizingForm) {
      Hiding = true;
      CustomizingForm = nullptr;
      F->Free();
      Hiding = false;
    }
  }
  if (AManager->OnHideCustomizingForm) AManager->OnHideCustomizingForm(AManager);
}
