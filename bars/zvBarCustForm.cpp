// The customizing window: opened and closed with customizing mode.

#include "bars/zvBarCustForm.h"

#include <algorithm>
#include <vector>

#include "platform/base/StringTable.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrlsPages.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"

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

namespace {
enum : int {
  SCustomize = 39228, SToolbarsTab = 39219, SCommandsTab = 39220, SOptionsTab = 39221, SToolbarsLabel = 39222,
  SNew = 39223, SRename = 39224, SDelete = 39225, SReset = 39226, SClose = 39227, SCategoriesLabel = 39229,
  SCommandsLabel = 39230, SDescription = 39231, SPersonalized = 39340, SRecentFirst = 39341, SFullAfterDelay = 39342,
  SResetUsage = 39343, SOther = 39344, SLargeIcons = 39345, SHint1 = 39346, SHint2 = 39347, SAnimations = 39348,
  SAnimationFirst = 39349
};
const TResourceStringEntry CustFormStrings[] = {
    {SCustomize, "Customize"}, {SToolbarsTab, " Toolbars "}, {SCommandsTab, " Commands "},
    {SOptionsTab, " Options "}, {SToolbarsLabel, "Toolb&ars:"}, {SNew, "&New..."}, {SRename, "R&ename..."},
    {SDelete, "&Delete"}, {SReset, "&Reset..."}, {SClose, "Close"}, {SCategoriesLabel, "Cate&gories:"},
    {SCommandsLabel, "Comman&ds:"}, {SDescription, "Description  "},
    {SPersonalized, "Personalized Menus and Toolbars  "}, {SRecentFirst, "Me&nus show recently used commands first"},
    {SFullAfterDelay, "Show f&ull menus after a short delay"}, {SResetUsage, "&Reset my usage data"},
    {SOther, "Other  "}, {SLargeIcons, "&Large icons"}, {SHint1, "Show Tool&Tips on toolbars"},
    {SHint2, "Show s&hortcut keys in ToolTips"}, {SAnimations, "&Menu animations:"}, {SAnimationFirst, "(None)"},
    {SAnimationFirst + 1, "Random"}, {SAnimationFirst + 2, "Unfold"}, {SAnimationFirst + 3, "Slide"},
};
}  // namespace

void RegisterCustomizingFormStrings() { RegisterResourceStrings(CustFormStrings); }

TzvBarCustomizingForm::TzvBarCustomizingForm(TzvBarManager* AManager) : TForm(nullptr), FBarManager(AManager) {}

void TzvBarCustomizingForm::Publish(TPropertyList& L) {
  using F = TzvBarCustomizingForm;
  L.Method("FormClose", &F::FormClose);
  L.Method("BCloseClick", &F::BCloseClick);
  L.Method("BHelpClick", &F::BHelpClick);
  L.Method("PageControlChange", &F::PageControlChange);
  L.Method("BBarNewClick", &F::BBarNewClick);
  L.Method("BBarRenameClick", &F::BBarRenameClick);
  L.Method("BBarDeleteClick", &F::BBarDeleteClick);
  L.Method("BBarResetClick", &F::BBarResetClick);
  L.Method("LCategoriesClick", &F::LCategoriesClick);
  L.Method("CBMenusShowRecentItemsFirstClick", &F::CBMenusShowRecentItemsFirstClick);
  L.Method("CBShowFullMenusAfterDelayClick", &F::CBShowFullMenusAfterDelayClick);
  L.Method("BResetUsageDataClick", &F::BResetUsageDataClick);
  L.Method("CBLargeIconsClick", &F::CBLargeIconsClick);
  L.Method("CBHint1Click", &F::CBHint1Click);
  L.Method("CBHint1ExClick", &F::CBHint1ExClick);
  L.Method("CBHint2Click", &F::CBHint2Click);
  L.Method("ComboBoxMenuAnimationsClick", &F::ComboBoxMenuAnimationsClick);
}

