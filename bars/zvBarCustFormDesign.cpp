// The customizing window in design mode: categories and commands edited through two popup menus, the
// all-commands page, and selections and handlers passed to the form designer.

#include <algorithm>
#include <vector>

#include "bars/zvBarCustForm.h"
#include "bars/zvBarItemEd.h"
#include "bars/zvBarNameEd.h"
#include "platform/base/Guards.h"
#include "platform/base/StringTable.h"
#include "platform/base/TypInfo.h"
#include "platform/gdi/Classic.h"
#include "platform/vcl/ComCtrlsPages.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/win/Input.h"
#include "bars/zvBarPopupMenuEd.h"
#include "platform/gdi/Text.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Paint.h"

namespace {
// These ids key the design-mode texts in the resource string table; SetUpDesignMode registers
// them, and LoadStr reads them back for each design menu item and button caption.
enum : int {
  SMenuAdd = 39202, SMenuRename = 39206, SMenuDelete = 39207, SMenuClear = 39208, SMenuVisible = 39209, SMenuSubMenuEditor = 39213,
  SMenuInsert = 39215, SMenuMoveUp = 39216, SMenuMoveDown = 39217, SMenuModify = 39336
};
const TResourceStringEntry DesignStrings[] = {
    {SMenuAdd, "Add..."},         {SMenuRename, "Rename..."}, {SMenuDelete, "Delete"},        {SMenuClear, "Clear"},
    {SMenuVisible, "Visible"},    {SMenuSubMenuEditor, "SubMenu Editor..."},            {SMenuInsert, "Insert..."},
    {SMenuMoveUp, "Move Up"},     {SMenuMoveDown, "Move Down"}, {SMenuModify, "... modify"},
};

// Measures Text in Font on the screen device context rather than on a control canvas, so
// RefreshAllCommands can size columns before any row is drawn; the previous object is selected
// back before the context is released.
int TextWidthOf(TFont* Font, const std::string& Text) {
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font->Handle());
  TSize Size{};
  GetTextExtentPoint32(DC, Text.c_str(), int(Text.size()), &Size);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return Size.cx;
}

// True when the item's class has a property named ShortCut, whatever its value; the all-commands
// filter uses this, while drawing reads the value itself.
bool HasShortCutProperty(TzvBarItem* Item) { return GetPropInfo(Item->ClassType(), "ShortCut") != nullptr; }
}  // namespace

// ---- the popup button ----

TCheckableButton::TCheckableButton(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 56, 18); }

// While Checked, the edge is sunken and the caption is offset by one pixel down and right, so the
// button looks pressed; otherwise the edge is raised and the caption is centred in the client
// rectangle.
void TCheckableButton::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(R);
  TRect Edge = R;
  DrawEdge(C->Handle(), &Edge, FChecked ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  C->Font()->Assign(Font());
  std::string Text = Caption();
  int Shift = FChecked ? 1 : 0;
  // A transparent background keeps the button-face fill behind the caption text.
  SetBkMode(C->Handle(), TRANSPARENT);
  C->TextOut((R.Width() - C->TextWidth(Text)) / 2 + Shift, (R.Height() - C->TextHeight(Text)) / 2 + Shift, Text);
}

void TCheckableButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !PopupMenu) return;
  // Repaint rather than Invalidate paints the pressed look at once, because Popup returns only
  // after the menu closes; FChecked is then cleared and the button is invalidated so it is drawn
  // raised again.
  FChecked = true;
  Repaint();
  // The screen point of the button's bottom-left corner, so the menu opens just below the button.
  TPoint P = ClientToScreen({0, Height()});
  PopupMenu->Popup(P.X, P.Y);
  FChecked = false;
  Invalidate();
}

// ---- design mode ----

