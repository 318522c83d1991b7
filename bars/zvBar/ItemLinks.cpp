// Item links and their collections: effective values, the derived lists of available, visible and shown
// links, the numbers of personalized menus, usage counting and the accelerator search.

#include <algorithm>

#include "bars/zvBar.h"
#include "platform/base/Exceptions.h"
#include "platform/base/StringTable.h"
#include "platform/base/SysUtils.h"
#include "platform/win/Windows.h"
#include "platform/base/Guards.h"

// ---- TzvBarItemLink ----

TzvBarItemLink::TzvBarItemLink(TCollection* Collection) : TCollectionItem(Collection) {
  // The link owns this bitmap and frees it in the destructor; Assign and SetUserGlyph copy pixels
  // into it and never replace the pointer.
  FUserGlyph = New<TBitmap>();
}

TzvBarItemLink::~TzvBarItemLink() { FreeAndNil(FUserGlyph); }

// BeginGroup is streamed through StoredBeginGroup, not through BeginGroup, because BeginGroup
// works out its answer from the link's current place in the shown list.
void TzvBarItemLink::Publish(TPropertyList& L) {
  using K = TzvBarItemLink;
  L.Property("BeginGroup", &K::StoredBeginGroup, &K::SetBeginGroup, false);
  L.Property("Data", &K::Data, &K::SetData, 0);
  L.Property("Item", &K::Item, &K::SetItem);
  L.Property("MostRecentlyUsed", &K::MostRecentlyUsed, &K::SetMostRecentlyUsed, true);
  L.Property("UserCaption", &K::UserCaption, &K::SetUserCaption);
  L.Property("UserDefine", &K::UserDefine, &K::SetUserDefine, TzvBarUserDefines{});
  L.Property("UserGlyph", &K::UserGlyph, &K::SetUserGlyph);
  L.Property("UserPaintStyle", &K::UserPaintStyle, &K::SetUserPaintStyle, psStandard);
  L.Property("UserWidth", &K::UserWidth, &K::SetUserWidth, 0);
  L.Property("Visible", &K::Visible, &K::SetVisible);
}

// The static_cast assumes the owning collection is a TzvBarItemLinks; for a link outside any
// collection it yields null, which is why callers test Links() before using it.
TzvBarItemLinks* TzvBarItemLink::Links() const { return static_cast<TzvBarItemLinks*>(Collection()); }

TzvBarManager* TzvBarItemLink::BarManager() const { return Links() ? Links()->BarManager() : nullptr; }

bool TzvBarItemLink::IsManagerLoading() const {
  TzvBarManager* M = BarManager();
  return M && M->IsLoading();
}

// The add event is raised only after the base construction has finished and never while the
// manager is loading, so handlers see a complete link.
void TzvBarItemLink::AfterConstruction() {
  inherited::AfterConstruction();
  TzvBarManager* M = BarManager();
  if (M && !M->IsLoading() && M->OnItemLinkAdd) M->OnItemLinkAdd(M, this);
}

// The order matters: the delete event goes out first, then the group separator is passed on, then
// the selection and the control are dropped, and last the link is taken out of its item's link
// list.
void TzvBarItemLink::BeforeDestruction() {
  TzvBarManager* M = BarManager();
  TzvBarItemLinks* L = Links();
  if (M && !M->IsDestroying() && M->OnItemLinkDelete) M->OnItemLinkDelete(M, this);
  if (M && L && M->DragLink() == this) {
    // A link dragged away takes its group separator with it, or hands its own to the next one.
    int Shown = ShownIndex();
    if (Shown >= 0 && Shown < L->ShownCount() - 1) {
      TzvBarItemLink* Next = L->ShownItems(Shown + 1);
      bool NextBegins = Next->BeginGroup();
      // Flipping the next link's raw flag keeps the grouping the same once this link is gone: if a
      // first link is followed by a group start, the separator is dropped, because the first shown
      // link never begins a group; if this link starts a group and the next does not, the
      // separator moves to the next link.
      if ((Shown == 0 && NextBegins) || (BeginGroup() && !NextBegins)) Next->FBeginGroup = !Next->FBeginGroup;
    }
  }
  if (M && FControl && M->SelectedControl() == FControl) {
    M->SetSelectedControl(nullptr);
    // Clearing the selection may have closed the menu that showed the control, and the control with it.
    if (FControl && FControl->Parent()) FControl->Parent()->SetSelectedItemControl(nullptr);
  }
  // DestroyControl clears FControl before it frees the control, so any code reached during the
  // free sees no control.
  DestroyControl();
  // std::erase removes every entry for this link, so the item never keeps a pointer to a freed
  // link.
  if (FItem) std::erase(FItem->FLinks, this);
  FItem = nullptr;
  inherited::BeforeDestruction();
}

