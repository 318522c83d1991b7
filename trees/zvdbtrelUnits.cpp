// The published properties of the drop-down editors and their unit.

#include "platform/base/ClassRegistry.h"
#include "platform/base/Modules.h"
#include "trees/zvdbtrel.h"

// Each call lists one property by name with its getter and setter. A trailing value such as true
// or 7 is passed as that property's default.
void TCustomzvVTreeViewEdit::Publish(TPropertyList& L) {
  using E = TCustomzvVTreeViewEdit;
  L.Property("CanSelectParents", &E::CanSelectParents, &E::SetCanSelectParents, true);
  L.Property("DropDownRows", &E::DropDownRows, &E::SetDropDownRows, 7);
  L.Property("DropDownWidth", &E::DropDownWidth, &E::SetDropDownWidth, 0);
  // The accessors belong to TControl, so deduction alone would name TControl; the explicit <E>
  // lists the property for this class.
  L.Property<E>("Text", &TControl::Text, &TControl::SetText);
  // Idents ties the value to the "TColor" identifiers, as the tree's own Color property does.
  L.Property("TreeViewColor", &E::TreeViewColor, &E::SetTreeViewColor).Idents("TColor");
  L.Property("TreeViewCursor", &E::TreeViewCursor, &E::SetTreeViewCursor).Idents("TCursor");
  L.Property("TreeViewFont", &E::TreeViewFont, &E::SetTreeViewFont);
  L.Property("TreeViewHint", &E::TreeViewHint, &E::SetTreeViewHint);
  L.Property("TreeViewImages", &E::TreeViewImages, &E::SetTreeViewImages);
  L.Property("TreeViewIndent", &E::TreeViewIndent, &E::SetTreeViewIndent);
  L.Property("TreeViewPopupMenu", &E::TreeViewPopupMenu, &E::SetTreeViewPopupMenu);
  L.Property("TreeViewReadOnly", &E::TreeViewReadOnly, &E::SetTreeViewReadOnly);
  L.Property("TreeViewShowButtons", &E::TreeViewShowButtons, &E::SetTreeViewShowButtons);
  L.Property("TreeViewShowHint", &E::TreeViewShowHint, &E::SetTreeViewShowHint);
  L.Property("TreeViewShowLines", &E::TreeViewShowLines, &E::SetTreeViewShowLines);
  L.Property("TreeViewShowRoot", &E::TreeViewShowRoot, &E::SetTreeViewShowRoot);
  L.Property("TreeViewSortType", &E::TreeViewSortType, &E::SetTreeViewSortType);
  L.Property("TreeViewStateImages", &E::TreeViewStateImages, &E::SetTreeViewStateImages);
  // Given without a setter, the event is listed through its member alone.
  L.Property("OnCloseUp", &E::OnCloseUp);
  // Published under the name OnCustomDraw, but read and written through the TreeViewOnCustomDraw
  // accessors.
  L.Property("OnCustomDraw", &E::TreeViewOnCustomDraw, &E::SetTreeViewOnCustomDraw);
  L.Property("OnDropDown", &E::OnDropDown);
  L.Property("OnGetSelectedIndex", &E::OnGetSelectedIndex);
  L.Property("OnGetImageIndex", &E::OnGetImageIndex);
}

void TCustomzvTreeViewEdit::Publish(TPropertyList& L) {
  using E = TCustomzvTreeViewEdit;
  // DividedChar is listed with '.' as its default; LookupTreeView lists the same default.
  L.Property<E>("DividedChar", &E::DividedChar, &E::SetDividedChar, '.');
  L.Property("Items", &E::Items, &E::SetItems);
  L.Property<E>("TextStyle", &E::TextStyle, &E::SetTextStyle, tvtsShort);
}

void TzvTreeViewEdit::Publish(TPropertyList& L) {
  // The accessors come from TCustomzvVTreeViewEdit, so the explicit class argument lists Alignment
  // for TzvTreeViewEdit itself, defaulting to taLeftJustify.
  L.Property<TzvTreeViewEdit>("Alignment", &TCustomzvVTreeViewEdit::Alignment, &TCustomzvVTreeViewEdit::SetAlignment,
                              taLeftJustify);
}

void TzvDBTreeViewEdit::Publish(TPropertyList& L) {
  using E = TzvDBTreeViewEdit;
  L.Property("DataField", &E::DataField, &E::SetDataField);
  L.Property("DataSource", &E::DataSource, &E::SetDataSource);
  L.Property("ReadOnly", &E::ReadOnly, &E::SetReadOnly, false);
}

void TCustomzvLookupTreeView::Publish(TPropertyList& L) {
  using E = TCustomzvLookupTreeView;
  L.Property("DisplayField", &E::DisplayField, &E::SetDisplayField);
  L.Property<E>("DividedChar", &E::DividedChar, &E::SetDividedChar, '.');
  L.Property("ImageIndexField", &E::ImageIndexField, &E::SetImageIndexField);
  L.Property("ListSource", &E::ListSource, &E::SetListSource);
  L.Property("KeyField", &E::KeyField, &E::SetKeyField);
  L.Property("ListField", &E::ListField, &E::SetListField);
  // The default set turns on five flags. The other flags of TzvDBTreeViewOptions, if any, start
  // off.
  L.Property("Options", &E::Options, &E::SetOptions,
             TzvDBTreeViewOptions{trDBCanDelete, trDBConfirmDelete, trCanDBNavigate, trSmartRecordCopy,
                                  trCheckHasChildren});
  L.Property("ParentField", &E::ParentField, &E::SetParentField);
  L.Property("RootValue", &E::RootValue, &E::SetRootValue);
  L.Property("StateIndexField", &E::StateIndexField, &E::SetStateIndexField);
  L.Property<E>("TextStyle", &E::TextStyle, &E::SetTextStyle, tvtsShort);
  L.Property("OnAddNewItem", &E::OnAddNewItem, &E::SetOnAddNewItem);
  L.Property("OnSetDisplayItemText", &E::OnSetDisplayItemText);
}

void TzvLookupTreeView::Publish(TPropertyList& L) {
  // Lists the shared Alignment for TzvLookupTreeView in the same way as for TzvTreeViewEdit.
  L.Property<TzvLookupTreeView>("Alignment", &TCustomzvVTreeViewEdit::Alignment,
                                &TCustomzvVTreeViewEdit::SetAlignment, taLeftJustify);
}

void TzvDBLookupTreeView::Publish(TPropertyList& L) {
  using E = TzvDBLookupTreeView;
  L.Property("AssignField", &E::AssignField, &E::SetAssignField);
  L.Property("DataField", &E::DataField, &E::SetDataField);
  L.Property("DataSource", &E::DataSource, &E::SetDataSource);
  L.Property("ReadOnly", &E::ReadOnly, &E::SetReadOnly, false);
}

void RegisterDropDownTreeUnits() {
  // Registers the unit under the name "zvdbtrel" with the four unit names it depends on. The
  // lambda registers only the four concrete editor classes, not the TCustom bases.
  RegisterUnit("zvdbtrel", {"zvtree", "zvdbtree", "zvdropframe", "DB"}, [] {
    RegisterClasses({TzvTreeViewEdit::StaticClass(), TzvDBTreeViewEdit::StaticClass(),
                     TzvLookupTreeView::StaticClass(), TzvDBLookupTreeView::StaticClass()});
  });
}
