// Bar items: the command components with their events, the click road, radio groups, the caption and
// hint that follow each other, edits and combos, sub items and the items that generate their links.

#include <algorithm>

#include "bars/zvBar.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Text.h"
#include "platform/win/Windows.h"
#include "platform/base/Guards.h"

namespace {

// True only when the link sits in a link collection whose owner is a TzvBar. A null link or a link
// with no collection gives false. HasAccel and AdjustDropDownPoint use it to tell toolbar links
// from menu links.
bool OnToolbar(const TzvBarItemLink* ALink) {
  return ALink && ALink->Links() && dynamic_cast<TzvBar*>(ALink->Links()->Owner()) != nullptr;
}

// The caption as a hint shows it: without its first "&" and its first "...".
std::string HintOfCaption(const std::string& Caption) {
  // Only the first occurrence of each is removed. "&Open..." loses the "&" at 0 to become
  // "Open...", then loses "..." to become "Open"; "A && B" becomes "A & B".
  std::string S = Caption;
  if (size_t P = S.find('&'); P != std::string::npos) S.erase(P, 1);
  if (size_t P = S.find("..."); P != std::string::npos) S.erase(P, 3);
  return S;
}

}  // namespace

// ---- TzvBarItem ----

TzvBarItem::TzvBarItem(TComponent* AOwner) : TComponent(AOwner) {
  // The manager comes from the owner form when the owner is a form. Otherwise it is the first
  // registered manager when a manager list exists, and null when there is no list.
  TzvBarManager* Manager = nullptr;
  if (auto* Form = dynamic_cast<TCustomForm*>(AOwner))
    Manager = GetBarManagerByForm(Form);
  else if (BarManagers)
    Manager = BarManagers->Items(0);
  SetBarManager(Manager);
  // The item owns this bitmap and frees it in the destructor. Its OnChange routes any change,
  // including one made through SetGlyph's Assign, to GlyphChanged.
  FGlyph = New<TBitmap>();
  FGlyph->OnChange = [this](TObject*) { GlyphChanged(); };
}

TzvBarItem::~TzvBarItem() { FreeAndNil(FGlyph); }

void TzvBarItem::BeforeDestruction() {
  // OnDestroy runs while the links still exist. The item then leaves TemporaryItems and its
  // manager, which also notifies the manager. The loop that follows frees the last link each pass
  // and ends only once freeing links has emptied FLinks.
  inherited::BeforeDestruction();
  if (OnDestroy) OnDestroy(this);
  if (TemporaryItems) std::erase(*TemporaryItems, this);
  SetBarManager(nullptr);
  while (!FLinks.empty()) FLinks.back()->Free();
}

// The trailing argument of each Property call is the default value. Caption, Description and Hint
// carry Stored(true) instead of a default.
void TzvBarItem::Publish(TPropertyList& L) {
  using I = TzvBarItem;
  L.Property("Caption", &I::Caption, &I::SetCaption).Stored(true);
  L.Property("Category", &I::Category, &I::SetCategory);
  L.Property("Description", &I::Description, &I::SetDescription).Stored(true);
  L.Property("Enabled", &I::Enabled, &I::SetEnabled, true);
  L.Property("HelpContext", &I::HelpContext, &I::SetHelpContext, 0);
  L.Property("Hint", &I::Hint, &I::SetHint).Stored(true);
  L.Property("Visible", &I::Visible, &I::SetVisible);
  L.Property("OnDestroy", &I::OnDestroy);
}

// Keeps the FItemList of the old manager and the new one in step: the item leaves the old list
// before joining the new one. Setting the same manager again does nothing. The old manager is
// notified only after FBarManager already holds the new value.
void TzvBarItem::SetBarManager(TzvBarManager* Value) {
  if (FBarManager == Value) return;
  TzvBarManager* Old = FBarManager;
  if (Old) std::erase(Old->FItemList, this);
  FBarManager = Value;
  if (FBarManager) FBarManager->FItemList.push_back(this);
  // The customizing window's command list lets the item go.
  if (Old) Old->NotifyItemChanged(this);
}

// An item with a category of -1 reports a manager through HasParent but gives no parent component.
TComponent* TzvBarItem::GetParentComponent() const { return FCategory >= 0 ? FBarManager : nullptr; }
bool TzvBarItem::HasParent() const { return FBarManager != nullptr; }

// Values that are not managers are ignored. BarManagerChanged runs after the switch so subclasses
// can follow the new manager.
void TzvBarItem::SetParentComponent(TComponent* Value) {
  if (auto* Manager = dynamic_cast<TzvBarManager*>(Value)) {
    SetBarManager(Manager);
    BarManagerChanged();
  }
}

void TzvBarItem::SetName(const TComponentName& NewName) { inherited::SetName(NewName); }

// csAncestor and csInline are removed first, and then exactly csDesigning must remain.
// {csDesigning, csInline} gives true; {csDesigning, csLoading} gives false.
bool TzvBarItem::IsDesignState() const {
  TComponentState State = ComponentState() - TComponentState{csAncestor, csInline};
  return State == TComponentState{csDesigning};
}

// ivAlways is always visible. ivInCustomizing is visible only while the manager is customizing.
// Any other value is hidden.
bool TzvBarItem::IsVisible() const {
  return FVisible == ivAlways || (FVisible == ivInCustomizing && FBarManager && FBarManager->IsCustomizing());
}

bool TzvBarItem::GetEnabled() const {
  // While the manager customizes at run time, an item with a category (0 or above) reports enabled
  // whatever FEnabled holds.
  if (FCategory >= 0 && FBarManager && FBarManager->Customizing() && !FBarManager->Designing()) return true;
  return FEnabled;
}

TzvBarItemLink* TzvBarItem::ActiveLink() const {
  // Returns the first link whose control is active, and null when no link has an active control.
  for (TzvBarItemLink* Link : FLinks)
    if (Link->Control() && Link->Control()->Active()) return Link;
  return nullptr;
}

void TzvBarItem::ForEachControl(const std::function<void(TzvBarItemLink*, TzvBarItemControl*)>& Proc) const {
  // The loop runs over a copy of FLinks, so Proc may add or remove links without breaking the
  // iteration. Links that have no control are skipped.
  for (TzvBarItemLink* Link : std::vector<TzvBarItemLink*>(FLinks))
    if (Link->Control()) Proc(Link, Link->Control());
}

// ---- setters ----

void TzvBarItem::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  // Whether the hint follows is decided before the caption changes. Sub items never follow. Other
  // items follow when the hint is empty or its short part equals the old caption's hint form.
  // Caption "&Open..." with hint "Open|Opens a file", set to "&Save", gives hint "Save|Opens a
  // file".
  bool HintFollows = !Is<TCustomzvBarSubItem>(this) &&
                     (FHint.empty() || GetShortHint(FHint) == HintOfCaption(FCaption));
  FCaption = Value;
  // While loading, only the caption is stored: the hint and the controls are left as they are.
  if (IsLoading()) return;
  if (HintFollows) {
    size_t Bar = FHint.find('|');
    // Anything from the first "|" onward, the long hint, is kept as it was.
    FHint = HintOfCaption(Value) + (Bar == std::string::npos ? std::string() : FHint.substr(Bar));
  }
  CaptionChanged();
}