// Sources that are not links go to the inherited Assign.
void TzvBarItemLink::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TzvBarItemLink*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  // User values are copied field by field; the item goes through SetItem, so the link is
  // registered in the item's FLinks list.
  FData = S->FData;
  FUserCaption = S->FUserCaption;
  FUserGlyph->Assign(S->FUserGlyph);
  FUserPaintStyle = S->FUserPaintStyle;
  FUserWidth = S->FUserWidth;
  if (Resetting) {
    // From a reset copy: the item of that name on this manager's form; a link whose item is gone stays
    // without one, for the usage copy to drop.
    TzvBarManager* M = Links() ? Links()->BarManager() : nullptr;
    TComponent* Form = M ? M->OwnerForm() : nullptr;
    auto* Own = S->FItem && Form ? dynamic_cast<TzvBarItem*>(Form->FindComponent(S->FItem->Name())) : nullptr;
    if (Own) SetItem(Own);
  } else {
    // Outside a reset, the link points at the same item object as the source.
    SetItem(S->FItem);
  }
  FUserDefine = S->FUserDefine;
  // The source's effective BeginGroup is copied, not its raw flag, so a separator the source took
  // over from hidden links becomes this link's own.
  FBeginGroup = S->BeginGroup();
  // During a collection Assign, SetVisible only records the value in FLoadedVisible;
  // TzvBarItemLinks::Assign applies it when the Assign finishes.
  SetVisible(S->FVisible);
}

// ---- effective values ----

std::string TzvBarItemLink::GetCaption() const {
  // The user caption wins when udCaption is set, and also when the link has no item; otherwise the
  // item's caption is used.
  return FUserDefine.Contains(udCaption) || !FItem ? FUserCaption : FItem->Caption();
}

TBitmap* TzvBarItemLink::GetGlyph() const {
  return FUserDefine.Contains(udGlyph) || !FItem ? FUserGlyph : FItem->Glyph();
}

TzvBarPaintStyle TzvBarItemLink::GetPaintStyle() const {
  if (FUserDefine.Contains(udPaintStyle) || !FItem) return FUserPaintStyle;
  // By class reference: every measure and draw of a button asks for its paint style.
  if (FItem->InheritsFrom(TzvBarButton::StaticClass())) return static_cast<TzvBarButton*>(FItem)->PaintStyle();
  return psStandard;
}

// Without udWidth, only an edit item supplies a width; every other item, and a link with no item,
// gives 0.
int TzvBarItemLink::GetWidth() const {
  if (FUserDefine.Contains(udWidth)) return FUserWidth;
  if (auto* Edit = dynamic_cast<TzvBarEdit*>(FItem)) return Edit->Width();
  return 0;
}

// A link that is not shown returns its raw flag. The first shown link never begins a group.
// Example: available A(0), B(1, hidden, FBeginGroup), C(2), with A and C shown at 0 and 1. For C
// the loop checks B, finds a group start that is not shown, and returns true.
bool TzvBarItemLink::BeginGroup() const {
  int Shown = ShownIndex();
  if (FBeginGroup && Shown != 0) return true;
  if (Shown <= 0) return false;
  // A separator of links left out between the previous shown link and this one passes on to this one.
  TzvBarItemLinks* L = Links();
  int From = L->ShownItems(Shown - 1)->FAvailableIndex;
  for (int I = From + 1; I < FAvailableIndex; ++I) {
    TzvBarItemLink* Between = L->AvailableItems(I);
    if (Between->FShownIndex < 0 && Between->FBeginGroup) return true;
  }
  return false;
}

// Each of the three indices is -1 outside a collection; inside one, it holds the value
// RebuildLists or RenumberLists last wrote.
int TzvBarItemLink::AvailableIndex() const { return Links() ? FAvailableIndex : -1; }
int TzvBarItemLink::VisibleIndex() const { return Links() ? FVisibleIndex : -1; }
int TzvBarItemLink::ShownIndex() const { return Links() ? FShownIndex : -1; }

// All three conditions are needed: an item, the item's own visibility and the link's Visible flag.
bool TzvBarItemLink::IsAvailable() const { return FItem && FItem->IsVisible() && FVisible; }

// The search goes down nested sub-item link lists, so an item at any depth of a sub-menu counts.
bool TzvBarItemLink::ContainsItem(TzvBarItem* AItem) const {
  if (!FItem) return false;
  if (FItem == AItem) return true;
  auto* Sub = dynamic_cast<TCustomzvBarSubItem*>(FItem);
  return Sub && Sub->ItemLinks()->ContainsItem(AItem);
}