void TzvBarCustomizingForm::SetUpDesignMode() {
  // The string table entries are registered only once per process, by the first form that sets up
  // design mode.
  static bool Registered = false;
  if (!Registered) RegisterResourceStrings(DesignStrings);
  Registered = true;
  // Each button takes the parent and bounds of a placeholder panel from the form definition, so it
  // sits exactly where the panel is; Part throws if either the panel or the menu is missing.
  auto MakeButton = [this](const char* PlaceName, const char* MenuName) {
    TPanel* Place = Part<TPanel>(PlaceName);
    auto* B = New<TCheckableButton>(this);
    B->SetParent(Place->Parent());
    B->SetBounds(Place->Left(), Place->Top(), Place->Width(), Place->Height());
    B->SetCaption(LoadStr(SMenuModify));
    B->PopupMenu = Part<TPopupMenu>(MenuName);
    return B;
  };
  FCategoriesButton = MakeButton("CategoriesPopupButtonPlace", "CategoriesPopupMenu");
  FCommandsButton = MakeButton("CommandsPopupButtonPlace", "CommandsPopupMenu");
  const std::pair<const char*, int> Texts[] = {
      {"CategoriesAdd", SMenuAdd},       {"CategoriesInsert", SMenuInsert},     {"CategoriesRename", SMenuRename},
      {"CategoriesVisible", SMenuVisible}, {"CategoriesDelete", SMenuDelete},   {"CommandsAdd", SMenuAdd},
      {"CommandsDelete", SMenuDelete},   {"CommandsClear", SMenuClear},         {"CommandsMoveUp", SMenuMoveUp},
      {"CommandsMoveDown", SMenuMoveDown}, {"CommandsSubMenuEditor", SMenuSubMenuEditor},
  };
  // Menu captions come from the string table, looked up by menu item name; a name the definition
  // lacks raises an error through Part.
  for (const auto& [Name, Id] : Texts) Part<TMenuItem>(Name)->SetCaption(LoadStr(Id));
  FCommandsList->DesignMenu = Part<TPopupMenu>("CommandsPopupMenu");
  // A double-click hands the selected command to the form designer to edit its OnClick handler; it
  // does nothing when no command is selected or the manager's owner form has no designer.
  FCommandsList->OnDblClick = [this](TObject*) {
    TCustomForm* Owner = FBarManager->OwnerForm();
    if (TzvBarItem* Item = SelectedCommand(); Item && Owner && Owner->Designer())
      Owner->Designer()->EditEvent(Item, "OnClick");
  };
  // Ctrl+Up and Ctrl+Down move the selected command one row; Key is zeroed so the list does not
  // also move its own selection.
  FCommandsList->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
    if (!Shift.Contains(ssCtrl) || (Key != VK_UP && Key != VK_DOWN)) return;
    MoveCommand(Key == VK_UP ? -1 : 1);
    Key = 0;
  };
  // Fills the all-commands page now that the design-mode parts exist.
  RefreshAllCommands();
}

void TzvBarCustomizingForm::Modified() { NotifyDesignerModified(FBarManager); }

// The row is mapped to an index in the manager's category list; no selected row gives -1.
int TzvBarCustomizingForm::SelectedCategory() {
  int Row = Part<TListBox>("LCategories")->ItemIndex();
  return Row < 0 ? -1 : FBarManager->GetVisibleCategoryIndex(Row);
}

TzvBarItem* TzvBarCustomizingForm::SelectedCommand() const {
  return FCommandsList ? FCommandsList->RowItem(FCommandsList->ItemIndex()) : nullptr;
}

// Lists every category while designing and only the visible ones otherwise. Selected is clamped to
// the rows (5 with 3 rows selects row 2; an empty list gives -1), and the click handler runs so
// the command list follows the new selection.
void TzvBarCustomizingForm::FillCategories(int Selected) {
  TListBox* Categories = Part<TListBox>("LCategories");
  Categories->Items()->Clear();
  for (int I = 0; I < FBarManager->Categories()->Count(); ++I)
    if (FBarManager->Designing() || FBarManager->IsCategoryVisible(I))
      Categories->Items()->Add(FBarManager->Categories()->Strings(I));
  int Count = Categories->Items()->Count();
  Categories->SetItemIndex(Count == 0 ? -1 : std::clamp(Selected, 0, Count - 1));
  LCategoriesClick(Categories);
}

// When the item is not among the current rows, IndexOfObject gives -1, which clears the selection.
void TzvBarCustomizingForm::SelectCommand(TzvBarItem* Item) {
  int Row = FCommandsList->Items()->IndexOfObject(Item);
  FCommandsList->SetItemIndex(Row);
  LCommandsClick(FCommandsList);
}