void TzvBarCustomizingForm::AfterConstruction() {
  inherited::AfterConstruction();
  static bool Registered = false;
  if (!Registered) RegisterCustomizingFormStrings();
  Registered = true;
  TzvBarManager* M = FBarManager;
  const bool Designing = M->Designing();
  Font()->SetName(M->Font()->Name());
  Font()->SetCharset(M->Font()->Charset());
  SetCaption(LoadStr(SCustomize));
  Part<TTabSheet>("TabSheet1")->SetCaption(LoadStr(SToolbarsTab));
  Part<TTabSheet>("TabSheet2")->SetCaption(LoadStr(SCommandsTab));
  Part<TTabSheet>("TabSheet3")->SetCaption(LoadStr(SOptionsTab));
  Part<TButton>("BClose")->SetCaption(LoadStr(SClose));
  RefreshHelpButton();
  // The toolbar list: one row per bar in bar order.
  TPanel* Place = Part<TPanel>("BarsListBoxPlace");
  FBarsList = New<TListBox>(this);
  FBarsList->SetParent(Place->Parent());
  FBarsList->SetBounds(Place->Left(), Place->Top(), Place->Width(), Place->Height());
  FBarsList->OnClick = [this](TObject*) { UpdateToolbarButtons(); };
  Place->Free();
  Part<TButton>("BBarReset")->SetVisible(!Designing && M->AllowReset());
  Part<TLabel>("LabelToobars")->SetCaption(LoadStr(SToolbarsLabel));
  Part<TButton>("BBarNew")->SetCaption(LoadStr(SNew));
  Part<TButton>("BBarRename")->SetCaption(LoadStr(SRename));
  Part<TButton>("BBarDelete")->SetCaption(LoadStr(SDelete));
  Part<TButton>("BBarReset")->SetCaption(LoadStr(SReset));
  // Commands page.
  TPanel* CommandsPlace = Part<TPanel>("LCommandsPlace");
  FCommandsList = New<TCommandsListBox>(this);
  FCommandsList->BarManager = M;
  FCommandsList->SetParent(CommandsPlace->Parent());
  FCommandsList->SetBounds(CommandsPlace->Left(), CommandsPlace->Top(), CommandsPlace->Width(),
                           CommandsPlace->Height());
  FCommandsList->OnClick = [this](TObject* Sender) { LCommandsClick(Sender); };
  CommandsPlace->Free();
  Part<TPanel>("CategoriesPopupButtonPlace")->Free();
  Part<TPanel>("CommandsPopupButtonPlace")->Free();
  Part<TLabel>("LabelCategories")->SetCaption(LoadStr(SCategoriesLabel));
  Part<TLabel>("LabelCommands")->SetCaption(LoadStr(SCommandsLabel));
  Part<TLabel>("LabelDescription")->SetCaption(LoadStr(SDescription));
  // Options page.
  const bool Enhanced = M->Style() == bmsEnhanced;
  Part<TPanel>("StandardOptionsPanel")->SetVisible(!Enhanced);
  Part<TPanel>("EnhancedOptionsPanel")->SetVisible(Enhanced);
  Part<TLabel>("Label3")->SetCaption(LoadStr(SPersonalized));
  Part<TCheckBox>("CBMenusShowRecentItemsFirst")->SetCaption(LoadStr(SRecentFirst));
  Part<TCheckBox>("CBShowFullMenusAfterDelay")->SetCaption(LoadStr(SFullAfterDelay));
  Part<TButton>("BResetUsageData")->SetCaption(LoadStr(SResetUsage));
  Part<TLabel>("Label2")->SetCaption(LoadStr(SOther));
  for (const char* N : {"CBLargeIcons", "CBLargeIconsEx"}) Part<TCheckBox>(N)->SetCaption(LoadStr(SLargeIcons));
  for (const char* N : {"CBHint1", "CBHint1Ex"}) Part<TCheckBox>(N)->SetCaption(LoadStr(SHint1));
  for (const char* N : {"CBHint2", "CBHint2Ex"}) Part<TCheckBox>(N)->SetCaption(LoadStr(SHint2));
  for (const char* N : {"LabelMenuAnimations", "Label1"}) Part<TLabel>(N)->SetCaption(LoadStr(SAnimations));
  for (const char* N : {"ComboBoxMenuAnimations", "ComboBoxMenuAnimationsEx"}) {
    TStrings* Items = Part<TComboBox>(N)->Items();
    Items->Clear();
    for (int I = 0; I < 4; ++I) Items->Add(LoadStr(SAnimationFirst + I));
  }
  Part<TTabSheet>("TabSheet4")->SetTabVisible(Designing);
  // Rows: bars in bar order, hidden ones left out (all in design mode).
  for (int I = 0; I < M->Bars()->Count(); ++I) {
    TzvBar* Bar = M->Bars()->Items(I);
    if (!Bar->Hidden() || Designing) {
      FBarsList->Items()->AddObject(Bar->Caption(), Bar);
      if (FBarsList->ItemIndex() < 0 && Bar->Visible()) FBarsList->SetItemIndex(FBarsList->Items()->Count() - 1);
    }
  }
  TListBox* Categories = Part<TListBox>("LCategories");
  for (int I = 0; I < M->Categories()->Count(); ++I)
    if (Designing || M->IsCategoryVisible(I)) Categories->Items()->Add(M->Categories()->Strings(I));
  if (Categories->Items()->Count() > 0) Categories->SetItemIndex(0);
  LCategoriesClick(Categories);
  UpdateToolbarButtons();
  RefreshOptions();
}