namespace {

// The character after the last "&" that is not part of "&&"; 0 when there is none.
char AccelCharOf(const std::string& S) {
  // Examples: "Save &As" gives 'A'; "A&&B" gives 0, because "&&" is skipped as a pair; "&File
  // &Edit" gives 'E', because the last marker wins; a trailing "&" gives nothing, since the loop
  // stops one character before the end.
  char Result = 0;
  for (size_t I = 0; I + 1 < S.size(); ++I) {
    if (S[I] != '&') continue;
    if (S[I + 1] != '&') Result = S[I + 1];
    ++I;
  }
  return Result;
}

}  // namespace

namespace {

// Whether an accelerator character C answers the key: VkKeyScan of its lower case gives Key, and the
// Shift and Ctrl it needs equal Shift (an upper-case letter takes Shift as well).
bool AccelCharMatches(char C, WORD Key, TShiftState Shift) {
  // VkKeyScan puts the virtual key in the low byte and the modifiers in the high byte, where 0x100
  // is Shift and 0x200 is Ctrl; it returns -1 when no key produces the character.
  SHORT Scan = VkKeyScan(char(std::tolower(static_cast<unsigned char>(C))));
  if (Scan == -1 || WORD(Scan & 0xFF) != Key) return false;
  TShiftState Expected;
  if (Scan & 0x100) Expected.Include(ssShift);
  if (Scan & 0x200) Expected.Include(ssCtrl);
  // For an upper-case accelerator, Shift is removed from the pressed state, so 'S' answers S
  // pressed with or without Shift, while 's' answers only when Shift is up.
  if (C >= 'A' && C <= 'Z') Shift.Exclude(ssShift);
  return Expected == Shift;
}

const std::string& CaptionOf(const TzvBarItemLink* Link) {
  // This makes the same caption choice as GetCaption.
  return Link->UserDefine().Contains(udCaption) || !Link->Item() ? Link->UserCaption() : Link->Item()->Caption();
}

}  // namespace

// A caption without an accelerator character never matches.
bool TzvBarItemLink::HasAccelMatch(WORD Key, TShiftState Shift) const {
  char C = AccelCharOf(CaptionOf(this));
  return C && AccelCharMatches(C, Key, Shift);
}

// ---- setters ----

void TzvBarItemLink::LinkChanged() {
  // The owner is told only while the manager is customizing and the links have a bar control; the
  // change event is held back while the manager is loading.
  TzvBarItemLinks* L = Links();
  TzvBarManager* M = BarManager();
  if (L && L->BarControl() && M && M->IsCustomizing()) L->NotifyOwner();
  if (M && !M->IsLoading() && M->OnItemLinkChange) M->OnItemLinkChange(M, this);
}

void TzvBarItemLink::SetBeginGroup(bool Value) {
  // Only the raw flag is stored; what shows still depends on the link's position, through
  // BeginGroup.
  FBeginGroup = Value;
  if (FControl) FControl->BeginGroupChanged();
  LinkChanged();
}

void TzvBarItemLink::SetUserCaption(const std::string& Value) {
  FUserCaption = Value;
  // Setting udCaption makes the user caption take over from the item's caption, even when the text
  // is the same.
  FUserDefine.Include(udCaption);
  if (FControl) FControl->CaptionChanged();
  LinkChanged();
}

void TzvBarItemLink::SetUserGlyph(TBitmap* Value) {
  FUserGlyph->Assign(Value);
  // As with the caption, udGlyph makes the user glyph override the item's glyph.
  FUserDefine.Include(udGlyph);
  if (FControl) FControl->GlyphChanged();
  LinkChanged();
}

void TzvBarItemLink::SetUserPaintStyle(TzvBarPaintStyle Value) {
  // The comparison is against the effective style, so setting the style the item already gives
  // leaves udPaintStyle unset and the link keeps following the item.
  if (Value == GetPaintStyle()) return;
  FUserPaintStyle = Value;
  FUserDefine.Include(udPaintStyle);
  if (auto* Button = dynamic_cast<TzvBarButtonControl*>(FControl)) Button->PaintStyleChanged();
  LinkChanged();
}

void TzvBarItemLink::SetUserWidth(int Value) {
  // CheckUserWidth runs before the early return, so a value equal to the current width is also
  // passed through it.
  CheckUserWidth(Value);
  // Example: for an edit item 100 wide, SetUserWidth(100) returns here and the width keeps
  // following the item.
  if (Value == GetWidth()) return;
  FUserWidth = Value;
  FUserDefine.Include(udWidth);
  if (auto* Edit = dynamic_cast<TzvBarEditControl*>(FControl)) Edit->WidthChanged();
  LinkChanged();
}