// Insert and Delete pressed without modifiers run the popup menu's insert and delete actions; any
// other key passes on untouched.
void TzvBarCustomizingForm::LCategoriesKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  if (!FBarManager->Designing() || !Shift.Empty()) return;
  if (Key == VK_INSERT)
    CategoriesInsertClick(nullptr);
  else if (Key == VK_DELETE)
    CategoriesDeleteClick(nullptr);
  else
    return;
  Key = 0;
}

void TzvBarCustomizingForm::LCategoriesMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
  if (!FBarManager->Designing() || Button != mbLeft) return;
  auto* List = static_cast<TListBox*>(Sender);
  int Row = List->ItemAtPos({X, Y}, true);
  if (Row < 0) return;
  // The press selects the row at once: the drag detection below keeps the list from seeing the release.
  if (List->ItemIndex() != Row) {
    List->SetItemIndex(Row);
    LCategoriesClick(List);
  }
  // DragDetect returns false when the button is released before the mouse moves past the drag
  // threshold; in that case the press stays a plain selection.
  if (!DragDetect(List->Handle(), List->ClientToScreen({X, Y}))) return;
  // The dragged row is kept for DragOver and EndDrag; BeginDrag(true) starts the drag at once
  // because the threshold has already been passed.
  FDraggedCategory = Row;
  List->BeginDrag(true);
}

void TzvBarCustomizingForm::LCategoriesDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState,
                                                bool& Accept) {
  auto* List = static_cast<TListBox*>(Sender);
  // A drop is accepted only from this same list, while a drag is under way, and onto a row rather
  // than the empty space below the rows.
  Accept = Source == Sender && FDraggedCategory >= 0 && List->ItemAtPos({X, Y}, true) >= 0;
}

void TzvBarCustomizingForm::LCategoriesEndDrag(TObject* Sender, TObject* Target, int X, int Y) {
  auto* List = static_cast<TListBox*>(Sender);
  // The stored row is cleared before any test, so every drag end resets it, whether the drag was
  // dropped or cancelled.
  int From = FDraggedCategory;
  FDraggedCategory = -1;
  if (Target != Sender || From < 0) return;
  int To = List->ItemAtPos({X, Y}, true);
  if (To < 0 || To == From) return;
  // A drag starts only while designing, and then every category is listed in order, so the rows
  // are category indices. FillCategories(To) then reselects the moved category at its new place.
  FBarManager->Categories()->Move(From, To);
  FillCategories(To);
  Modified();
}

// The items that act on a category are disabled when none is selected, and the Visible check mark
// mirrors the selected category.
void TzvBarCustomizingForm::CategoriesPopupMenuPopup(TObject*) {
  int Category = SelectedCategory();
  const bool Any = Category >= 0;
  for (const char* Name : {"CategoriesInsert", "CategoriesRename", "CategoriesVisible", "CategoriesDelete"})
    Part<TMenuItem>(Name)->SetEnabled(Any);
  Part<TMenuItem>("CategoriesVisible")->SetChecked(Any && FBarManager->IsCategoryVisible(Category));
}

void TzvBarCustomizingForm::CategoriesAddClick(TObject*) {
  std::string Name;
  // A cancelled dialog leaves the categories unchanged.
  if (!ExecuteNameDialog(Name, true, 0)) return;
  FBarManager->Categories()->Add(Name);
  // The new category is appended, so the last row is the one selected.
  FillCategories(FBarManager->Categories()->Count() - 1);
  Modified();
}

void TzvBarCustomizingForm::CategoriesInsertClick(TObject*) {
  // With no selection, the new category is inserted at index 0.
  int Category = std::max(SelectedCategory(), 0);
  std::string Name;
  if (!ExecuteNameDialog(Name, true, 1)) return;
  FBarManager->Categories()->Insert(Category, Name);
  // The inserted category now occupies the selected index, so that index selects it.
  FillCategories(Category);
  Modified();
}

void TzvBarCustomizingForm::CategoriesRenameClick(TObject*) {
  int Category = SelectedCategory();
  if (Category < 0) return;
  std::string Name = FBarManager->Categories()->Strings(Category);
  if (!ExecuteNameDialog(Name, true, 2)) return;
  FBarManager->Categories()->SetStrings(Category, Name);
  FillCategories(Category);
  Modified();
}

void TzvBarCustomizingForm::CategoriesVisibleClick(TObject*) {
  int Category = SelectedCategory();
  if (Category < 0) return;
  FBarManager->SetCategoryVisible(Category, !FBarManager->IsCategoryVisible(Category));
  Modified();
}