TzvBar* TzvBarCustomizingForm::SelectedBar() const {
  int I = FBarsList ? FBarsList->ItemIndex() : -1;
  return I >= 0 ? static_cast<TzvBar*>(FBarsList->Items()->Objects(I)) : nullptr;
}

void TzvBarCustomizingForm::UpdateToolbarButtons() {
  TzvBar* Bar = SelectedBar();
  bool Rename = Bar && (FBarManager->Designing() || !Bar->FromResource());
  Part<TButton>("BBarRename")->SetEnabled(Rename);
  Part<TButton>("BBarDelete")->SetEnabled(Rename && Bar->AllowClose() && !Bar->IsMainMenu());
  Part<TButton>("BBarReset")->SetEnabled(Bar && Bar->FromResource() && Bar->AllowReset());
}

void TzvBarCustomizingForm::RefreshHelpButton() {
  auto* Help = Part<TBitBtn>("BHelp");
  Help->Glyph()->Assign(FBarManager->HelpButtonGlyph());
  Help->SetVisible(FBarManager->ShowHelpButton() && !FBarManager->Designing());
}

void TzvBarCustomizingForm::RefreshOptions() {
  TzvBarManager* M = FBarManager;
  FLoadingOptions = true;
  Part<TCheckBox>("CBMenusShowRecentItemsFirst")->SetChecked(M->MenusShowRecentItemsFirst());
  Part<TCheckBox>("CBShowFullMenusAfterDelay")->SetChecked(M->ShowFullMenusAfterDelay());
  Part<TCheckBox>("CBShowFullMenusAfterDelay")->SetEnabled(M->MenusShowRecentItemsFirst());
  for (const char* N : {"CBLargeIcons", "CBLargeIconsEx"}) Part<TCheckBox>(N)->SetChecked(M->LargeIcons());
  for (const char* N : {"CBHint1", "CBHint1Ex"}) Part<TCheckBox>(N)->SetChecked(M->ShowHint());
  for (const char* N : {"CBHint2", "CBHint2Ex"}) Part<TCheckBox>(N)->SetChecked(M->ShowShortCutInHint());
  Part<TCheckBox>("CBHint2Ex")->SetEnabled(M->ShowHint());
  for (const char* N : {"ComboBoxMenuAnimations", "ComboBoxMenuAnimationsEx"})
    Part<TComboBox>(N)->SetItemIndex(int(M->MenuAnimations()));
  FLoadingOptions = false;
}

void TzvBarCustomizingForm::FormClose(TObject*, TCloseAction& Action) {
  EnableDisabledForms();
  Action = caFree;
}

void TzvBarCustomizingForm::BCloseClick(TObject*) { Close(); }

void TzvBarCustomizingForm::BHelpClick(TObject*) {
  // The class library has no help system to hand the manager's help context to.
  FBarManager->DoHelpButtonClick();
}

void TzvBarCustomizingForm::PageControlChange(TObject*) { UpdateToolbarButtons(); }

// The name dialog and the reset question join these.
void TzvBarCustomizingForm::BBarNewClick(TObject*) {}
void TzvBarCustomizingForm::BBarRenameClick(TObject*) {}
void TzvBarCustomizingForm::BBarDeleteClick(TObject*) {}
void TzvBarCustomizingForm::BBarResetClick(TObject*) {
  if (TzvBar* Bar = SelectedBar()) ConfirmResetBar(Bar);
}
void TzvBarCustomizingForm::LCategoriesClick(TObject*) {
  TListBox* Categories = Part<TListBox>("LCategories");
  FCommandsList->Items()->Clear();
  int Row = Categories->ItemIndex();
  if (Row >= 0) {
    std::vector<TzvBarItem*> List;
    FBarManager->GetVisibleCategoryItems(FBarManager->GetVisibleCategoryIndex(Row), List);
    for (TzvBarItem* Item : List) FCommandsList->Items()->AddObject(Item->Caption(), Item);
  }
  Part<TLabel>("DescriptionLabel")->SetCaption("");
}