void TzvBarItemLink::SetUserDefine(TzvBarUserDefines Value) {
  // Removing a flag also wipes the matching user value, so turning the flag back on later starts
  // from an empty caption, an empty glyph, psStandard or 0.
  FUserDefine = Value;
  if (!Value.Contains(udCaption)) FUserCaption.clear();
  if (!Value.Contains(udGlyph)) FUserGlyph->SetSize(0, 0);
  if (!Value.Contains(udPaintStyle)) FUserPaintStyle = psStandard;
  if (!Value.Contains(udWidth)) FUserWidth = 0;
  // Only the caption and the glyph are pushed to the control here; paint style and width are not.
  if (FControl) {
    FControl->CaptionChanged();
    FControl->GlyphChanged();
  }
  LinkChanged();
}

void TzvBarItemLink::SetItem(TzvBarItem* Value) {
  if (FItem == Value) return;
  if (FItem) std::erase(FItem->FLinks, this);
  // The link leaves its old item before the new one is checked, so a rejected item leaves the link
  // with no item at all.
  FItem = nullptr;
  if (!Value) {
    // Told while the link is whole; nothing touches it once it is freed.
    LinkChanged();
    // Clearing the item frees the link itself, so callers must not use the link after
    // SetItem(nullptr).
    Free();
    return;
  }
  TzvBarItemLinks* L = Links();
  if (auto* Holder = L ? dynamic_cast<TCustomzvBarSubItem*>(L->Owner()) : nullptr; Holder && !Holder->CanHoldItem(Value)) {
    // The lists are rebuilt before the throw, because the link has already left its old item and
    // must drop out of the available list.
    if (L) L->RebuildLists();
    LinkChanged();
    throw Exception(LoadStr(SzvBarRecursiveSubItems));
  }
  FItem = Value;
  FItem->FLinks.push_back(this);
  if (L) L->RebuildLists();
  LinkChanged();
}

void TzvBarItemLink::SetVisible(bool Value) {
  TzvBarItemLinks* L = Links();
  // While the manager loads or the collection is assigning, the value is only parked in
  // FLoadedVisible and applied later by Assign or RestoreLoadedState.
  if (IsManagerLoading() || (L && L->Assigning())) {
    FLoadedVisible = Value;
    return;
  }
  if (FVisible != Value) {
    FVisible = Value;
    // At design time only the flag changes: RebuildLists shows every link with an item while
    // designing.
    if (L && !L->IsDesigning()) {
      L->RebuildLists();
      if (Value) {
        if (L->BarControl()) CreateControl();
        // Showing a link makes it the most recent; hiding it sends it to the end of the recent
        // order.
        L->MoveInRecentOrder(this, 0);
      } else {
        DestroyControl();
        L->MoveInRecentOrder(this, L->Count() - 1);
      }
      if (L->BarControl()) L->BarControl()->Rebuild();
    }
  }
  LinkChanged();
}

void TzvBarItemLink::SetMostRecentlyUsed(bool Value) {
  FMostRecentlyUsed = Value;
  // ResetUsage reads FMostRecentlyUsed, so the flag must be stored first.
  ResetUsage();
  if (Links() && Links()->BarControl()) Links()->BarControl()->Rebuild();
  LinkChanged();
}

// ---- controls ----

void TzvBarItemLink::CreateControl() {
  TzvBarItemLinks* L = Links();
  // This does nothing without a collection, a bar control or an item, or when a control already
  // exists, so repeated calls never make a second control.
  if (!L || !L->BarControl() || !FItem || FControl) return;
  // On a rotated bar, a window item gets a plain button control instead of its own control class.
  if (Is<TzvBarWindowItem>(FItem) && IsRotatedBar(L->BarControl())) {
    FControl = new TzvBarButtonControl(this);
  } else {
    TzvBarItemControlClass Class = GetItemControlClass(FItem->ClassType());
    // An item class with no registered control gets no control, and FControl stays null.
    if (!Class.Create) return;
    FControl = Class.Create(this);
  }
  FControl->SetParent(L->BarControl());
}

void TzvBarItemLink::DestroyControl() {
  TzvBarItemControl* Control = FControl;
  FControl = nullptr;
  if (Control) Control->Free();
}

// ---- usage ----

int TzvBarItemLink::RecentIndex() const {
  TzvBarItemLinks* L = Links();
  // Outside a collection there is no order, so the saved value is returned.
  if (!L) return FSavedRecentIndex;
  auto It = std::find(L->FRecentOrder.begin(), L->FRecentOrder.end(), this);
  return It == L->FRecentOrder.end() ? -1 : int(It - L->FRecentOrder.begin());
}

void TzvBarItemLink::SetRecentIndex(int Value) {
  TzvBarItemLinks* L = Links();
  if (!L) {
    FSavedRecentIndex = Value;
    return;
  }
  // MoveInRecentOrder clamps the position, so any value outside the range lands at the nearest
  // end.
  L->MoveInRecentOrder(this, Value);
  L->RebuildLists();
}

