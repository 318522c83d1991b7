// The customizing window: opened and closed with customizing mode.

#include "bars/zvBarCustForm.h"

#include <algorithm>
#include <vector>

#include "bars/zvBarNameEd.h"
#include "bars/zvBarPopupMenuEd.h"
#include "bars/zvBarPopups.h"
#include "platform/base/Format.h"
#include "platform/base/Guards.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Classic.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrlsPages.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/gdi/Text.h"
#include "platform/win/Paint.h"

// The one customizing window that is open (nullptr when none). ShowCustomizingForm does nothing
// while it is set, and both BeforeDestruction and HideCustomizingForm clear it before the window
// goes.
TzvBarCustomizingForm* CustomizingForm = nullptr;

namespace {
// Owner-form windows that customizing mode disabled, enabled again when it ends.
std::vector<HWND> DisabledWindows;
// Set while one of the two ending paths runs (the window's BeforeDestruction or
// HideCustomizingForm). A HideCustomizingForm reached meanwhile then neither enables the windows
// again nor frees the window a second time.
bool Hiding = false;

// The list is swapped out before any EnableWindow runs, so it is already empty if enabling
// re-enters. A second call therefore enables nothing. Handles destroyed since they were disabled
// are skipped by IsWindow.
void EnableDisabledForms() {
  std::vector<HWND> List;
  List.swap(DisabledWindows);
  for (HWND W : List)
    if (IsWindow(W)) EnableWindow(W, TRUE);
}
}  // namespace

namespace {
// Resource string identifiers for the window's texts. SAnimationFirst plus a TzvBarMenuAnimations
// value gives the identifier of that animation's name.
enum : int {
  SCustomize = 39228, SToolbarsTab = 39219, SCommandsTab = 39220, SOptionsTab = 39221, SToolbarsLabel = 39222,
  SNew = 39223, SRename = 39224, SDelete = 39225, SReset = 39226, SClose = 39227, SCategoriesLabel = 39229,
  SCommandsLabel = 39230, SDescription = 39231, SPersonalized = 39340, SRecentFirst = 39341, SFullAfterDelay = 39342,
  SResetUsage = 39343, SOther = 39344, SLargeIcons = 39345, SHint1 = 39346, SHint2 = 39347, SAnimations = 39348,
  SAnimationFirst = 39349, SDeleteToolbarQuestion = 39006, SNewToolbarName = 39317
};
// Default texts for those identifiers. The four entries from SAnimationFirst follow the animation
// values, so combo-box index 0 is "(None)" and index 3 is "Slide".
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
    {SDeleteToolbarQuestion, "Are you sure you want to delete the '%s' toolbar?"},
};
}  // namespace

void RegisterCustomizingFormStrings() { RegisterResourceStrings(CustFormStrings); }

// The form has no owning component. It is freed by its own close (caFree) or by
// HideCustomizingForm.
TzvBarCustomizingForm::TzvBarCustomizingForm(TzvBarManager* AManager) : TForm(nullptr), FBarManager(AManager) {}

// Binds each handler name to its method, so events that name a handler resolve to these members.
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
  L.Method("LCategoriesKeyDown", &F::LCategoriesKeyDown);
  L.Method("LCategoriesMouseDown", &F::LCategoriesMouseDown);
  L.Method("LCategoriesDragOver", &F::LCategoriesDragOver);
  L.Method("LCategoriesEndDrag", &F::LCategoriesEndDrag);
  L.Method("CategoriesPopupMenuPopup", &F::CategoriesPopupMenuPopup);
  L.Method("CategoriesAddClick", &F::CategoriesAddClick);
  L.Method("CategoriesInsertClick", &F::CategoriesInsertClick);
  L.Method("CategoriesRenameClick", &F::CategoriesRenameClick);
  L.Method("CategoriesVisibleClick", &F::CategoriesVisibleClick);
  L.Method("CategoriesDeleteClick", &F::CategoriesDeleteClick);
  L.Method("CommandsPopupMenuPopup", &F::CommandsPopupMenuPopup);
  L.Method("CommandsAddClick", &F::CommandsAddClick);
  L.Method("CommandsDeleteClick", &F::CommandsDeleteClick);
  L.Method("CommandsClearClick", &F::CommandsClearClick);
  L.Method("CommandsMoveUpClick", &F::CommandsMoveUpClick);
  L.Method("CommandsMoveDownClick", &F::CommandsMoveDownClick);
  L.Method("CommandsSubMenuEditorClick", &F::CommandsSubMenuEditorClick);
  L.Method("LAllCommandsClick", &F::LAllCommandsClick);
  L.Method("LAllCommandsDrawItem", &F::LAllCommandsDrawItem);
  L.Method("CBShowCommandsWithShortCutClick", &F::CBShowCommandsWithShortCutClick);
}