void TzvBarCustomizingForm::LCommandsClick(TObject*) {
  FBarManager->SetSelectedControl(nullptr);
  TzvBarItem* Item = FCommandsList->RowItem(FCommandsList->ItemIndex());
  Part<TLabel>("DescriptionLabel")->SetCaption(Item ? Item->Description() : std::string());
}

void TzvBarCustomizingForm::RefreshCommands() {
  if (FRefreshing || !FCommandsList) return;
  FRefreshing = true;
  int Row = FCommandsList->ItemIndex();
  LCategoriesClick(nullptr);
  int Count = FCommandsList->Items()->Count();
  if (Count > 0) FCommandsList->SetItemIndex(Row < 0 ? -1 : std::min(Row, Count - 1));
  FRefreshing = false;
}

// ---- the command list ----

TCommandsListBox::TCommandsListBox(TComponent* AOwner) : TListBox(AOwner) {
  SetStyle(lbOwnerDrawFixed);
  SetItemHeight(22);
  OnDrawItem = [this](TWinControl*, int Index, TRect Rect, TOwnerDrawState State) { DrawRow(Index, Rect, State); };
}

TzvBarItem* TCommandsListBox::RowItem(int Index) {
  return Index >= 0 && Index < Items()->Count() ? static_cast<TzvBarItem*>(Items()->Objects(Index)) : nullptr;
}

void TCommandsListBox::DrawRow(int Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* C = Canvas();
  const bool Selected = State.Contains(odSelected);
  C->Brush()->SetColor(Selected ? clHighlight : clBtnFace);
  C->FillRect(Rect);
  C->Font()->SetColor(Selected ? clHighlightText : clBtnText);
  TzvBarItem* Item = RowItem(Index);
  if (!Item) return;
  std::string Text = StripHotkey(Item->Caption());
  if (Is<TzvBarContainerItem>(Item)) Text = "(" + Text + ")";
  C->TextOut(Rect.Left + 26, Rect.Top + (Rect.Height() - C->TextHeight(Text)) / 2, Text);
}

void TCommandsListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  int Row = ItemAtPos({X, Y}, true);
  if (Row < 0) return;
  SetItemIndex(Row);
  if (OnClick) OnClick(this);
  TzvBarItem* Item = RowItem(Row);
  if (Button == mbLeft && Item && BarManager && DragDetect(Handle(), ClientToScreen({X, Y})))
    BarManager->DragItemLink(Item, nullptr);
}

void TzvBarCustomizingForm::CBMenusShowRecentItemsFirstClick(TObject* Sender) {
  if (FLoadingOptions) return;
  bool On = static_cast<TCheckBox*>(Sender)->Checked();
  FBarManager->SetMenusShowRecentItemsFirst(On);
  Part<TCheckBox>("CBShowFullMenusAfterDelay")->SetEnabled(On);
}

void TzvBarCustomizingForm::CBShowFullMenusAfterDelayClick(TObject* Sender) {
  if (!FLoadingOptions) FBarManager->SetShowFullMenusAfterDelay(static_cast<TCheckBox*>(Sender)->Checked());
}

void TzvBarCustomizingForm::BResetUsageDataClick(TObject*) { ConfirmResetUsageData(FBarManager); }

void TzvBarCustomizingForm::CBLargeIconsClick(TObject* Sender) {
  if (!FLoadingOptions) FBarManager->SetLargeIcons(static_cast<TCheckBox*>(Sender)->Checked());
}

void TzvBarCustomizingForm::CBHint1Click(TObject* Sender) {
  if (!FLoadingOptions) FBarManager->SetShowHint(static_cast<TCheckBox*>(Sender)->Checked());
}

void TzvBarCustomizingForm::CBHint1ExClick(TObject* Sender) {
  Part<TCheckBox>("CBHint2Ex")->SetEnabled(static_cast<TCheckBox*>(Sender)->Checked());
  CBHint1Click(Sender);
}

void TzvBarCustomizingForm::CBHint2Click(TObject* Sender) {
  if (!FLoadingOptions) FBarManager->SetShowShortCutInHint(static_cast<TCheckBox*>(Sender)->Checked());
}

void TzvBarCustomizingForm::ComboBoxMenuAnimationsClick(TObject* Sender) {
  if (FLoadingOptions) return;
  int I = static_cast<TComboBox*>(Sender)->ItemIndex();
  if (I >= 0) FBarManager->SetMenuAnimations(TzvBarMenuAnimations(I));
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