void TzvBarCustomizingForm::CategoriesDeleteClick(TObject*) {
  int Category = SelectedCategory();
  if (Category < 0) return;
  {
    // FDeletingCommands stays true only while the category is deleted; the refreshes below run
    // after the scope has ended.
    TFlagScope Deleting(FDeletingCommands, true);
    FBarManager->Categories()->Delete(Category);
  }
  // The same index now names the following category; FillCategories clamps it when the last
  // category was deleted.
  FillCategories(Category);
  RefreshAllCommands();
  Modified();
}

void TzvBarCustomizingForm::CommandsPopupMenuPopup(TObject*) {
  TzvBarItem* Item = SelectedCommand();
  const int Row = FCommandsList->ItemIndex(), Count = FCommandsList->Items()->Count();
  Part<TMenuItem>("CommandsAdd")->SetEnabled(SelectedCategory() >= 0);
  Part<TMenuItem>("CommandsDelete")->SetEnabled(Item != nullptr);
  Part<TMenuItem>("CommandsClear")->SetEnabled(Count > 0);
  // Move Up needs a row above and Move Down a row below: with 4 rows, row 0 enables only Down and
  // row 3 enables only Up.
  Part<TMenuItem>("CommandsMoveUp")->SetEnabled(Item && Row > 0);
  Part<TMenuItem>("CommandsMoveDown")->SetEnabled(Item && Row < Count - 1);
  Part<TMenuItem>("CommandsSubMenuEditor")->SetEnabled(dynamic_cast<TCustomzvBarSubItem*>(Item) != nullptr);
}

void TzvBarCustomizingForm::CommandsAddClick(TObject*) {
  // A null result means no item was added, and nothing changes.
  TzvBarItem* Item = ExecuteItemAddEditor(FBarManager, SelectedCategory());
  if (!Item) return;
  // The new item may belong to a category other than the selected one, so that category's row is
  // looked up by name and selected before SelectCommand picks the item in the rebuilt list.
  FillCategories(Part<TListBox>("LCategories")->Items()->IndexOf(FBarManager->Categories()->Strings(Item->Category())));
  SelectCommand(Item);
  RefreshAllCommands();
  Modified();
}

void TzvBarCustomizingForm::CommandsDeleteClick(TObject*) {
  TzvBarItem* Item = SelectedCommand();
  if (!Item) return;
  // The row is kept so the selection stays in place: deleting row 2 of 3 leaves 2 rows, and min(2,
  // 1) selects row 1.
  int Row = FCommandsList->ItemIndex();
  {
    TFlagScope Deleting(FDeletingCommands, true);
    Item->Free();
  }
  // Running the category click again rebuilds the command list without the freed item.
  LCategoriesClick(nullptr);
  int Count = FCommandsList->Items()->Count();
  if (Count > 0) FCommandsList->SetItemIndex(std::min(Row, Count - 1));
  RefreshAllCommands();
  Modified();
}

void TzvBarCustomizingForm::CommandsClearClick(TObject*) {
  // The items are copied out before any is freed, so the loop never reads list rows while items
  // are being destroyed.
  std::vector<TzvBarItem*> Items;
  for (int I = 0; I < FCommandsList->Items()->Count(); ++I) Items.push_back(FCommandsList->RowItem(I));
  {
    TFlagScope Deleting(FDeletingCommands, true);
    for (TzvBarItem* Item : Items) Item->Free();
  }
  LCategoriesClick(nullptr);
  RefreshAllCommands();
  Modified();
}

void TzvBarCustomizingForm::MoveCommand(int Step) {
  TzvBarItem* Item = SelectedCommand();
  int Row = FCommandsList->ItemIndex();
  // Other is the neighbour Step rows away; the move happens only when both the selected item and
  // its neighbour exist.
  TzvBarItem* Other = FCommandsList->RowItem(Row + Step);
  if (!Item || !Other) return;
  // Row numbers are not the manager's item indices, so each item's position in the manager is
  // found by a linear search.
  auto IndexOf = [this](TzvBarItem* I) {
    for (int J = 0; J < FBarManager->ItemCount(); ++J)
      if (FBarManager->GetItem(J) == I) return J;
    return -1;
  };
  FBarManager->MoveItem(IndexOf(Item), IndexOf(Other));
  // The command list is rebuilt and the moved item is selected again by object, since its row has
  // changed.
  LCategoriesClick(nullptr);
  SelectCommand(Item);
  RefreshAllCommands();
  Modified();
}