// Works on the parts built from the form's layout. It translates the captions, replaces two
// placeholder panels with the owner-drawn bar list and command list, fills both lists from the
// manager, and loads the options.
void TzvBarCustomizingForm::AfterConstruction() {
  inherited::AfterConstruction();
  // The form's own strings are registered once per process; the name dialog's strings are
  // registered on every construction.
  static bool Registered = false;
  if (!Registered) RegisterCustomizingFormStrings();
  Registered = true;
  RegisterNameDialogStrings();
  TzvBarManager* M = FBarManager;
  const bool Designing = M->Designing();
  // Only the name and charset come from the manager's font; the form keeps its own size.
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
  // The list takes the placeholder panel's parent, bounds and tab order, and then the panel is
  // freed.
  FBarsList = New<TCheckListBox>(this);
  FBarsList->BarManager = M;
  FBarsList->SetParent(Place->Parent());
  FBarsList->SetBounds(Place->Left(), Place->Top(), Place->Width(), Place->Height());
  FBarsList->SetTabOrder(Place->TabOrder());
  // A click only refreshes the buttons. Toggling a bar's visibility is done inside TCheckListBox.
  FBarsList->OnClick = [this](TObject*) { UpdateToolbarButtons(); };
  Place->Free();
  {
    // Row height is the height of a "0" in the list's font plus 2. SetRowHeight also makes the
    // check square that wide, so a 13-pixel digit gives 15-pixel rows with a 15-pixel square.
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, FBarsList->Font()->Handle());
    TSize Size{};
    GetTextExtentPoint32(DC, "0", 1, &Size);
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    FBarsList->SetRowHeight(Size.cy + 2);
  }
  Part<TLabel>("LabelToobars")->SetFocusControl(FBarsList);
  // Reset is shown only at run time, and only when the manager allows resets.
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
  FCommandsList->SetTabOrder(CommandsPlace->TabOrder());
  FCommandsList->OnClick = [this](TObject* Sender) { LCommandsClick(Sender); };
  CommandsPlace->Free();
  Part<TLabel>("LabelCommands")->SetFocusControl(FCommandsList);
  // Runs while the popup-button placeholder panels still exist; they are freed just after.
  if (Designing) SetUpDesignMode();
  Part<TPanel>("CategoriesPopupButtonPlace")->Free();
  Part<TPanel>("CommandsPopupButtonPlace")->Free();
  Part<TLabel>("LabelCategories")->SetCaption(LoadStr(SCategoriesLabel));
  Part<TLabel>("LabelCommands")->SetCaption(LoadStr(SCommandsLabel));
  Part<TLabel>("LabelDescription")->SetCaption(LoadStr(SDescription));
  // Options page (its panels show by the manager's style, see RefreshOptions).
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
    // Item index equals the TzvBarMenuAnimations value, from 0 to maSlide. RefreshOptions and
    // ComboBoxMenuAnimationsClick both depend on this mapping.
    for (int I = 0; I <= int(maSlide); ++I) Items->Add(LoadStr(SAnimationFirst + I));
  }
  // The fourth page shows only in design mode.
  Part<TTabSheet>("TabSheet4")->SetTabVisible(Designing);
  // Rows: bars in bar order, hidden ones left out (all in design mode).
  for (int I = 0; I < M->Bars()->Count(); ++I) {
    TzvBar* Bar = M->Bars()->Items(I);
    if (!Bar->Hidden() || Designing) {
      FBarsList->Items()->AddObject(Bar->Caption(), Bar);
      // The first listed bar that is visible becomes selected. When none is visible, no row is
      // selected and UpdateToolbarButtons disables all three bar buttons.
      if (FBarsList->ItemIndex() < 0 && Bar->Visible()) FBarsList->SetItemIndex(FBarsList->Items()->Count() - 1);
    }
  }
  TListBox* Categories = Part<TListBox>("LCategories");
  // At run time hidden categories are left out, so a row number is not a category index;
  // LCategoriesClick maps it back through GetVisibleCategoryIndex.
  for (int I = 0; I < M->Categories()->Count(); ++I)
    if (Designing || M->IsCategoryVisible(I)) Categories->Items()->Add(M->Categories()->Strings(I));
  if (Categories->Items()->Count() > 0) Categories->SetItemIndex(0);
  // Fills the command list for the first category, or leaves it empty when there are no
  // categories.
  LCategoriesClick(Categories);
  UpdateToolbarButtons();
  RefreshOptions();
}