void TzvBarItemLink::SaveRecentIndex() { FSavedRecentIndex = RecentIndex(); }
void TzvBarItemLink::RestoreRecentIndex() { SetRecentIndex(FSavedRecentIndex); }

void TzvBarItemLink::CopyUsageFrom(TzvBarItemLink* ALink) {
  FUseCount = ALink->FUseCount;
  SetRecentIndex(ALink->RecentIndex());
}

// Links that are not available are never counted; FShownIndex is read before the move, because the
// move can bring the link into the shown list.
void TzvBarItemLink::BumpUsage(bool Count) {
  if (!IsAvailable()) return;
  TzvBarItemLinks* L = Links();
  if (!L) return;
  bool WasShown = FShownIndex >= 0;
  L->MoveInRecentOrder(this, 0);
  if (Count) ++FUseCount;
  if (FVisibleIndex < 0) return;
  TzvBarManager* M = BarManager();
  // A link that was not shown and is now used on a docked toolbar in the enhanced style posts
  // WM_USER + 1 to the bar's window.
  if (!WasShown && M && M->Style() == bmsEnhanced) {
    auto* Bar = dynamic_cast<TzvBarControl*>(L->BarControl());
    if (Bar && Bar->Bar() && Bar->Bar()->DockingStyle() != dsNone && Bar->HandleAllocated())
      PostMessage(Bar->Handle(), WM_USER + 1, 0, 0);
  }
  // The use counts for the menu's opener too.
  if (auto* Sub = dynamic_cast<TCustomzvBarSubItem*>(L->Owner())) {
    if (TzvBarItemLink* Opener = Sub->ActiveLink()) {
      TzvBarItemLink* Counted = Opener->SourceLink() ? Opener->SourceLink() : Opener;
      // The opener, or the link it was made from, is counted with the same flag; the check against
      // this link stops the recursion from counting itself.
      if (Counted != this) Counted->BumpUsage(Count);
    }
  }
}

// This is the mirror of BumpUsage: the message goes out only when a link that was shown is pushed
// to the end.
void TzvBarItemLink::MoveToRecentEnd() {
  TzvBarItemLinks* L = Links();
  if (!L) return;
  bool WasShown = FShownIndex >= 0;
  L->MoveInRecentOrder(this, L->Count() - 1);
  TzvBarManager* M = BarManager();
  auto* Bar = dynamic_cast<TzvBarControl*>(L->BarControl());
  if (Bar && WasShown && M && M->Style() == bmsEnhanced && Bar->HandleAllocated())
    PostMessage(Bar->Handle(), WM_USER + 1, 0, 0);
}

void TzvBarItemLink::ResetUsage() {
  TzvBarItemLinks* L = Links();
  // A most-recently-used link starts with the manager's initial count and moves to the front; any
  // other link starts at 0 and moves to the end.
  if (FMostRecentlyUsed) {
    FUseCount = BarManager() ? BarManager()->InitialUseCount() : 0;
    if (L) L->MoveInRecentOrder(this, 0);
  } else {
    FUseCount = 0;
    if (L) L->MoveInRecentOrder(this, L->Count() - 1);
  }
}

// ---- TzvBarItemLinks ----

TzvBarItemLinks::TzvBarItemLinks(TzvBarManager* AManager, TPersistent* AOwner)
    : TCollection(TzvBarItemLink::StaticClass()), FBarManager(AManager), FOwner(AOwner) {}

TzvBarItemLinks::~TzvBarItemLinks() {
  // The window showing the links goes first, while its controls can still be freed through them.
  if (TCustomzvBarControl* Bar = FBarControl; Bar && !Bar->ComponentState().Contains(csDestroying)) {
    // FBarControl is cleared before the window is closed or freed, so code that checks it, such as
    // Deleting, finds no bar while the window is going away.
    FBarControl = nullptr;
    if (auto* Menu = dynamic_cast<TzvBarSubMenuControl*>(Bar))
      Menu->CloseMenu();
    else
      Bar->Free();
  }
}

bool TzvBarItemLinks::IsDesigning() const { return FBarManager && FBarManager->Designing(); }

void TzvBarItemLinks::NotifyOwner() {
  // A popup menu owner gets a designer notification; any other owner is reported through the
  // manager's Changed.
  if (auto* Popup = dynamic_cast<TzvBarPopupMenu*>(FOwner))
    NotifyDesignerModified(Popup);
  else if (FBarManager)
    FBarManager->Changed();
}

void TzvBarItemLinks::Added(TCollectionItem* Item) {
  auto* Link = static_cast<TzvBarItemLink*>(Item);
  // A new link starts with the manager's initial use count and is appended as the least recent,
  // and the lists are rebuilt before the base Added and OnChange run.
  Link->FUseCount = FBarManager ? FBarManager->InitialUseCount() : 0;
  FRecentOrder.push_back(Link);
  NotifyOwner();
  RebuildLists();
  TCollection::Added(Item);
  if (OnChange) OnChange(this);
}