void TzvBarCustomizingForm::CommandsMoveUpClick(TObject*) { MoveCommand(-1); }
void TzvBarCustomizingForm::CommandsMoveDownClick(TObject*) { MoveCommand(1); }

void TzvBarCustomizingForm::CommandsSubMenuEditorClick(TObject*) {
  if (auto* Sub = dynamic_cast<TCustomzvBarSubItem*>(SelectedCommand())) ShowSubMenuEditor(Sub);
}

// ---- the all-commands page ----

void TzvBarCustomizingForm::RefreshAllCommands() {
  // Outside designing, the all-commands page is left untouched.
  if (!FBarManager->Designing()) return;
  auto* List = Part<TListBox>("LAllCommands");
  const bool OnlyShortCuts = Part<TCheckBox>("CBShowCommandsWithShortCut")->Checked();
  TzvBarItem* Selected = nullptr;
  // The selected item is remembered rather than its row, because the filter can shift rows; if the
  // item is filtered out, IndexOfObject gives -1 and the selection clears.
  if (int Row = List->ItemIndex(); Row >= 0) Selected = static_cast<TzvBarItem*>(List->Items()->Objects(Row));
  List->Items()->Clear();
  FColumnWidths[0] = FColumnWidths[1] = 0;
  for (int I = 0; I < FBarManager->ItemCount(); ++I) {
    TzvBarItem* Item = FBarManager->GetItem(I);
    if (OnlyShortCuts && !HasShortCutProperty(Item)) continue;
    List->Items()->AddObject(Item->Name(), Item);
    FColumnWidths[0] = std::max(FColumnWidths[0], TextWidthOf(List->Font(), Item->Name()));
    FColumnWidths[1] = std::max(FColumnWidths[1], TextWidthOf(List->Font(), StripHotkey(Item->Caption())));
  }
  FColumnWidths[0] += 8;
  FColumnWidths[1] += 8;
  // Columns 0 and 1 fit the widest name and caption plus 8 pixels, and column 2 gets the rest of
  // the client width, never less than 0: a 300-pixel list with widths 98 and 128 leaves 74.
  FColumnWidths[2] = std::max(0, List->ClientWidth() - FColumnWidths[0] - FColumnWidths[1]);
  if (Selected) List->SetItemIndex(List->Items()->IndexOfObject(Selected));
}

// Draws the name, caption and shortcut in the column widths RefreshAllCommands computed; the last
// column runs to the row's right edge, and the shortcut text appears only when its value is
// nonzero.
void TzvBarCustomizingForm::LAllCommandsDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState) {
  auto* List = static_cast<TListBox*>(Control);
  auto* Item = static_cast<TzvBarItem*>(List->Items()->Objects(Index));
  TCanvas* C = List->Canvas();
  // The background is filled first, so a row with no item stays blank.
  C->FillRect(Rect);
  if (!Item) return;
  std::string Texts[3] = {Item->Name(), StripHotkey(Item->Caption()), {}};
  if (const TPropInfo* P = GetPropInfo(Item->ClassType(), "ShortCut"))
    if (TShortCut S = TShortCut(P->GetOrd(Item)); S != 0) Texts[2] = ShortCutToText(S);
  int X = Rect.Left + 2;
  for (int I = 0; I < 3; ++I) {
    TRect Cell{X, Rect.Top, I == 2 ? Rect.Right : X + FColumnWidths[I], Rect.Bottom};
    C->TextRect(Cell, Cell.Left, Cell.Top + 1, Texts[I]);
    X = Cell.Right;
  }
}

void TzvBarCustomizingForm::LAllCommandsClick(TObject* Sender) {
  auto* List = static_cast<TListBox*>(Sender);
  int Row = List->ItemIndex();
  TCustomForm* Owner = FBarManager->OwnerForm();
  // Selecting a row selects that item in the owner form's designer, when one exists.
  if (Row >= 0 && Owner && Owner->Designer())
    Owner->Designer()->SelectComponent(static_cast<TzvBarItem*>(List->Items()->Objects(Row)));
}

void TzvBarCustomizingForm::CBShowCommandsWithShortCutClick(TObject*) { RefreshAllCommands(); }