void TzvBarCustomizingForm::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // A captioned popup owned by the form being customized, so it stays above it.
  Params.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU;
  Params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
  Params.WindowClass.style = CS_SAVEBITS | CS_OWNDC;
  // The owner form is made the window's owner only if its handle already exists; otherwise the
  // popup has no owner window.
  if (TCustomForm* Owner = FBarManager->OwnerForm(); Owner && Owner->HandleAllocated())
    Params.WndParent = Owner->Handle();
}

// Returns nullptr when no row is selected or the list is not made yet. Each row's object is the
// bar pointer stored by AddObject.
TzvBar* TzvBarCustomizingForm::SelectedBar() const {
  int I = FBarsList ? FBarsList->ItemIndex() : -1;
  return I >= 0 ? static_cast<TzvBar*>(FBarsList->Items()->Objects(I)) : nullptr;
}

// Rename is allowed for any bar in design mode, but at run time only for bars not from a resource.
// Delete also needs a closable bar that is not the main menu. Reset needs a bar from a resource
// that allows it, so at run time a resource bar gets only Reset.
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
  // The scope keeps FLoadingOptions set while the controls are loaded. The click handlers fired by
  // SetChecked and SetItemIndex then return early and write nothing back to the manager.
  TFlagScope Loading(FLoadingOptions, true);
  const bool Enhanced = M->Style() == bmsEnhanced;
  // Both panels' controls are loaded, but only the panel that matches the manager's style is
  // shown.
  Part<TPanel>("StandardOptionsPanel")->SetVisible(!Enhanced);
  Part<TPanel>("EnhancedOptionsPanel")->SetVisible(Enhanced);
  Part<TCheckBox>("CBMenusShowRecentItemsFirst")->SetChecked(M->MenusShowRecentItemsFirst());
  Part<TCheckBox>("CBShowFullMenusAfterDelay")->SetChecked(M->ShowFullMenusAfterDelay());
  // The delay option is enabled only while recent items come first;
  // CBMenusShowRecentItemsFirstClick keeps the same rule.
  Part<TCheckBox>("CBShowFullMenusAfterDelay")->SetEnabled(M->MenusShowRecentItemsFirst());
  for (const char* N : {"CBLargeIcons", "CBLargeIconsEx"}) Part<TCheckBox>(N)->SetChecked(M->LargeIcons());
  for (const char* N : {"CBHint1", "CBHint1Ex"}) Part<TCheckBox>(N)->SetChecked(M->ShowHint());
  for (const char* N : {"CBHint2", "CBHint2Ex"}) Part<TCheckBox>(N)->SetChecked(M->ShowShortCutInHint());
  Part<TCheckBox>("CBHint2Ex")->SetEnabled(M->ShowHint());
  for (const char* N : {"ComboBoxMenuAnimations", "ComboBoxMenuAnimationsEx"})
    Part<TComboBox>(N)->SetItemIndex(int(M->MenuAnimations()));
}

// Closing frees the form. The disabled forms are enabled here, before destruction; a second call
// does nothing because the list is already empty.
void TzvBarCustomizingForm::FormClose(TObject*, TCloseAction& Action) {
  EnableDisabledForms();
  Action = caFree;
}