void TzvBarItem::SetCategory(int Value) {
  if (FCategory == Value) return;
  // While loading, any category is taken unchecked.
  if (IsLoading()) {
    FCategory = Value;
    return;
  }
  // Once loaded, and with a manager, an index out of range is dropped silently: with 3 categories,
  // -1 and 3 leave FCategory unchanged. Without a manager any value is taken.
  if (FBarManager && (Value < 0 || Value >= FBarManager->Categories()->Count())) return;
  FCategory = Value;
  if (FBarManager) FBarManager->Changed();
}

void TzvBarItem::SetDescription(const std::string& Value) {
  if (FDescription == Value) return;
  FDescription = Value;
  if (FBarManager && !IsLoading()) FBarManager->NotifyItemChanged(this);
}

void TzvBarItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  if (!IsLoading()) EnabledChanged();
}

// Copies into the owned bitmap. Its OnChange then calls GlyphChanged.
void TzvBarItem::SetGlyph(TBitmap* Value) { FGlyph->Assign(Value); }

void TzvBarItem::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (!IsLoading()) GlyphChanged();
}

void TzvBarItem::SetShortCut(TShortCut Value) {
  if (FShortCut == Value) return;
  FShortCut = Value;
  if (!IsLoading()) ShortCutChanged();
}

void TzvBarItem::SetVisible(TzvBarItemVisible Value) {
  // While loading, the value waits in FLoadedVisible and FVisible stays as it was. ApplyVisible is
  // the same change without this loading check.
  if (IsLoading()) {
    FLoadedVisible = Value;
    return;
  }
  if (FVisible == Value) return;
  FVisible = Value;
  VisibleChanged();
}

void TzvBarItem::ApplyVisible(TzvBarItemVisible Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  VisibleChanged();
}

// ---- notifications ----

void TzvBarItem::CaptionChanged() {
  // A link with udCaption in UserDefine keeps its own caption, so its control is not told. The
  // manager is notified either way.
  ForEachControl([](TzvBarItemLink* Link, TzvBarItemControl* C) {
    if (!Link->UserDefine().Contains(udCaption)) C->CaptionChanged();
  });
  if (FBarManager) FBarManager->NotifyItemChanged(this);
}

void TzvBarItem::EnabledChanged() {
  // Every control is told, whatever its link's UserDefine holds, and the manager is not notified.
  ForEachControl([](TzvBarItemLink*, TzvBarItemControl* C) { C->EnabledChanged(); });
}

void TzvBarItem::GlyphChanged() {
  // A link with udGlyph in UserDefine keeps its own glyph, so its control is skipped.
  ForEachControl([](TzvBarItemLink* Link, TzvBarItemControl* C) {
    if (!Link->UserDefine().Contains(udGlyph)) C->GlyphChanged();
  });
  if (FBarManager) FBarManager->NotifyItemChanged(this);
}

// The base rule: an item offers an accelerator exactly when it is enabled. Subclasses narrow this
// per link.
bool TzvBarItem::HasAccel(TzvBarItemLink*) const { return GetEnabled(); }

void TzvBarItem::ShortCutChanged() {
  ForEachControl([](TzvBarItemLink*, TzvBarItemControl* C) { C->ShortCutChanged(); });
  if (FBarManager) FBarManager->NotifyItemChanged(this);
}

void TzvBarItem::RepaintControls() {
  // The selected control of an active bar is not repainted.
  ForEachControl([](TzvBarItemLink*, TzvBarItemControl* C) {
    TCustomzvBarControl* Bar = C->Parent();
    if (Bar && Bar->SelectedControl() == C && Bar->Active()) return;
    C->Repaint();
  });
}

void TzvBarItem::SizeChanged() {
  // Done holds each bar already handled, so a bar showing several links of this item is rebuilt
  // once. A bar is left alone while it is active and its selected control belongs to this item.
  std::vector<TCustomzvBarControl*> Done;
  for (TzvBarItemLink* Link : std::vector<TzvBarItemLink*>(FLinks)) {
    TCustomzvBarControl* Bar = Link->Links() ? Link->Links()->BarControl() : nullptr;
    if (!Bar || std::find(Done.begin(), Done.end(), Bar) != Done.end()) continue;
    Done.push_back(Bar);
    bool Selected = Bar->SelectedControl() && Bar->SelectedControl()->ItemLink() &&
                    Bar->SelectedControl()->ItemLink()->Item() == this;
    if (!Selected || !Bar->Active()) Bar->Rebuild();
  }
}

void TzvBarItem::VisibleChanged() {
  // Nothing happens while the item is being destroyed.
  if (ComponentState().Contains(csDestroying)) return;
  bool Locked = FBarManager && FBarManager->UpdateLocked();
  // Updates stay locked during the loop. The TScopeExit puts back the earlier lock state and
  // notifies the manager on every exit, an exception included.
  if (FBarManager) FBarManager->SetLockUpdate(true);
  TScopeExit Restore([this, Locked] {
    if (!FBarManager) return;
    FBarManager->SetLockUpdate(Locked);
    FBarManager->NotifyItemChanged(this);
  });
  bool Now = IsVisible();
  for (TzvBarItemLink* Link : std::vector<TzvBarItemLink*>(FLinks)) {
    if (Link->Links()) Link->Links()->RebuildLists();
    // When shown, a missing control is created before it is told. When hidden, the control is told
    // while it still exists and is destroyed afterwards.
    if (Now) {
      if (!Link->Control()) Link->CreateControl();
      if (Link->Control()) Link->Control()->VisibleChanged();
    } else if (Link->Control()) {
      Link->Control()->VisibleChanged();
      Link->DestroyControl();
    }
  }
}

// ---- the click road ----

void TzvBarItem::Click() {
  // DirectClick runs only when CanClick allows it.
  if (CanClick()) DirectClick();
}