void TzvBarItemLinks::Deleting(TCollectionItem* Item) {
  auto* Link = static_cast<TzvBarItemLink*>(Item);
  // The link is removed from the recent order and from all three lists, and the remaining links
  // are renumbered instead of rebuilding the lists; the deleted link's own indices are left as
  // they were.
  std::erase(FRecentOrder, Link);
  auto Drop = [Link](std::vector<TzvBarItemLink*>& List) {
    auto It = std::find(List.begin(), List.end(), Link);
    if (It == List.end()) return;
    It = List.erase(It);
    return;
  };
  Drop(FAvailableLinks);
  Drop(FVisibleLinks);
  Drop(FShownLinks);
  TCollection::Deleting(Item);
  RenumberLists();
  // The bar is not rebuilt while it has no window handle or is being destroyed.
  if (FBarControl && FBarControl->HandleAllocated() && !FBarControl->ComponentState().Contains(csDestroying))
    FBarControl->Rebuild();
  if (OnChange) OnChange(this);
}

void TzvBarItemLinks::RenumberLists() {
  for (size_t I = 0; I < FAvailableLinks.size(); ++I) FAvailableLinks[I]->FAvailableIndex = int(I);
  for (size_t I = 0; I < FVisibleLinks.size(); ++I) FVisibleLinks[I]->FVisibleIndex = int(I);
  for (size_t I = 0; I < FShownLinks.size(); ++I) FShownLinks[I]->FShownIndex = int(I);
}

void TzvBarItemLinks::Assign(TPersistent* Source) {
  // While FAssigning is set, SetVisible only records values; the scope guard clears the flag and
  // applies the recorded visibility even if the base Assign throws.
  FAssigning = true;
  TScopeExit Apply([this] {
    FAssigning = false;
    for (int I = 0; I < Count(); ++I) Items(I)->SetVisible(Items(I)->FLoadedVisible);
  });
  TCollection::Assign(Source);
}

void TzvBarItemLinks::RebuildLists() {
  FAvailableLinks.clear();
  FVisibleLinks.clear();
  FShownLinks.clear();
  // At design time every link with an item goes into all three lists in collection order.
  bool Designing = IsDesigning();
  int N = Count();
  for (int I = 0; I < N; ++I) {
    TzvBarItemLink* Link = Items(I);
    Link->FAvailableIndex = Link->FVisibleIndex = Link->FShownIndex = -1;
    // Available means the link has an item whose item is visible; visible also needs the link's
    // own flag.
    if (!Link->FItem || !(Designing || Link->FItem->IsVisible())) continue;
    Link->FAvailableIndex = int(FAvailableLinks.size());
    FAvailableLinks.push_back(Link);
    if (!(Designing || Link->FVisible)) continue;
    Link->FVisibleIndex = int(FVisibleLinks.size());
    FVisibleLinks.push_back(Link);
    // A count of -1 shows every visible link. A count of 0 leaves the shown list empty.
    if (Designing || FRecentItemCount == -1) {
      Link->FShownIndex = int(FShownLinks.size());
      FShownLinks.push_back(Link);
    }
  }
  // Example: visible links A, B, C and D at indices 0 to 3, recent order D, B, A, C, and a count
  // of 2. D and B are taken, then sorted back to bar order as B then D, with shown indices 0 and
  // 1.
  if (!Designing && FRecentItemCount > 0) {
    for (TzvBarItemLink* Link : FRecentOrder) {
      if (int(FShownLinks.size()) >= FRecentItemCount) break;
      if (Link->FVisibleIndex >= 0) FShownLinks.push_back(Link);
    }
    std::sort(FShownLinks.begin(), FShownLinks.end(),
              [](TzvBarItemLink* A, TzvBarItemLink* B) { return A->FVisibleIndex < B->FVisibleIndex; });
    for (size_t I = 0; I < FShownLinks.size(); ++I) FShownLinks[I]->FShownIndex = int(I);
  }
}

void TzvBarItemLinks::MoveInRecentOrder(TzvBarItemLink* ALink, int Position) {
  auto It = std::find(FRecentOrder.begin(), FRecentOrder.end(), ALink);
  if (It == FRecentOrder.end()) return;
  int Current = int(It - FRecentOrder.begin());
  // Example: with the order [A, B, C, D], moving C to 0 rotates the range up to C and gives [C, A,
  // B, D]; moving B to 3 rotates from B to the end and gives [A, C, D, B].
  Position = std::clamp(Position, 0, int(FRecentOrder.size()) - 1);
  if (Current == Position) return;
  if (Position < Current)
    std::rotate(FRecentOrder.begin() + Position, It, It + 1);
  else
    std::rotate(It, It + 1, FRecentOrder.begin() + Position + 1);
}