void TzvBarCustomizingForm::BCloseClick(TObject*) { Close(); }

// Does nothing in design mode. The help context opens only when it is nonzero.
void TzvBarCustomizingForm::BHelpClick(TObject*) {
  if (FBarManager->Designing()) return;
  FBarManager->DoHelpButtonClick();
  if (FBarManager && FBarManager->HelpContext() != 0) Application->HelpContext(FBarManager->HelpContext());
}

void TzvBarCustomizingForm::Activate() {
  inherited::Activate();
  // Unless CustomizingPopup is set, each activation refreshes the toolbar buttons.
  if (!CustomizingPopup) PageControlChange(nullptr);
}

void TzvBarCustomizingForm::PageControlChange(TObject*) { UpdateToolbarButtons(); }

// Brings one bar's row up to date after the bar changed elsewhere. Bars without a row are ignored.
void TzvBarCustomizingForm::RefreshToolbarRow(TzvBar* ABar) {
  if (!FBarsList) return;
  int Row = FBarsList->Items()->IndexOfObject(ABar);
  if (Row < 0) return;
  // The caption is written only when it differs, and the selected row is set again around the
  // change.
  if (FBarsList->Items()->Strings(Row) != ABar->Caption()) {
    int Selected = FBarsList->ItemIndex();
    FBarsList->Items()->SetStrings(Row, ABar->Caption());
    FBarsList->SetItemIndex(Selected);
  }
  UpdateToolbarButtons();
  // Redraws only this row, without erasing, so its check square shows the bar's current
  // visibility.
  if (FBarsList->HandleAllocated()) {
    TRect R = FBarsList->ItemRect(Row);
    InvalidateRect(FBarsList->Handle(), &R, FALSE);
  }
}

void TzvBarCustomizingForm::BBarNewClick(TObject*) {
  // The new bar is created only if the name dialog is confirmed.
  std::string Name = LoadStr(SNewToolbarName);
  if (!ExecuteNameDialog(Name, false, 0)) return;
  TzvBar* Bar = FBarManager->Bars()->Add();
  Bar->SetCaption(Name);
  // Left of this window, or right of it when that leaves the work area.
  TRect Window = BoundsRect();
  TRect Work{};
  GetWorkArea({Window.Left, Window.Top}, Work);
  // The bar floats 50 pixels left of this window, or 10 pixels right of it when that would leave
  // the work area. With the window at left 300 and the work area at 0, the bar gets left 250; with
  // the window at left 30, 30-50 < 0, so it gets Window.Right + 10.
  Bar->SetFloatLeft(Window.Left - 50 < Work.Left ? Window.Right + 10 : Window.Left - 50);
  // The bar's top matches the window's top, unless the window is above the work area; then it is
  // 10 pixels below the work area's top.
  Bar->SetFloatTop(Window.Top < Work.Top ? Work.Top + 10 : Window.Top);
  Bar->SetDockingStyle(dsNone);
  Bar->SetVisible(true);
  // The new bar is appended as a row and selected.
  FBarsList->Items()->AddObject(Bar->Caption(), Bar);
  FBarsList->SetItemIndex(FBarsList->Items()->Count() - 1);
  UpdateToolbarButtons();
}

void TzvBarCustomizingForm::BBarRenameClick(TObject*) {
  TzvBar* Bar = SelectedBar();
  if (!Bar) return;
  int Row = FBarsList->ItemIndex();
  // The dialog starts from the row's text. A cancel leaves both the row and the bar as they were.
  std::string Name = FBarsList->Items()->Strings(Row);
  if (!ExecuteNameDialog(Name, false, 1)) return;
  FBarsList->Items()->SetStrings(Row, Name);
  FBarsList->SetItemIndex(Row);
  Bar->SetCaption(Name);
}

