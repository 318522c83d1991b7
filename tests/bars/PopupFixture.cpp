/*
 * Builds the fixture for driving popup menus. SetUp makes a form with a bar manager, a counting
 * edit and a panel, then fills a popup menu with buttons of several styles, a three-level submenu
 * chain, a list item and a container item, and binds both controls to that popup through the
 * manager's popup-menu links. After runs callbacks later on thread timers whose ids key one shared
 * static map, and AfterTimerProc takes each callback out of that map before running it.
 */
#include "PopupFixture.h"

#include <algorithm>
#include <map>

// A Key of WPARAM(-1) matches any WParam: with Seen holding (WM_KEYDOWN,13) and (WM_KEYDOWN,27),
// Count(WM_KEYDOWN) is 2 and Count(WM_KEYDOWN,13) is 1.
int TCountingEdit::Count(UINT Msg, WPARAM Key) const {
  return int(std::count_if(Seen.begin(), Seen.end(),
                           [&](const auto& S) { return S.first == Msg && (Key == WPARAM(-1) || S.second == Key); }));
}

void TCountingEdit::WndProc(TMessage& Message) {
  // The message is recorded before the edit handles it, so messages the edit consumes still count.
  Seen.emplace_back(Message.Msg, Message.WParam);
  TEdit::WndProc(Message);
}

namespace {

// A function-local static, built on first use and shared by every test in the program.
std::map<UINT_PTR, std::function<void()>>& Pending() {
  static std::map<UINT_PTR, std::function<void()>> Map;
  return Map;
}

void AfterTimerProc(HWND, UINT, UINT_PTR Id, DWORD) {
  // Killing the timer first makes each callback fire at most once, even if F pumps messages in a
  // nested loop.
  KillTimer(nullptr, Id);
  auto It = Pending().find(Id);
  // Ids whose entries SetUp or TearDown have cleared are dropped.
  if (It == Pending().end()) return;
  // Moving F out and erasing its entry before the call lets F schedule more callbacks or clear the
  // map without destroying itself.
  auto F = std::move(It->second);
  Pending().erase(It);
  F();
}

}  // namespace

void PopupMenuTest::After(DWORD Ms, std::function<void()> F) {
  // With no window, SetTimer returns a fresh id, which becomes the map key.
  UINT_PTR Id = SetTimer(nullptr, 0, Ms, &AfterTimerProc);
  Pending()[Id] = std::move(F);
}

void PopupMenuTest::SetUp() {
  BarTest::SetUp();
  // Callbacks left by an earlier test must not fire in this one.
  Pending().clear();
  Form = NewForm();
  Form->SetBounds(100, 100, 400, 300);
  Manager = NewManager(Form);
  Edit = New<TCountingEdit>(Form);
  Edit->SetParent(Form);
  Edit->SetBounds(10, 10, 150, 21);
  Edit->SetText("some text");
  Panel = New<TPanel>(Form);
  Panel->SetParent(Form);
  Panel->SetBounds(10, 60, 150, 60);

  Popup = New<TzvBarPopupMenu>(Form);
  Popup->OnPopup = [this](TObject*) { Log.push_back("popup showing=" + std::to_string(Popup->Showing())); };
  Popup->OnCloseUp = [this](TObject*) { Log.push_back("closeup showing=" + std::to_string(Popup->Showing())); };
  TzvBarItemLinks* Links = Popup->ItemLinks();
  Cut = AddButton(Links, "Cu&t");
  Cut->SetShortCut(TShortCut(scCtrl | 'X'));
  Bold = AddButton(Links, "&Bold");
  Bold->SetButtonStyle(bsChecked);
  Bold->SetDown(true);
  Disabled = AddButton(Links, "&Disabled");
  Disabled->SetEnabled(false);
  PasteMenu = New<TzvBarPopupMenu>(Form);
  Paste = AddButton(Links, "&Paste", true);
  Paste->SetButtonStyle(bsDropDown);
  Paste->SetDropDownMenu(PasteMenu);
  AddButton(PasteMenu->ItemLinks(), "Paste &Special");
  More = AddSubItem(Links, "&More");
  Deeper = AddSubItem(More->ItemLinks(), "D&eeper");
  Deepest = AddSubItem(Deeper->ItemLinks(), "Dee&pest");
  Leaf = AddButton(Deepest->ItemLinks(), "&Leaf");
  List = New<TzvBarListItem>(Form);
  List->SetCategory(0);
  List->SetCaption("Windows");
  List->Items()->Add("&One");
  List->Items()->Add("T&wo");
  List->Items()->Add("Th&ree");
  TzvBarItemLink* ListLink = Links->Add();
  ListLink->SetItem(List);
  ListLink->SetBeginGroup(true);
  Container = New<TzvBarContainerItem>(Form);
  Container->SetCategory(0);
  Container->SetCaption("Recent");
  AddButton(Container->ItemLinks(), "Recent &A");
  Links->Add()->SetItem(Container);

  TzvBarPopupMenuLink* EditLink = Manager->PopupMenuLinks()->Add();
  EditLink->SetControl(Edit);
  EditLink->SetPopupMenu(Popup);
  TzvBarPopupMenuLink* PanelLink = Manager->PopupMenuLinks()->Add();
  PanelLink->SetControl(Panel);
  PanelLink->SetPopupMenu(Popup);

  Form->Show();
  THeadless::ProcessMessages();
}

void PopupMenuTest::TearDown() {
  Pending().clear();
  BarTest::TearDown();
}

TzvBarSubMenuControl* PopupMenuTest::MenuOf(TzvBarPopupMenu* P) const {
  // Returns null while the menu is closed.
  return dynamic_cast<TzvBarSubMenuControl*>(P->ItemLinks()->BarControl());
}

TPoint PopupMenuTest::RowPoint(TzvBarItemLink* Link) const {
  TCustomzvBarControl* Bar = Link->Links()->BarControl();
  TRect R = Link->ItemRect();
  return Bar->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

TzvBarButton* PopupMenuTest::AddButton(TzvBarItemLinks* Links, const std::string& Caption, bool BeginGroup) {
  TzvBarButton* B = NewButton(Manager, Caption);
  // Caption is captured by value, so a click logs, for example, "click Cu&t".
  B->OnClick = [this, Caption](TObject*) { Log.push_back("click " + Caption); };
  TzvBarItemLink* L = Links->Add();
  L->SetItem(B);
  L->SetBeginGroup(BeginGroup);
  return B;
}

TzvBarSubItem* PopupMenuTest::AddSubItem(TzvBarItemLinks* Links, const std::string& Caption) {
  auto* S = New<TzvBarSubItem>(Form);
  S->SetCategory(0);
  S->SetCaption(Caption);
  Links->Add()->SetItem(S);
  return S;
}