int TzvBarItemLinks::FittingCount() const {
  // For owners other than TzvBar, every shown link counts as fitting.
  if (!dynamic_cast<TzvBar*>(FOwner)) return ShownCount();
  if (!FBarControl) return 0;
  TRect Client = FBarControl->ClientRect();
  int N = 0;
  for (TzvBarItemLink* Link : FShownLinks) {
    TRect R = Link->FItemRect;
    // Counting stops at the first link whose rectangle is empty or leaves the client area, so
    // later links are not counted even if they fit.
    if (R.Width() <= 0 || R.Height() <= 0) break;
    if (R.Left < Client.Left || R.Top < Client.Top || R.Right > Client.Right || R.Bottom > Client.Bottom) break;
    ++N;
  }
  return N;
}

namespace {
bool Selectable(TzvBarItemLink* Link) { return Link->Item() && Link->Item()->CanSelect(); }
}  // namespace

TzvBarItemLink* TzvBarItemLinks::FirstSelectable() const {
  int N = FittingCount();
  for (int I = 0; I < N; ++I)
    if (Selectable(FShownLinks[size_t(I)])) return FShownLinks[size_t(I)];
  return nullptr;
}

TzvBarItemLink* TzvBarItemLinks::LastSelectable() const {
  for (int I = FittingCount() - 1; I >= 0; --I)
    if (Selectable(FShownLinks[size_t(I)])) return FShownLinks[size_t(I)];
  return nullptr;
}

TzvBarItemLink* TzvBarItemLinks::NextSelectable(TzvBarItemLink* ALink) const {
  int N = FittingCount();
  // A null link, a link that is not shown, or one beyond the fitting range restarts at the first
  // selectable link.
  int Start = ALink && ALink->FShownIndex < N ? ALink->FShownIndex : -1;
  if (Start < 0) return FirstSelectable();
  // Example: with N = 4 and Start = 2, the links at 3, 0, 1 and 2 are tried; the last step can
  // return the starting link itself.
  for (int Step = 1; Step <= N; ++Step) {
    TzvBarItemLink* Link = FShownLinks[size_t((Start + Step) % N)];
    if (Selectable(Link)) return Link;
  }
  return nullptr;
}

TzvBarItemLink* TzvBarItemLinks::PrevSelectable(TzvBarItemLink* ALink) const {
  int N = FittingCount();
  int Start = ALink && ALink->FShownIndex < N ? ALink->FShownIndex : -1;
  if (Start < 0) return LastSelectable();
  for (int Step = 1; Step <= N; ++Step) {
    // Adding N before the modulo keeps the index at zero or above for every step up to N.
    TzvBarItemLink* Link = FShownLinks[size_t((Start - Step + N) % N)];
    if (Selectable(Link)) return Link;
  }
  return nullptr;
}

void TzvBarItemLinks::SetRecentItemCount(int Value) {
  // Only one earlier value is kept, so two calls in a row lose the first count for
  // RestoreRecentItemCount.
  FSavedRecentItemCount = FRecentItemCount;
  FRecentItemCount = Value;
  RebuildLists();
}

void TzvBarItemLinks::RestoreRecentItemCount() {
  FRecentItemCount = FSavedRecentItemCount;
  RebuildLists();
}

int TzvBarItemLinks::CalcRecentItemCount() const {
  // A result of -1 tells RebuildLists to show every visible link.
  if (!FUseRecentItems) return -1;
  int VisibleN = VisibleCount();
  int Result = 0;
  if (VisibleN > 0) {
    auto [MinIt, MaxIt] = std::minmax_element(FVisibleLinks.begin(), FVisibleLinks.end(),
                                              [](auto* A, auto* B) { return A->FUseCount < B->FUseCount; });
    int Min = (*MinIt)->FUseCount, Max = (*MaxIt)->FUseCount;
    int Percents = FBarManager ? FBarManager->MostRecentItemsPercents() : 95;
    // Example: use counts from 0 to 200 at 95 percent give the threshold 0 + MulDiv(200, 5, 100) =
    // 10. Without a manager, 95 is used.
    int Threshold = Min + MulDiv(Max - Min, 100 - Percents, 100);
    // Only the first VisibleN places of the recent order are read, scanning back to the deepest
    // link at or above the threshold; CompactRecentOrder puts the visible links at the front.
    for (int I = std::min(VisibleN, int(FRecentOrder.size())) - 1; I >= 0; --I)
      if (FRecentOrder[size_t(I)]->FUseCount >= Threshold) {
        Result = I + 1;
        break;
      }
  }
  // Needing every visible link, or having no visible links, both give -1.
  return Result == VisibleN ? -1 : Result;
}