void TzvBarCustomizingForm::BBarDeleteClick(TObject*) {
  TzvBar* Bar = SelectedBar();
  if (!Bar) return;
  int Row = FBarsList->ItemIndex();
  // The bar's name is put into the question; anything but OK ends here with no change.
  std::string Text = Format(LoadStr(SDeleteToolbarQuestion), {FBarsList->Items()->Strings(Row)});
  if (Application->MessageBox(Text, Application->Title(), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
  // The row goes before the bar is freed. The selection stays at the same index, or moves to the
  // new last row: with 3 rows, deleting row 2 selects row 1. An emptied list selects -1.
  FBarsList->Items()->Delete(Row);
  int Count = FBarsList->Items()->Count();
  FBarsList->SetItemIndex(Row < Count ? Row : Count - 1);
  // The bar is moved to the last place in the manager's collection before it is freed.
  Bar->SetIndex(FBarManager->Bars()->Count() - 1);
  // Runs after the row is removed, so SelectedBar no longer returns the bar about to be freed.
  UpdateToolbarButtons();
  Bar->Free();
}
void TzvBarCustomizingForm::BBarResetClick(TObject*) {
  if (TzvBar* Bar = SelectedBar()) ConfirmResetBar(Bar);
}
// Refills the command list with the visible items of the selected category, each row holding its
// item pointer, and clears the description.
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
  // Clears the manager's selected control, then shows the item's description. In design mode it
  // also selects the item in the owner form's designer.
  FBarManager->SetSelectedControl(nullptr);
  TzvBarItem* Item = FCommandsList->RowItem(FCommandsList->ItemIndex());
  Part<TLabel>("DescriptionLabel")->SetCaption(Item ? Item->Description() : std::string());
  TCustomForm* Owner = FBarManager->OwnerForm();
  if (Item && FBarManager->Designing() && Owner && Owner->Designer()) Owner->Designer()->SelectComponent(Item);
}

// Rebuilds the command list and keeps the selected row, clamped to the new length. Row 5 with 3
// rows left becomes row 2, and no selection stays none. Reentry and command deletion are kept out
// by their flags, and RefreshAllCommands runs after the flag is cleared.
void TzvBarCustomizingForm::RefreshCommands() {
  if (FRefreshing || FDeletingCommands || !FCommandsList) return;
  FRefreshing = true;
  int Row = FCommandsList->ItemIndex();
  LCategoriesClick(nullptr);
  int Count = FCommandsList->Items()->Count();
  if (Count > 0) FCommandsList->SetItemIndex(Row < 0 ? -1 : std::min(Row, Count - 1));
  FRefreshing = false;
  RefreshAllCommands();
}

// ---- the toolbar list ----

namespace {
// A bar's visibility can be toggled from its row only under this rule; the delete button uses the
// same condition.
bool IsClosable(TzvBar* Bar) { return Bar->AllowClose() && !Bar->IsMainMenu(); }
}  // namespace

TCheckListBox::TCheckListBox(TComponent* AOwner) : TListBox(AOwner) { SetStyle(lbOwnerDrawFixed); }

// The check square's width equals the row height, so the box is square.
void TCheckListBox::SetRowHeight(int Value) {
  FCheckWidth = Value;
  SetItemHeight(Value);
}

TzvBar* TCheckListBox::RowBar(int Index) {
  return Index >= 0 && Index < Items()->Count() ? static_cast<TzvBar*>(Items()->Objects(Index)) : nullptr;
}

// A bar that cannot be closed only beeps. Otherwise only the check square is invalidated and it is
// repainted at once.
void TCheckListBox::ToggleRow(int Index) {
  TzvBar* Bar = RowBar(Index);
  if (!Bar) return;
  if (!IsClosable(Bar)) {
    MessageBeep(0);
    return;
  }
  Bar->SetVisible(!Bar->Visible());
  if (HandleAllocated() && Index < Items()->Count()) {
    TRect R = ItemRect(Index);
    R.Right = R.Left + FCheckWidth;
    InvalidateRect(Handle(), &R, FALSE);
    UpdateWindow(Handle());
  }
}

void TCheckListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* C = Canvas();
  TzvBar* Bar = RowBar(Index);
  // The square keeps the window colour; only the text shows the selection.
  TRect Square{Rect.Left, Rect.Top, Rect.Left + FCheckWidth, Rect.Bottom};
  // The brush holds the row colour (selection or window). It is kept so the text part is filled
  // with it after the square is painted in the window colour.
  const TColor RowColor = C->Brush()->Color();
  C->Brush()->SetColor(Color());
  C->FillRect(Square);
  C->Brush()->SetColor(RowColor);
  if (Bar) {
    TRect Box = Square;
    InflateRect(&Box, -1, -1);
    UINT Flags = DFCS_BUTTONCHECK;
    if (Bar->Visible()) Flags |= DFCS_CHECKED;
    // A bar that cannot be closed shows a greyed box.
    if (!IsClosable(Bar)) Flags |= DFCS_INACTIVE;
    DrawFrameControl(C->Handle(), &Box, DFC_BUTTON, Flags);
  }
  TRect Text{Square.Right, Rect.Top, Rect.Right, Rect.Bottom};
  C->FillRect(Text);
  // The text sits 2 pixels right of the square, centred by the height of a "0".
  if (Index < Items()->Count())
    C->TextOut(Text.Left + 2, Text.Top + (Text.Height() - C->TextHeight("0")) / 2, Items()->Strings(Index));
  (void)State;
}

void TCheckListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  // Cleared on every press. Only a left press left of ItemRect.Left + FCheckWidth toggles the bar.
  FPressInSquare = false;
  if (Button != mbLeft) return;
  int Row = ItemAtPos({X, Y}, true);
  if (Row < 0 || X >= ItemRect(Row).Left + FCheckWidth) return;
  // A double click inside the square is one more press.
  FPressInSquare = true;
  ToggleRow(Row);
}

void TCheckListBox::DblClick() {
  inherited::DblClick();
  // A double click outside the square toggles once. Inside the square each press has already
  // toggled in MouseDown.
  if (!FPressInSquare) ToggleRow(ItemIndex());
}

void TCheckListBox::KeyPress(char32_t& Key) {
  inherited::KeyPress(Key);
  // Space toggles the selected row and is consumed so the list does no further handling.
  if (Key == U' ') {
    ToggleRow(ItemIndex());
    Key = 0;
  }
}

// ---- the command list ----

TCommandsListBox::TCommandsListBox(TComponent* AOwner) : TListBox(AOwner) {
  SetStyle(lbOwnerDrawFixed);
  // Fixed 22-pixel rows, tall enough for the 23-pixel glyph column drawn with its edge.
  SetItemHeight(22);
  // Below the last row the list shows the button face.
  SetColor(clBtnFace);
}

TzvBarItem* TCommandsListBox::RowItem(int Index) {
  return Index >= 0 && Index < Items()->Count() ? static_cast<TzvBarItem*>(Items()->Objects(Index)) : nullptr;
}

void TCommandsListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  const bool Selected = State.Contains(odSelected);
  // Rows use the button face, or the highlight colour when selected, to match the space below the
  // last row.
  const TColor Back = Selected ? clHighlight : clBtnFace;
  C->Brush()->SetColor(Back);
  C->FillRect(Rect);
  C->Font()->SetColor(Selected ? clHighlightText : clBtnText);
  TzvBarItem* Item = RowItem(Index);
  if (!Item) return;
  std::string Text = StripHotkey(Item->Caption());
  auto TextAt = [&](int X, const std::string& S) {
    SetBkMode(DC, TRANSPARENT);
    C->TextOut(X, Rect.Top + (Rect.Height() - C->TextHeight(S)) / 2, S);
  };
  if (auto* Edit = dynamic_cast<TzvBarEdit*>(Item)) {
    // The caption, then the edit box to the right edge.
    TextAt(Rect.Left + 2, Text);
    // The edit box starts 4 pixels after the caption and stays 1 pixel inside the row. A combo
    // gets a 12-pixel arrow part inset 2 pixels from the box's right.
    TRect Box{Rect.Left + 2 + C->TextWidth(Text) + 4, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1};
    C->Brush()->SetColor(clWhite);
    C->FillRect(Box);
    if (Selected)
      DrawEdge(DC, &Box, EDGE_SUNKEN, BF_RECT);
    else
      FrameRect(DC, &Box, GetSysColorBrush(COLOR_BTNSHADOW));
    if (dynamic_cast<TCustomzvBarCombo*>(Edit)) {
      TRect Arrow{Box.Right - 2 - 12, Box.Top + 2, Box.Right - 2, Box.Bottom - 2};
      C->Brush()->SetColor(clBtnFace);
      C->FillRect(Arrow);
      DrawScrollArrow(DC, Arrow, 3, true);
    }
    return;
  }
  // The glyph column, a raised edge around it on the selected row.
  TRect Column{Rect.Left, Rect.Top, Rect.Left + 23, Rect.Bottom};
  TBitmap* Glyph = Item->Glyph();
  TzvBarManager* M = BarManager;
  TCustomImageList* Images = M ? M->Images() : nullptr;
  // A non-empty bitmap glyph wins. Otherwise the manager's image list is used, but only when the
  // item's image index is inside it.
  bool HasGlyph = (Glyph && !Glyph->Empty()) || (Images && Item->ImageIndex() >= 0 && Item->ImageIndex() < Images->Count());
  if (HasGlyph) {
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(Column);
    bool UseBitmap = Glyph && !Glyph->Empty();
    int W = UseBitmap ? Glyph->Width() : Images->Width(), H = UseBitmap ? Glyph->Height() : Images->Height();
    // The glyph is centred in the 23-pixel column; a 16-pixel glyph starts at Column.Left + 3,
    // since (23 - 16) / 2 = 3.
    int GX = (Column.Left + Column.Right - W) / 2, GY = (Column.Top + Column.Bottom - H) / 2;
    DrawGlyph(DC, GetSysColorBrush(COLOR_BTNFACE), Column, TRect{GX, GY, GX + W, GY + H},
              UseBitmap ? Glyph : nullptr, UseBitmap ? nullptr : Images, Item->ImageIndex(), true, false,
              M ? M->ImageListBkColor() : clFuchsia);
    if (Selected) {
      TRect Edge = Column;
      DrawEdge(DC, &Edge, BDR_RAISEDINNER, BF_RECT);
    }
  }
  // Container items show their caption in parentheses.
  if (Is<TzvBarContainerItem>(Item)) Text = "(" + Text + ")";
  TextAt(Rect.Left + 26, Text);
  auto* Button = dynamic_cast<TzvBarButton*>(Item);
  const bool DropDown = Button && Button->ButtonStyle() == bsDropDown;
  if (DropDown) {
    // Drop-down buttons get a 13-pixel part at the right edge. It is raised on the selected row
    // and set off by an etched line otherwise.
    TRect Part{Rect.Right - 13, Rect.Top, Rect.Right, Rect.Bottom};
    if (Selected)
      DrawEdge(DC, &Part, BDR_RAISEDINNER, BF_RECT);
    else
      DrawEdge(DC, &Part, EDGE_ETCHED, BF_LEFT);
  }
  if (DropDown || dynamic_cast<TCustomzvBarSubItem*>(Item)) {
    // A small triangle pointing right.
    C->Brush()->SetColor(Selected ? clHighlightText : clBtnText);
    C->Pen()->SetColor(Selected ? clHighlightText : clBtnText);
    // The triangle is three vertical lines one pixel apart. Because LineTo leaves out its end
    // point, they are 7, 5 and 3 pixels high, each starting one pixel lower.
    int X = Rect.Right - 9, Y = Rect.Top + 7;
    // Through the canvas, so the pen of this row's colour is the one selected.
    for (int I = 0; I < 3; ++I) {
      C->MoveTo(X + I, Y + I);
      C->LineTo(X + I, Y + 7 - I);
    }
  }
}

void TCommandsListBox::Dispatch(TMessage& Message) {
  // The focus rectangle lies 2 pixels inside the row.
  if (Message.Msg == CN_DRAWITEM) {
    auto* DI = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
    const bool Focus = DI->itemState & ODS_FOCUS;
    // ODS_FOCUS is cleared before the inherited drawing so the default focus rectangle is not
    // drawn. The list's own rectangle is then drawn only when a real row (itemID not negative) has
    // the focus.
    DI->itemState &= ~UINT(ODS_FOCUS);
    inherited::Dispatch(Message);
    if (Focus && int(DI->itemID) >= 0) {
      TRect R = DI->rcItem;
      InflateRect(&R, -2, -2);
      DrawFocusRect(DI->hDC, &R);
    }
    return;
  }
  inherited::Dispatch(Message);
}

void TCommandsListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  // Any press on a row selects it and fires OnClick first. A right press with DesignMenu opens
  // that menu at the cursor.
  int Row = ItemAtPos({X, Y}, true);
  if (Row < 0) return;
  SetItemIndex(Row);
  if (OnClick) OnClick(this);
  TzvBarItem* Item = RowItem(Row);
  if (Button == mbRight && DesignMenu) {
    TPoint P = ClientToScreen({X, Y});
    DesignMenu->Popup(P.X, P.Y);
    return;
  }
  // A left single press starts dragging a new link of the item only when DragDetect reports that
  // the mouse left its drag rectangle.
  if (Button == mbLeft && !Shift.Contains(ssDouble) && Item && BarManager &&
      DragDetect(Handle(), ClientToScreen({X, Y})))
    BarManager->DragItemLink(Item, nullptr);
}

void TzvBarCustomizingForm::CBMenusShowRecentItemsFirstClick(TObject* Sender) {
  if (FLoadingOptions) return;
  bool On = static_cast<TCheckBox*>(Sender)->Checked();
  FBarManager->SetMenusShowRecentItemsFirst(On);
  // The delay option is enabled only while recent items come first, the same rule RefreshOptions
  // keeps.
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
  // The enhanced hint box also enables the enhanced shortcut box, then sets the hint like the
  // standard one.
  Part<TCheckBox>("CBHint2Ex")->SetEnabled(static_cast<TCheckBox*>(Sender)->Checked());
  CBHint1Click(Sender);
}

void TzvBarCustomizingForm::CBHint2Click(TObject* Sender) {
  if (!FLoadingOptions) FBarManager->SetShowShortCutInHint(static_cast<TCheckBox*>(Sender)->Checked());
}

void TzvBarCustomizingForm::ComboBoxMenuAnimationsClick(TObject* Sender) {
  if (FLoadingOptions) return;
  int I = static_cast<TComboBox*>(Sender)->ItemIndex();
  // A combo box with nothing chosen (-1) changes nothing; otherwise the index is the animation
  // value.
  if (I >= 0) FBarManager->SetMenuAnimations(TzvBarMenuAnimations(I));
}

void TzvBarCustomizingForm::BeforeDestruction() {
  // Only the current customizing window ends customizing mode. When HideCustomizingForm frees the
  // window, it has already cleared CustomizingForm, so these steps are skipped.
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
  // Returns nullptr when no window is open or its handle is not yet made.
  return CustomizingForm && CustomizingForm->HandleAllocated() ? CustomizingForm->Handle() : nullptr;
}

void ShowCustomizingForm(TzvBarManager* AManager) {
  // Only one window is opened at a time. The manager's show event fires before anything is
  // disabled.
  if (CustomizingForm) return;
  if (AManager->OnShowCustomizingForm) AManager->OnShowCustomizingForm(AManager);
  DisabledWindows.clear();
  // Disables the owner form of every bar manager that is currently enabled, and records only
  // those. EnableDisabledForms later enables just these, leaving forms that were already disabled
  // as they were.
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
  // The submenu editor is hidden every time, even when this is reached from the window's own
  // destruction.
  HideSubMenuEditor();
  if (!Hiding) {
    EnableDisabledForms();
    if (TzvBarCustomizingForm* F = CustomizingForm) {
      // CustomizingForm is cleared before Free, so the window's BeforeDestruction does not repeat
      // these steps or call SetCustomizing again.
      Hiding = true;
      CustomizingForm = nullptr;
      F->Free();
      Hiding = false;
    }
  }
  // The manager's hide event fires on every call, including calls reached while the window is
  // being destroyed.
  if (AManager->OnHideCustomizingForm) AManager->OnHideCustomizingForm(AManager);
}