void TzvBarItem::DirectClick() {
  // A disabled item ignores the click. The manager's DoClickItem runs before DoClick. An exception
  // from either goes to Application->HandleException and does not leave this method; with no
  // Application it is dropped.
  if (!GetEnabled()) return;
  try {
    if (FBarManager) FBarManager->DoClickItem(this);
    DoClick();
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TzvBarItem::DoClick() {
  if (OnClick) OnClick(this);
}

namespace {
// Tells whether a component was freed while a call ran.
class TItemWatch : public TComponent {
  ZV_CLASS(TItemWatch, TComponent)

 public:
  // The watcher registers for the watched component's free notice. The destructor unregisters only
  // while the component is still alive, because a freed one can no longer be called.
  explicit TItemWatch(TComponent* AWatched) : TComponent(nullptr), FWatched(AWatched) { AWatched->FreeNotification(this); }
  ~TItemWatch() override {
    if (!Freed) FWatched->RemoveFreeNotification(this);
  }
  bool Freed = false;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // An opRemove for the watched component is the sign that it was freed.
    if (Operation == opRemove && AComponent == FWatched) Freed = true;
  }

 private:
  TComponent* FWatched;
};
}  // namespace

void TzvBarItem::ControlClick(TzvBarItemLink* ALink) {
  // Control and Bar are null for a null link or a link without a control. BarRef lets the end of
  // the method check whether the bar still shows the control.
  TzvBarItemControl* Control = ALink ? ALink->Control() : nullptr;
  TCustomzvBarControl* Bar = Control ? Control->Parent() : nullptr;
  TBarControlRef BarRef = BarControlRef(Bar);
  bool InMenu = Bar && Bar->IsMenu();
  bool Closes = !Control || Control->ClosesMenusOnClick();
  if (InMenu && Is<TzvBarButtonControl>(Control)) PlayMenuSound(1);
  // Usage is counted on the source link, which a generated copy points to, and also on the clicked
  // copy. Exceptions from counting are swallowed so that the click itself still runs.
  if (ALink && Closes) {
    TzvBarItemLink* Source = ALink->SourceLink() ? ALink->SourceLink() : ALink;
    try {
      Source->BumpUsage(true);
      if (Source != ALink) {
        try {
          ALink->BumpUsage(true);
        } catch (...) {
        }
      }
    } catch (...) {
    }
  }
  // The control looks pressed during the command only with FUnclickAfterDoing set, and only when
  // it keeps menus open or is not in a menu.
  bool PressedLook = Control && FUnclickAfterDoing && (!Closes || !InMenu);
  if (PressedLook) Control->SetPressed(true);
  // Closing a menu may free the clicked link (a generated one) with its control: keep what the click needs.
  TzvBarItemLink* ClickLink = ALink && ALink->SourceLink() ? ALink->SourceLink() : ALink;
  // Taken before CloseAll, since closing may free the control.
  bool Clickable = Control ? Control->CanClick() : CanClick();
  // Menus disappear before the command runs.
  if (Control && Closes && Bar) Bar->CloseAll();
  if (Clickable) {
    // The command may free this item.
    TItemWatch Watch(this);
    // FClickItemLink exposes the link during the command. It is cleared afterwards only when the
    // watch shows the item survived, because a freed item must not be written to.
    FClickItemLink = ClickLink;
    DirectClick();
    if (!Watch.Freed) FClickItemLink = nullptr;
  }
  // The bar (and the control with it) may be gone after the command.
  if (PressedLook && IsItemControlShown(BarRef, Control)) Control->SetPressed(false);
}

// ---- TzvBarButton ----

void TzvBarButton::Publish(TPropertyList& L) {
  using B = TzvBarButton;
  // The trailing argument of each Property call is the default value.
  L.Property("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp, false);
  L.Property("ButtonStyle", &B::ButtonStyle, &B::SetButtonStyle, bsDefault);
  L.Property("CloseSubMenuOnClick", &B::CloseSubMenuOnClick, &B::SetCloseSubMenuOnClick, true);
  L.Property("DropDownEnabled", &B::DropDownEnabled, &B::SetDropDownEnabled, true);
  L.Property("UnclickAfterDoing", &B::UnclickAfterDoing, &B::SetUnclickAfterDoing, true);
  L.Property("GroupIndex", &B::GroupIndex, &B::SetGroupIndex, 0);
  L.Property("Down", &B::Down, &B::SetDown, false);
  L.Property("DropDownMenu", &B::DropDownMenu, &B::SetDropDownMenu);
  L.Property("Glyph", &B::Glyph, &B::SetGlyph);
  L.Property("ImageIndex", &B::ImageIndex, &B::SetImageIndex, -1);
  L.Property("PaintStyle", &B::PaintStyle, &B::SetPaintStyle, psStandard);
  L.Property("ShortCut", &B::ShortCut, &B::SetShortCut, TShortCut(0));
  L.Property("OnClick", &B::OnClick);
}

void TzvBarButton::SetDown(bool Value) {
  // A press is refused unless the style is bsChecked; a release is always accepted. WasDown is the
  // button of the same nonzero group that is down before the change. While loading, only FDown is
  // set, with no notice and no group handling.
  if (FDown == Value || (Value && FButtonStyle != bsChecked)) return;
  auto InGroup = [this](TzvBarItem* Item) {
    auto* B = dynamic_cast<TzvBarButton*>(Item);
    return B && B->FGroupIndex == FGroupIndex ? B : nullptr;
  };
  TzvBarButton* WasDown = nullptr;
  if (Value && FGroupIndex != 0 && !IsLoading() && FBarManager) {
    for (TzvBarItem* Item : FBarManager->FItemList)
      if (auto* B = InGroup(Item); B && B->FDown) {
        WasDown = B;
        break;
      }
  }
  FDown = Value;
  if (IsLoading()) return;
  DownChanged();
  if (FButtonStyle != bsChecked || FGroupIndex == 0 || !FBarManager) return;
  // Pressing a button releases the one that was down before. Only that second call runs with Value
  // false, so the chain ends there.
  if (Value) {
    if (WasDown && WasDown != this) WasDown->SetDown(false);
    return;
  }
  // On a release with AllowAllUp off, a group left with no button down gets one back. With A and B
  // in group 1 and B down, releasing B presses A, the first in the manager's list. If B comes
  // first, B is pressed again. FDown is set directly, so no recursion follows.
  if (FAllowAllUp) return;
  TzvBarButton* First = nullptr;
  for (TzvBarItem* Item : FBarManager->FItemList) {
    auto* B = InGroup(Item);
    if (!B) continue;
    if (B->FDown) return;
    if (!First) First = B;
  }
  if (First) {
    // The first of the group takes the press; when that is this button, the release is undone.
    First->FDown = true;
    First->DownChanged();
  }
}

void TzvBarButton::SetAllowAllUp(bool Value) {
  // Every button of the same nonzero group in the manager gets the same flag, so the group shares
  // one AllowAllUp value.
  FAllowAllUp = Value;
  if (FGroupIndex == 0 || !FBarManager) return;
  for (TzvBarItem* Item : FBarManager->FItemList)
    if (auto* B = dynamic_cast<TzvBarButton*>(Item); B && B->FGroupIndex == FGroupIndex) B->FAllowAllUp = Value;
}

void TzvBarButton::SetButtonStyle(TzvBarButtonStyle Value) {
  // Any style change releases the button. The manager is notified even while loading.
  if (FButtonStyle == Value) return;
  FButtonStyle = Value;
  SetDown(false);
  if (!IsLoading()) ButtonStyleChanged();
  if (FBarManager) FBarManager->NotifyItemChanged(this);
}

void TzvBarButton::SetGroupIndex(int Value) {
  // A button that is not bsChecked always gets group 0: SetGroupIndex(2) on a bsDefault button
  // stores 0. A changed index also releases the button.
  int NewValue = FButtonStyle == bsChecked ? Value : 0;
  if (FGroupIndex == NewValue) return;
  FGroupIndex = NewValue;
  SetDown(false);
}

void TzvBarButton::SetDropDownEnabled(bool Value) {
  if (FDropDownEnabled == Value) return;
  FDropDownEnabled = Value;
  if (!IsLoading()) DropDownEnabledChanged();
}

void TzvBarButton::SetPaintStyle(TzvBarPaintStyle Value) {
  if (FPaintStyle == Value) return;
  FPaintStyle = Value;
  if (!IsLoading()) PaintStyleChanged();
}

// FreeNotification lets Notification clear the pointer when the menu is freed.
void TzvBarButton::SetDropDownMenu(TzvBarPopupMenu* Value) {
  if (FDropDownMenu == Value) return;
  FDropDownMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TzvBarButton::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDropDownMenu) FDropDownMenu = nullptr;
}

bool TzvBarButton::HasAccel(TzvBarItemLink* ALink) const {
  // Off a toolbar, any enabled button offers an accelerator. On a toolbar, it does so only when
  // the link's paint style or the control's real paint style shows the caption.
  if (!GetEnabled()) return false;
  if (!OnToolbar(ALink)) return true;
  auto Shows = [](TzvBarPaintStyle S) { return S == psCaption || S == psCaptionGlyph; };
  return Shows(ALink->GetPaintStyle()) || (ALink->Control() && Shows(ALink->Control()->RealPaintStyle()));
}

void TzvBarButton::Click() {
  // The toggle happens before the base Click, so OnClick already sees the new Down state. A
  // release can still be undone by the group rule.
  if (FButtonStyle == bsChecked && GetEnabled()) SetDown(!FDown);
  inherited::Click();
}

namespace {
template <class C>
void TellButtons(const TzvBarItem* Item, void (C::*Op)(), bool SkipUserPaintStyle = false) {
  for (int I = 0; I < Item->LinkCount(); ++I) {
    TzvBarItemLink* Link = Item->Links(I);
    if (SkipUserPaintStyle && Link->UserDefine().Contains(udPaintStyle)) continue;
    if (auto* Control = dynamic_cast<C*>(Link->Control())) (Control->*Op)();
  }
}
}  // namespace

void TzvBarButton::ButtonStyleChanged() { TellButtons(this, &TzvBarButtonControl::ButtonStyleChanged); }
void TzvBarButton::DownChanged() { TellButtons(this, &TzvBarButtonControl::DownChanged); }
void TzvBarButton::DropDownEnabledChanged() { TellButtons(this, &TzvBarButtonControl::DropDownEnabledChanged); }
void TzvBarButton::PaintStyleChanged() { TellButtons(this, &TzvBarButtonControl::PaintStyleChanged, true); }

void TzvBarButton::DropDown(int X, int Y, bool AByMouse) {
  // Nothing opens without a drop-down menu. Opener is null when no link is active or when the
  // active control is not a button control.
  if (!FDropDownMenu) return;
  TzvBarPopupMenu* Menu = FDropDownMenu;
  TzvBarItemLink* Link = ActiveLink();
  auto* Opener = Link ? dynamic_cast<TzvBarButtonControl*>(Link->Control()) : nullptr;
  // The menu opens beside a button in a menu or on a vertical bar, else below it.
  int OwnerWidth = 0, OwnerHeight = 0;
  // Only one of the two sizes is passed: the item's width when the menu opens beside it, the
  // item's height when it opens below. The other stays 0, and both stay 0 with no active link.
  if (Link) {
    TRect R = Link->ItemRect();
    TCustomzvBarControl* Bar = Link->Links() ? Link->Links()->BarControl() : nullptr;
    if (Bar && (Bar->IsMenu() || IsVerticalBar(Bar)))
      OwnerWidth = R.Width();
    else
      OwnerHeight = R.Height();
  }
  // The button's own handling runs the menu: no loop of the popup menu's.
  TScopeExit Restore([Menu, Saved = Menu->NoModalLoop()] { Menu->SetNoModalLoop(Saved); });
  Menu->SetNoModalLoop(true);
  // The saved NoModalLoop value is restored on every exit by the TScopeExit above.
  Menu->PopupEx(X, Y, OwnerWidth, OwnerHeight, Opener && Opener->PressedByMouse());
  auto* Window = dynamic_cast<TzvBarSubMenuControl*>(Menu->ItemLinks()->BarControl());
  if (!Window) return;
  // The submenu window learns its opener button. When the menu was opened by keyboard, the first
  // selectable link is selected.
  Window->SetOpenerButton(Opener);
  if (!AByMouse)
    if (TzvBarItemLink* First = Menu->ItemLinks()->FirstSelectable(); First && First->Control())
      Window->SelectItem(First->Control());
}

// ---- window items and edits ----

void TzvBarWindowItem::Publish(TPropertyList& L) {
  using W = TzvBarWindowItem;
  L.Property("Text", &W::Text, &W::SetText).Stored(true);
  L.Property("OnChange", &W::OnChange);
  L.Property("OnCurChange", &W::OnCurChange);
  L.Property("OnEnter", &W::OnEnter);
  L.Property("OnExit", &W::OnExit);
  L.Property("OnKeyDown", &W::OnKeyDown);
  L.Property("OnKeyPress", &W::OnKeyPress);
  L.Property("OnKeyUp", &W::OnKeyUp);
}

void TzvBarWindowItem::SetText(const std::string& Value) {
  // Repaints happen both before and after DoChange. Controls thus show the new text while OnChange
  // runs and also after anything the handler changes.
  if (FText == Value) return;
  FText = Value;
  RepaintControls();
  DoChange();
  RepaintControls();
}

std::string TzvBarWindowItem::CurText() const {
  // While a link is active, the text comes from its window control, which may hold unsaved edits;
  // otherwise it is the stored FText.
  TzvBarItemLink* Link = ActiveLink();
  auto* Control = Link ? dynamic_cast<TzvBarWinControl*>(Link->Control()) : nullptr;
  if (!Control) return FText;
  std::string S;
  Control->GetText(S);
  return S;
}

void TzvBarWindowItem::SetCurText(const std::string& Value) {
  TzvBarItemLink* Link = ActiveLink();
  // Without an active link, the value goes through SetText and fires OnChange. With one, only the
  // control's text changes and FText stays. If that control is not a window control, nothing
  // happens.
  if (!Link) {
    SetText(Value);
    return;
  }
  if (auto* Control = dynamic_cast<TzvBarWinControl*>(Link->Control())) Control->SetText(Value);
}

TzvBarItemLink* TzvBarWindowItem::EditingLink() const {
  // The active link counts only while its edit window has the keyboard focus.
  TzvBarItemLink* Link = ActiveLink();
  auto* Control = Link ? dynamic_cast<TzvBarWinControl*>(Link->Control()) : nullptr;
  HWND Focus = GetFocus();
  return Control && Control->EditWindow() && Focus == Control->EditWindow() ? Link : nullptr;
}

void TzvBarWindowItem::DoChange() {
  // OnChange is held back while loading; the other Do methods have no such check.
  if (!IsLoading() && OnChange) OnChange(this);
}
void TzvBarWindowItem::DoCurChange() {
  if (OnCurChange) OnCurChange(this);
}
void TzvBarWindowItem::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TzvBarWindowItem::DoExit() {
  if (OnExit) OnExit(this);
}
void TzvBarWindowItem::DoKeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TzvBarWindowItem::DoKeyPress(char32_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}
void TzvBarWindowItem::DoKeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TzvBarEdit::Publish(TPropertyList& L) {
  using E = TzvBarEdit;
  L.Property("Glyph", &E::Glyph, &E::SetGlyph);
  L.Property("ImageIndex", &E::ImageIndex, &E::SetImageIndex, -1);
  L.Property("MaxLength", &E::MaxLength, &E::SetMaxLength, 0);
  L.Property("ReadOnly", &E::ReadOnly, &E::SetReadOnly, false);
  L.Property("Width", &E::Width, &E::SetWidth);
  L.Property("OnClick", &E::OnClick);
}

// Any value below 1 becomes 0, so -5 and 0 both store 0. Controls are not told.
void TzvBarEdit::SetMaxLength(int Value) { FMaxLength = Value < 1 ? 0 : Value; }

void TzvBarEdit::SetWidth(int Value) {
  // CheckUserWidth sees the value before it is compared with FWidth.
  CheckUserWidth(Value);
  if (FWidth == Value) return;
  FWidth = Value;
  if (!IsLoading()) WidthChanged();
}

void TzvBarEdit::WidthChanged() {
  // A link with udWidth in UserDefine keeps its own width and is skipped.
  for (int I = 0; I < LinkCount(); ++I) {
    TzvBarItemLink* Link = Links(I);
    if (Link->UserDefine().Contains(udWidth)) continue;
    if (auto* Control = dynamic_cast<TzvBarEditControl*>(Link->Control())) Control->WidthChanged();
  }
}

// Edits offer an accelerator only off a toolbar, and only when enabled.
bool TzvBarEdit::HasAccel(TzvBarItemLink* ALink) const { return GetEnabled() && !OnToolbar(ALink); }

// ---- combos ----

TCustomzvBarCombo::~TCustomzvBarCombo() { FreeAndNil(FMeasureCanvas); }

void TCustomzvBarCombo::Publish(TPropertyList& L) {
  using C = TCustomzvBarCombo;
  L.Property("ShowEditor", &C::ShowEditor, &C::SetShowEditor, true);
  L.Property("OnCheckKeyForDropDownWindow", &C::OnCheckKeyForDropDownWindow);
  L.Property("OnCloseUp", &C::OnCloseUp);
  L.Property("OnDropDown", &C::OnDropDown);
  L.Property("OnGetDropDownWindow", &C::OnGetDropDownWindow);
}

bool TCustomzvBarCombo::CheckKeyForDropDownWindow(WORD Key, TShiftState Shift) {
  // By default Tab, Enter and Escape are refused. The handler may overwrite AcceptKey in either
  // direction.
  bool AcceptKey = Key != VK_TAB && Key != VK_RETURN && Key != VK_ESCAPE;
  if (OnCheckKeyForDropDownWindow) OnCheckKeyForDropDownWindow(this, Key, Shift, AcceptKey);
  return AcceptKey;
}

TCanvas* TCustomzvBarCombo::GetCanvas() {
  // While painting, the paint canvas is used. Otherwise a measuring canvas is created once and
  // freed in the destructor. Its font is copied from the manager on each call, so it follows font
  // changes.
  if (FPaintCanvas) return FPaintCanvas;
  // Measuring needs no window: a canvas over a memory context with the bars' font.
  if (!FMeasureCanvas) FMeasureCanvas = New<TMeasureCanvas>();
  if (FBarManager) FMeasureCanvas->Font()->Assign(FBarManager->Font());
  return FMeasureCanvas;
}

void TCustomzvBarCombo::DrawValue(TRect ARect, TzvBarItemLink* ALink) {
  TCanvas* Canvas = GetCanvas();
  Canvas->Brush()->SetColor(clWindow);
  Canvas->FillRect(ARect);
  // The text sits 1 pixel in from the left and 2 pixels in from the right of the filled rectangle.
  ARect.Left += 1;
  ARect.Right -= 2;
  std::string Fitted;
  // The link being edited shows the live text; every other link shows FText. FitTextToRect fits
  // the text to the inset rectangle.
  FitTextToRect(Canvas->Handle(), ALink && ALink == EditingLink() ? CurText() : FText, ARect, Fitted);
  Canvas->Font()->SetColor(clWindowText);
  SetBkMode(Canvas->Handle(), OPAQUE);
  DrawText(Canvas->Handle(), Fitted.c_str(), int(Fitted.size()), &ARect, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

HWND TCustomzvBarCombo::GetDropDownWindow() {
  // A drop-down window exists only when OnGetDropDownWindow supplies one; otherwise the result is
  // null.
  HWND Window = nullptr;
  if (OnGetDropDownWindow) OnGetDropDownWindow(this, Window);
  return Window;
}

void TCustomzvBarCombo::CloseUp() {
  if (HWND Window = GetDropDownWindow()) ShowWindow(Window, SW_HIDE);
  if (OnCloseUp) OnCloseUp(this);
}

TPoint TCustomzvBarCombo::AdjustDropDownPoint(TPoint P, int DW, int DH) const {
  // With no active link, W and H are 0 and the window opens below the point.
  int W = 0, H = 0;
  bool Beside = false;
  if (TzvBarItemLink* Link = ActiveLink()) {
    W = Link->ItemRect().Width();
    H = Link->ItemRect().Height();
    TCustomzvBarControl* Bar = Link->Links() ? Link->Links()->BarControl() : nullptr;
    Beside = !OnToolbar(Link) || IsVerticalBar(Bar);
  }
  TRect Work{};
  GetWorkArea(P, Work);
  if (Beside) {
    // Beside a menu item or a vertical bar, the window flips left only when it overflows on the
    // right and more room lies left. With a work area of 0..1000, P.X 900, DW 200 and W 100: 1100
    // > 1000 and 800 > 100, so P.X becomes 600. Vertically it is only pulled up.
    if (P.X + DW > Work.Right && P.X - W - Work.Left > Work.Right - P.X) P.X = P.X - DW - W;
    if (P.Y + DH > Work.Bottom) P.Y = Work.Bottom - DH;
  } else {
    // Below an item, the window is pulled in from the right. It flips above only when it overflows
    // the bottom and there is more room above than below.
    if (P.X + DW > Work.Right) P.X = Work.Right - DW;
    if (P.Y + DH > Work.Bottom && P.Y - H - Work.Top > Work.Bottom - P.Y) P.Y = P.Y - H - DH;
  }
  // Nothing opens past the work area's left or top edge.
  P.X = std::max(P.X, Work.Left);
  P.Y = std::max(P.Y, Work.Top);
  return P;
}

void TCustomzvBarCombo::DropDown(int X, int Y) {
  // Without a manager nothing happens, not even OnDropDown.
  if (!FBarManager) return;
  HWND Window = GetDropDownWindow();
  TPoint P{X, Y};
  if (Window) {
    TRect R{};
    GetWindowRect(Window, &R);
    // The position comes from the window's size before OnDropDown runs. The window is moved and
    // shown without activation only afterwards, and AfterDropDown runs in every case.
    P = AdjustDropDownPoint(P, R.Width(), R.Height());
  }
  if (OnDropDown) OnDropDown(this);
  if (Window) {
    SetWindowPos(Window, nullptr, P.X, P.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(Window, SW_SHOWNA);
  }
  AfterDropDown();
}

bool TCustomzvBarCombo::IsDroppedDown() const {
  TzvBarItemLink* Link = ActiveLink();
  // Dropped down means the active link's combo control reports so.
  auto* Control = Link ? dynamic_cast<TCustomzvBarComboControl*>(Link->Control()) : nullptr;
  return Control && Control->DroppedDown();
}

TzvBarCustomCombo::TzvBarCustomCombo(TComponent* AOwner) : TCustomzvBarCombo(AOwner) {
  FItems = New<TStringList>();
  // Any change to the list goes to ItemsChanged.
  FItems->OnChange = [this](TObject* Sender) { ItemsChanged(Sender); };
}

TzvBarCustomCombo::~TzvBarCustomCombo() {
  FreeAndNil(FListBox);
  FreeAndNil(FItems);
}

void TzvBarCustomCombo::Publish(TPropertyList& L) {
  using C = TzvBarCustomCombo;
  L.Property("DropDownCount", &C::DropDownCount, &C::SetDropDownCount, 8);
  L.Property("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth, 0);
  L.Property("OnDrawItem", &C::OnDrawItem);
  L.Property("OnMeasureItem", &C::OnMeasureItem);
}

void TzvBarCustomCombo::SetItemIndex(int Value) {
  // An out-of-range value becomes -1: with 3 entries, 5 gives -1.
  if (Value < 0 || Value >= FItems->Count()) Value = -1;
  if (FItemIndex == Value) return;
  FItemIndex = Value;
  std::string S = Value < 0 ? std::string() : FItems->Strings(Value);
  // When the text stays the same, for example a second entry with equal text, only a repaint and
  // DoChange mark the new entry.
  if (S != FText) {
    SetText(S);
  } else {
    RepaintControls();
    DoChange();
    RepaintControls();
  }
}

void TzvBarCustomCombo::SetText(const std::string& Value) {
  // The index is looked up again only when the current entry's text differs, and IndexOf finds the
  // first match. With entries ["a","a"] at index 1, SetText("a") keeps index 1.
  const int Was = FItemIndex;
  if (FItemIndex == -1 || FItemIndex >= FItems->Count() || FItems->Strings(FItemIndex) != Value)
    FItemIndex = FItems->IndexOf(Value);
  // Entries may share a text (or the empty one): the controls show the entry, so a new entry under the
  // same text is repainted too.
  if (FItemIndex != Was && Value == Text()) RepaintControls();
  // When the index moved but the text did not, the inherited SetText returns early, which is why
  // the repaint above is needed.
  inherited::SetText(Value);
}

void TzvBarCustomCombo::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  // After sorting, the index is found again from the text, taking the first match.
  FItems->SetSorted(Value);
  FItemIndex = FItems->IndexOf(FText);
}

void TzvBarCustomCombo::ItemsChanged(TObject*) {
  // A list that shrank below the index clears the selection, and with it the text through SetText.
  // Otherwise the controls repaint.
  if (FItemIndex >= FItems->Count())
    SetItemIndex(-1);
  else
    RepaintControls();
}

int TzvBarCustomCombo::CurItemIndex() const {
  // The live index from the control being edited, else FItemIndex.
  TzvBarItemLink* Link = EditingLink();
  auto* Control = Link ? dynamic_cast<TzvBarComboControl*>(Link->Control()) : nullptr;
  return Control ? Control->CurIndex() : FItemIndex;
}

int TzvBarCustomCombo::ItemHeights(int AIndex) {
  int Height = 0;
  MeasureItem(AIndex, Height);
  return Height;
}

int TzvBarCustomCombo::FindItem(const std::string& S) const {
  // The match ignores case. The first entry that starts with S wins. Otherwise the entry sharing
  // the longest common start wins, the earlier one on a tie. No shared character, or an empty S,
  // gives -1. With "Apple" and "Apricot", "apx" gives 0 and "apr" gives 1.
  if (S.empty()) return -1;
  std::string Upper = AnsiUpperCase(S);
  int Best = -1;
  size_t BestLength = 0;
  for (int I = 0; I < FItems->Count(); ++I) {
    std::string Item = AnsiUpperCase(FItems->Strings(I));
    if (Item.compare(0, Upper.size(), Upper) == 0) return I;
    size_t N = 0;
    while (N < Item.size() && N < Upper.size() && Item[N] == Upper[N]) ++N;
    if (N > BestLength) {
      BestLength = N;
      Best = I;
    }
  }
  return Best;
}

bool TzvBarCustomCombo::CheckKeyForDropDownWindow(WORD Key, TShiftState Shift) {
  // Only unshifted Up, Down, PageUp and PageDown go to the list. OnCheckKeyForDropDownWindow is
  // not consulted here.
  return Shift.Empty() && (Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT);
}

void TzvBarCustomCombo::DrawValue(TRect ARect, TzvBarItemLink* ALink) {
  // The link being edited shows the control's current entry, others show FItemIndex. The drawing
  // state passed on is empty.
  auto* Control = ALink && ALink == EditingLink() ? dynamic_cast<TzvBarComboControl*>(ALink->Control()) : nullptr;
  DrawItem(Control ? Control->CurIndex() : FItemIndex, ARect, {});
}

void TzvBarCustomCombo::DrawItem(int AIndex, TRect ARect, TOwnerDrawState AState) {
  TCanvas* Canvas = GetCanvas();
  // A handler does all the drawing. Otherwise the rectangle is filled and the text drawn 1 pixel
  // in, with FText shown for an out-of-range index. The focus rectangle is drawn in both cases.
  if (OnDrawItem) {
    OnDrawItem(this, AIndex, ARect, AState);
  } else {
    Canvas->FillRect(ARect);
    std::string S = AIndex < 0 || AIndex >= FItems->Count() ? FText : FItems->Strings(AIndex);
    Canvas->TextOut(ARect.Left + 1, ARect.Top, S);
  }
  if (AState.Contains(odFocused)) Canvas->DrawFocusRect(ARect);
}

int TzvBarCustomCombo::CalcDropDownWidth() {
  // A scroll bar is reserved when there are more entries than DropDownCount.
  bool Scrolls = FItems->Count() > FDropDownCount;
  int ScrollWidth = Scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  int W = FDropDownWidth;
  // Without a fixed width, the item width less 4 and less the scroll bar is the start, and the
  // widest entry can only raise it. With item width 120, no scroll bar and a widest entry of 150:
  // 116 becomes 150, and 154 is returned.
  if (FDropDownWidth < 1) {
    if (TzvBarItemLink* Link = ActiveLink()) W = Link->ItemRect().Width() - 4;
    W -= ScrollWidth;
    for (int I = 0; I < FItems->Count(); ++I) {
      int ItemWidth = 0;
      MeasureItemWidth(I, ItemWidth);
      W = std::max(W, ItemWidth);
    }
  }
  return W + 4 + ScrollWidth;
}

void TzvBarCustomCombo::MeasureItem(int AIndex, int& AHeight) {
  // FItemHeight comes first, then FMeasuringRowHeight, then the height of "Qq" on the canvas.
  // OnMeasureItem may still change the result.
  AHeight = FItemHeight > 0           ? FItemHeight
            : FMeasuringRowHeight > 0 ? FMeasuringRowHeight
                                      : GetCanvas()->TextHeight("Qq");
  if (OnMeasureItem) OnMeasureItem(this, AIndex, AHeight);
}

void TzvBarCustomCombo::MeasureItemWidth(int AIndex, int& AWidth) {
  // Each entry is measured as its text width plus 2.
  AWidth = GetCanvas()->TextWidth(FItems->Strings(AIndex)) + 2;
}

void TzvBarCombo::Publish(TPropertyList& L) {
  using C = TzvBarCombo;
  L.Property("ItemHeight", &C::ItemHeight, &C::SetItemHeight, 0);
  L.Property<C>("Items", [](C& Self) -> TStrings* { return Self.Items(); }, &C::SetItems);
  L.Property("Sorted", &C::Sorted, &C::SetSorted, false);
  L.Property("ItemIndex", &C::ItemIndex, &C::SetItemIndex);
}

// ---- sub items ----

TCustomzvBarSubItem::TCustomzvBarSubItem(TComponent* AOwner) : TzvBarItem(AOwner) {
  // The sub item owns its link collection, which shares the item's manager, and frees it in the
  // destructor.
  FItemLinks = New<TzvBarItemLinks>(FBarManager, this);
}

TCustomzvBarSubItem::~TCustomzvBarSubItem() { FreeAndNil(FItemLinks); }

void TCustomzvBarSubItem::BeforeDestruction() {
  // An open menu of the item shows links that are about to go: it closes first.
  if (auto* Menu = dynamic_cast<TzvBarSubMenuControl*>(FItemLinks->BarControl())) Menu->CloseMenu();
  inherited::BeforeDestruction();
  FItemLinks->Clear();
}

void TCustomzvBarSubItem::Publish(TPropertyList& L) {
  using S = TCustomzvBarSubItem;
  L.Property("Glyph", &S::Glyph, &S::SetGlyph);
  L.Property("ImageIndex", &S::ImageIndex, &S::SetImageIndex, -1);
  L.Property("ShowCaption", &S::ShowCaption, &S::SetShowCaption, true);
  L.Property("OnClick", &S::OnClick);
}

void TCustomzvBarSubItem::SetShowCaption(bool Value) {
  if (FShowCaption == Value) return;
  FShowCaption = Value;
  if (!IsLoading()) SizeChanged();
}

// Any item that is not a sub item may be held. A sub item is refused when it is this item itself,
// or when its links report that they contain this item.
bool TCustomzvBarSubItem::CanHoldItem(TzvBarItem* AItem) const {
  auto* Sub = dynamic_cast<TCustomzvBarSubItem*>(AItem);
  if (!Sub) return true;
  return Sub != this && !Sub->ItemLinks()->ContainsItem(const_cast<TCustomzvBarSubItem*>(this));
}

// The link collection follows the item's manager.
void TCustomzvBarSubItem::BarManagerChanged() { FItemLinks->SetBarManager(FBarManager); }

void TCustomzvBarSubItem::DoCloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}
void TCustomzvBarSubItem::DoPopup() {
  if (OnPopup) OnPopup(this);
}

void TzvBarSubItem::Publish(TPropertyList& L) {
  using S = TzvBarSubItem;
  L.Property("AllowCustomizing", &S::AllowCustomizing, &S::SetAllowCustomizing, true);
  L.Property<S>("ItemLinks", [](S& Self) -> TzvBarItemLinks* { return Self.ItemLinks(); }, &S::SetItemLinks);
  L.Property("OnCloseUp", &S::OnCloseUp);
  L.Property("OnPopup", &S::OnPopup);
}

// ---- container items ----

void TCustomzvBarContainerItem::Publish(TPropertyList& L) {
  L.Property("OnGetData", &TCustomzvBarContainerItem::OnGetData);
}

// A link with no collection is held by an open menu that shows this item expanded. The first such
// link closes every bar from the active one, and the loop stops there.
void TCustomzvBarContainerItem::BeforeDestruction() {
  // An open menu that shows the item expanded holds one of its links out of the collection; the menus
  // close first, so the link is back where it belongs before it goes.
  for (TzvBarItemLink* Link : FLinks) {
    if (Link->Collection()) continue;
    if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();
    break;
  }
  if (FStale) ClearGeneratedItems();
  inherited::BeforeDestruction();
}

void TCustomzvBarContainerItem::InsertItemLinks(TzvBarItemLinks*, int, TzvBarItemLink*, bool AFirst) {
  // Stale generated items are cleared before new links are made. OnGetData fires only when AFirst
  // is set.
  if (FStale) ClearGeneratedItems();
  if (AFirst && OnGetData) OnGetData(this);
}

void TCustomzvBarContainerItem::RemoveItemLinks(TzvBarItemLinks*, int) {}

// The base only clears the stale flag; subclasses free their items before calling it.
void TCustomzvBarContainerItem::ClearGeneratedItems() { FStale = false; }

void TzvBarContainerItem::Publish(TPropertyList& L) {
  L.Property<TzvBarContainerItem>("ItemLinks", [](TzvBarContainerItem& Self) -> TzvBarItemLinks* { return Self.ItemLinks(); },
             [](TzvBarContainerItem& Self, TzvBarItemLinks* V) { Self.SetItemLinks(V); });
}

void TzvBarContainerItem::InsertItemLinks(TzvBarItemLinks* ALinks, int AIndex, TzvBarItemLink* AContainerLink,
                                          bool AFirst) {
  inherited::InsertItemLinks(ALinks, AIndex, AContainerLink, AFirst);
  // Inserting into its own collection adds nothing more.
  if (ALinks == FItemLinks) return;
  std::vector<TzvBarItemLink*> Visible;
  // Visible links are collected first; each copy then goes to consecutive places. With 3 visible
  // links at index 5, the copies fill 5, 6 and 7. Each copy points back to the container link,
  // copies its usage, and the first one begins a group.
  for (int I = 0; I < FItemLinks->VisibleCount(); ++I) Visible.push_back(FItemLinks->VisibleItems(I));
  for (size_t I = 0; I < Visible.size(); ++I) {
    TzvBarItemLink* Copy = ALinks->Insert(AIndex + int(I));
    Copy->Assign(Visible[I]);
    Copy->SetSourceLink(AContainerLink);
    if (I == 0) Copy->SetBeginGroup(true);
    if (AContainerLink) Copy->CopyUsageFrom(AContainerLink);
  }
}

void TzvBarContainerItem::RemoveItemLinks(TzvBarItemLinks* ALinks, int AIndex) {
  // Frees as many links at AIndex as there are visible links, stopping early when ALinks runs
  // short. Each Free moves the next link down to AIndex.
  for (int N = FItemLinks->VisibleCount(); N > 0 && AIndex < ALinks->Count(); --N) ALinks->Items(AIndex)->Free();
}

TzvBarListItem::TzvBarListItem(TComponent* AOwner) : TCustomzvBarContainerItem(AOwner) {
  // The item owns its string list and frees it in the destructor.
  FItems = New<TStringList>();
}

TzvBarListItem::~TzvBarListItem() { FreeAndNil(FItems); }

void TzvBarListItem::Publish(TPropertyList& L) {
  using I = TzvBarListItem;
  L.Property("ItemIndex", &I::ItemIndex, &I::SetItemIndex, -1);
  L.Property<I>("Items", [](I& Self) -> TStrings* { return Self.Items(); }, &I::SetItems);
  L.Property("ShowCheck", &I::ShowCheck, &I::SetShowCheck, false);
  L.Property("ShowNumbers", &I::ShowNumbers, &I::SetShowNumbers, true);
}

void TzvBarListItem::InsertItemLinks(TzvBarItemLinks* ALinks, int AIndex, TzvBarItemLink* AContainerLink,
                                     bool AFirst) {
  inherited::InsertItemLinks(ALinks, AIndex, AContainerLink, AFirst);
  // Buttons are made once and then reused. A "-" entry makes no button. Numbering runs "&1".."&9"
  // for the first nine buttons, then "&A" onward. The Tag holds the entry's position in Items,
  // separators counted. With ShowCheck, the button at ItemIndex is created checked and down.
  if (FGeneratedButtons.empty()) {
    TComponent* Owner = FBarManager ? FBarManager->OwnerForm() : nullptr;
    int Number = 0;
    for (int I = 0; I < FItems->Count(); ++I) {
      if (FItems->Strings(I) == "-") continue;
      std::string Prefix;
      if (FShowNumbers) {
        char Digit = Number < 9 ? char('1' + Number) : char('A' + Number - 9);
        Prefix = std::string("&") + Digit + " ";
      }
      ++Number;
      auto* Button = New<TzvBarButton>(Owner);
      Button->SetCaption(Prefix + FItems->Strings(I));
      Button->SetTag(I);
      Button->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
      Button->SetEnabled(Enabled());
      if (FShowCheck && I == FItemIndex) {
        Button->SetButtonStyle(bsChecked);
        Button->SetDown(true);
      }
      // A freed button then leaves FGeneratedButtons through Notification.
      Button->FreeNotification(this);
      FGeneratedButtons.push_back(Button);
    }
  }
  // A separator makes the next button begin a group. With ["Alpha","-","Beta"], Alpha and Beta
  // both begin groups. The loop stops when the buttons run out.
  bool AfterSeparator = true;
  int Made = 0;
  size_t Next = 0;
  for (int I = 0; I < FItems->Count(); ++I) {
    if (FItems->Strings(I) == "-") {
      AfterSeparator = true;
      continue;
    }
    if (Next >= FGeneratedButtons.size()) break;
    TzvBarItemLink* Link = ALinks->Insert(AIndex + Made++);
    Link->SetItem(FGeneratedButtons[Next++]);
    Link->SetSourceLink(AContainerLink);
    if (AfterSeparator) Link->SetBeginGroup(true);
    AfterSeparator = false;
    if (AContainerLink) Link->CopyUsageFrom(AContainerLink);
  }
}

void TzvBarListItem::RemoveItemLinks(TzvBarItemLinks* ALinks, int AIndex) {
  // Frees one link at AIndex for each entry that is not "-", stopping when ALinks runs short.
  for (int I = 0; I < FItems->Count(); ++I)
    if (FItems->Strings(I) != "-" && AIndex < ALinks->Count()) ALinks->Items(AIndex)->Free();
}

void TzvBarListItem::ClearGeneratedItems() {
  // The buttons are freed only when the first one has no links. The vector is moved out first, so
  // the erase done by Notification does not touch the list being walked.
  if (!FGeneratedButtons.empty() && FGeneratedButtons.front()->LinkCount() == 0) {
    std::vector<TzvBarButton*> Buttons = std::move(FGeneratedButtons);
    FGeneratedButtons.clear();
    for (TzvBarButton* B : Buttons) B->Free();
  }
  inherited::ClearGeneratedItems();
}

void TzvBarListItem::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // A freed generated button leaves the list.
  if (Operation == opRemove)
    std::erase_if(FGeneratedButtons, [AComponent](TzvBarButton* B) { return static_cast<TComponent*>(B) == AComponent; });
}

void TzvBarListItem::BeforeDestruction() {
  // The generated buttons are freed after the base teardown, from a moved-out copy of the vector,
  // as in ClearGeneratedItems.
  inherited::BeforeDestruction();
  // The buttons call back into this item: they go with it.
  std::vector<TzvBarButton*> Buttons = std::move(FGeneratedButtons);
  FGeneratedButtons.clear();
  for (TzvBarButton* B : Buttons) B->Free();
}

void TzvBarListItem::ButtonClick(TObject* Sender) {
  // The clicked button's Tag becomes ItemIndex, the entry's position in Items, before the item's
  // own click runs.
  if (auto* Button = dynamic_cast<TzvBarButton*>(Sender)) FItemIndex = int(Button->Tag());
  DirectClick();
}

void TzvBarListItem::DirectClick() {
  // The click is dropped while any link of this item has an active control.
  for (TzvBarItemLink* Link : FLinks)
    if (Link->Control() && Link->Control()->Active()) return;
  inherited::DirectClick();
}