void TzvBarItemLinks::ClearItemRects() {
  // Empty rectangles make FittingCount return 0 on a toolbar until the rectangles are set again.
  for (int I = 0; I < Count(); ++I) Items(I)->FItemRect = TRect{};
}

bool TzvBarItemLinks::ContainsItem(TzvBarItem* AItem) const {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->ContainsItem(AItem)) return true;
  return false;
}

TzvBarItemLink* TzvBarItemLinks::FindAccel(WORD Key, TShiftState Shift, TzvBarItemLink* From) const {
  // Alt is removed, so the accelerator only has to agree with Shift and Ctrl.
  Shift.Exclude(ssAlt);
  // The candidates: a toolbar's selectable links that fit, otherwise the visible links.
  std::vector<TzvBarItemLink*> Candidates;
  if (dynamic_cast<TzvBarControl*>(FBarControl)) {
    int N = FittingCount();
    for (int I = 0; I < N; ++I)
      if (Selectable(FShownLinks[size_t(I)])) Candidates.push_back(FShownLinks[size_t(I)]);
  } else {
    // Outside a toolbar, all visible links are candidates, including links that are not shown, and
    // none are checked with Selectable.
    Candidates = FVisibleLinks;
  }
  size_t N = Candidates.size();
  if (N == 0) return nullptr;
  // Start after From (at the first without one) and test From last, so repeated presses walk the matches.
  size_t Start = 0;
  if (From) {
    auto It = std::find(Candidates.begin(), Candidates.end(), From);
    // Example: with candidates [A, B, C] and From = B, the order is C, A, then B.
    if (It != Candidates.end()) Start = size_t(It - Candidates.begin()) + 1;
  }
  // Each character is looked up once per search.
  signed char Known[256];
  // Each entry is -1 for not yet tested, 0 for no match and 1 for a match, indexed by the
  // character as unsigned.
  std::fill(std::begin(Known), std::end(Known), -1);
  for (size_t Step = 0; Step < N; ++Step) {
    TzvBarItemLink* Link = Candidates[(Start + Step) % N];
    char C = AccelCharOf(CaptionOf(Link));
    if (!C) continue;
    signed char& Answer = Known[static_cast<unsigned char>(C)];
    if (Answer < 0) Answer = AccelCharMatches(C, Key, Shift) ? 1 : 0;
    // A matching character is not enough: the item must also accept the accelerator for this link.
    if (Answer && Link->FItem && Link->FItem->HasAccel(Link)) return Link;
  }
  return nullptr;
}

void TzvBarItemLinks::RestoreLoadedState(bool ApplyVisible) {
  // The loop runs backwards, because freeing a link removes it from the collection, and lower
  // indices stay valid.
  for (int I = Count() - 1; I >= 0; --I) {
    TzvBarItemLink* Link = Items(I);
    if (!Link->FItem)
      Link->Free();
    else
      Link->ResetUsage();
  }
  if (ApplyVisible)
    for (int I = 0; I < Count(); ++I) Items(I)->SetVisible(Items(I)->FLoadedVisible);
  std::vector<TzvBarItemLink*> Placed;
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->FLoadedRecentIndex >= 0) Placed.push_back(Items(I));
  std::stable_sort(Placed.begin(), Placed.end(),
                   [](auto* A, auto* B) { return A->FLoadedRecentIndex < B->FLoadedRecentIndex; });
  for (TzvBarItemLink* Link : Placed) {
    // A loaded index beyond the count is skipped, and that link keeps its loaded index and its
    // reset use count.
    if (Link->FLoadedRecentIndex >= Count()) continue;
    Link->FUseCount = Link->FLoadedUseCount;
    MoveInRecentOrder(Link, Link->FLoadedRecentIndex);
    // The loaded index is cleared, so a later call does not apply it again.
    Link->FLoadedRecentIndex = -1;
  }
  RebuildLists();
}

void TzvBarItemLinks::CompactRecentOrder() {
  // Links with a visible index move ahead of the rest, and each group keeps its relative order;
  // this uses the indices from the last rebuild.
  std::stable_partition(FRecentOrder.begin(), FRecentOrder.end(),
                        [](TzvBarItemLink* Link) { return Link->FVisibleIndex >= 0; });
}

void TzvBarItemLinks::CopyUsage(TzvBarItemLinks* Source) {
  // Links are paired by position up to the shorter collection, and only the most-recently-used
  // flag is copied.
  int N = std::min(Count(), Source->Count());
  for (int I = 0; I < N; ++I) Items(I)->FMostRecentlyUsed = Source->Items(I)->FMostRecentlyUsed;
  // Visibility is not reapplied; links without an item are freed, usage is reset and the loaded
  // recent indices are applied.
  RestoreLoadedState(false);
  CompactRecentOrder();
}
