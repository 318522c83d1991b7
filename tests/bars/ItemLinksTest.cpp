// Item links: usage numbers of personalized menus, effective separators, setters, accelerators and the
// recursion check.

#include <vector>

#include "BarFixture.h"

namespace {

class LinksTest : public BarTest {
 protected:
  void SetUp() override {
    BarTest::SetUp();
    Form = NewForm();
    M = NewManager(Form);
    Menu = New<TzvBarSubItem>(Form);
    Menu->SetCategory(0);
  }
  void TearDown() override {
    Form->Free();
    BarTest::TearDown();
  }
  // The link collection of the fixture's submenu is the one every test in this file works on.
  TzvBarItemLinks* Links() { return Menu->ItemLinks(); }
  // Appends a link to the submenu, binds it to a new button of M with the given caption, and
  // returns the link rather than the button.
  TzvBarItemLink* AddLink(const std::string& Caption) {
    TzvBarItemLink* L = Links()->Add();
    L->SetItem(NewButton(M, Caption));
    return L;
  }
  TForm* Form = nullptr;
  TzvBarManager* M = nullptr;
  TzvBarSubItem* Menu = nullptr;
};

TEST_F(LinksTest, PersonalizedMenuNumbers) {
  // Percents feeds SetMostRecentItemsPercents, Initial is the use count expected of a freshly
  // added link, and Count is the expected CalcRecentItemCount result, where -1 means every link
  // stays shown.
  struct {
    int Percents, Links;
    std::vector<int> Clicks;  // link index per click
    int Initial, Count;
    std::vector<int> Shown;  // indexes shown after SetRecentItemCount(Count)
  } Cases[] = {
      {95, 4, {}, 20, -1, {0, 1, 2, 3}},
      {95, 4, {2, 2, 2}, 20, -1, {0, 1, 2, 3}},
      {95, 4, std::vector<int>(11, 2), 20, 1, {2}},
      {50, 4, {1, 1, 1, 1}, 2, 1, {1}},
      {100, 3, {0}, 0, -1, {0, 1, 2}},
      {0, 3, {}, 1, -1, {0, 1, 2}},
  };
  // The rows trace the numbers: at 95 percent a fresh link starts at 20 uses; three clicks on link
  // 2 still show all four, but eleven clicks make link 2 the only recent one, so one link shows.
  // At 50 percent four clicks on link 1 do the same. At 100 and 0 percent all links stay shown.
  for (const auto& C : Cases) {
    M->SetMostRecentItemsPercents(C.Percents);
    // Clearing gives each row new links created under the row's percentage, since the initial use
    // count checked next depends on it (20, 2, 0 or 1 here).
    Links()->Clear();
    std::vector<TzvBarItemLink*> L;
    for (int I = 0; I < C.Links; ++I) L.push_back(AddLink("L" + std::to_string(I)));
    EXPECT_EQ(L[0]->UseCount(), C.Initial) << C.Percents;
    // Each click bumps one link, and the last one clicked must then head RecentOrder.
    for (int I : C.Clicks) L[size_t(I)]->BumpUsage(true);
    if (!C.Clicks.empty()) {
      EXPECT_EQ(Links()->RecentOrder().front(), L[size_t(C.Clicks.back())]);
    }
    int Count = Links()->CalcRecentItemCount();
    EXPECT_EQ(Count, C.Count) << C.Percents << " clicks " << C.Clicks.size();
    // Limits the shown links to Count. ShownItems(I)->Index() is the position in the full
    // collection, so {2} means only the third link is left.
    Links()->SetRecentItemCount(Count);
    std::vector<int> Shown;
    for (int I = 0; I < Links()->ShownCount(); ++I) Shown.push_back(Links()->ShownItems(I)->Index());
    EXPECT_EQ(Shown, C.Shown) << C.Percents << " clicks " << C.Clicks.size();
    // Restoring brings every link back into the shown set, whatever the row's limit was.
    Links()->RestoreRecentItemCount();
    EXPECT_EQ(Links()->ShownCount(), C.Links);
  }
  Links()->Clear();
  EXPECT_EQ(Links()->CalcRecentItemCount(), -1);  // no visible link: all
}

// BeginGroup() reports the effective separator, which depends on visibility and on the
// personalized subset, not only on the stored flag.
TEST_F(LinksTest, EffectiveBeginGroup) {
  std::vector<TzvBarItemLink*> L;
  for (int I = 0; I < 5; ++I) L.push_back(AddLink("L" + std::to_string(I)));
  L[0]->SetBeginGroup(true);
  L[2]->SetBeginGroup(true);
  auto Groups = [&] {
    std::vector<bool> R;
    for (auto* Link : L) R.push_back(Link->BeginGroup());
    return R;
  };
  // The first shown link never shows a separator.
  EXPECT_EQ(Groups(), (std::vector<bool>{false, false, true, false, false}));
  // A hidden link passes its separator on to the next shown one.
  L[2]->SetVisible(false);
  // With L[2] hidden, its separator moves to L[3]. L[4] stays without one because only the next
  // shown link inherits it.
  EXPECT_TRUE(L[3]->BeginGroup());
  EXPECT_FALSE(L[4]->BeginGroup());
  L[2]->SetVisible(true);
  // A personalized subset: links left out pass theirs on too.
  L[4]->BumpUsage(true);
  L[1]->BumpUsage(true);
  // Bumping L[4] and L[1] makes them the two recent links. L[1] is then first shown and loses its
  // separator. L[4] takes the one from L[2], which is left out.
  Links()->SetRecentItemCount(2);
  EXPECT_EQ(Links()->ShownCount(), 2);
  EXPECT_FALSE(L[1]->BeginGroup());
  EXPECT_TRUE(L[4]->BeginGroup());
}

TEST_F(LinksTest, SettersMarkTheirOverrides) {
  TzvBarItemLink* Link = Links()->Add();
  auto* Edit = New<TzvBarEdit>(Form);
  Edit->SetCategory(0);
  Edit->SetCaption("Find");
  Link->SetItem(Edit);
  std::vector<TzvBarItemLink*> Changed;
  // Records every link reported as changed; the test only checks at the end that at least one
  // change was reported.
  M->OnItemLinkChange = [&](TObject*, TzvBarItemLink* L) { Changed.push_back(L); };
  struct {
    int Width, Stored;
    bool Defined;
  } Widths[] = {{100, 0, false}, {10, 20, true}, {700, 600, true}};
  // Each width starts from no overrides. 100 equals the edit's own width (see GetWidth below), so
  // nothing is stored. 10 is raised to 20 and 700 lowered to 600, and both mark udWidth.
  for (const auto& W : Widths) {
    Link->SetUserDefine({});
    Link->SetUserWidth(W.Width);
    EXPECT_EQ(Link->UserWidth(), W.Stored) << W.Width;
    EXPECT_EQ(Link->UserDefine().Contains(udWidth), W.Defined) << W.Width;
  }
  Link->SetUserCaption("Mine");
  EXPECT_TRUE(Link->UserDefine().Contains(udCaption));
  EXPECT_EQ(Link->GetCaption(), "Mine");
  Link->SetUserPaintStyle(psStandard);  // equal to the effective one: nothing
  EXPECT_FALSE(Link->UserDefine().Contains(udPaintStyle));
  Link->SetUserPaintStyle(psCaption);
  EXPECT_TRUE(Link->UserDefine().Contains(udPaintStyle));
  // Keeping only udPaintStyle drops the caption and width overrides: UserCaption goes back to ""
  // and UserWidth to 0, so the getters fall back to the item's own values.
  Link->SetUserDefine({udPaintStyle});
  EXPECT_EQ(Link->UserCaption(), "");
  EXPECT_EQ(Link->GetCaption(), "Find");
  EXPECT_EQ(Link->UserWidth(), 0);
  EXPECT_EQ(Link->GetWidth(), 100);
  EXPECT_FALSE(Changed.empty());
}

TEST_F(LinksTest, AcceleratorsWalkTheirMatches) {
  TzvBarItemLink* File = AddLink("&File");
  TzvBarItemLink* Find1 = AddLink("F&ind");
  TzvBarItemLink* Edit = AddLink("&Edit");
  TzvBarItemLink* Find2 = AddLink("&Idle");
  // "&&" is an escaped ampersand, so this caption has no accelerator and must never match 'C'.
  AddLink("Fish && Chips");
  // An escaped ampersand followed by "&7" makes 7 this link's accelerator.
  TzvBarItemLink* Amp = AddLink("&&&7");
  struct {
    WORD Key;
    TShiftState Shift;
    TzvBarItemLink* From;
    TzvBarItemLink* Expected;
  } Cases[] = {
      {'F', {ssAlt}, nullptr, File},          // the first press reaches the first entry
      {'F', {ssAlt, ssShift}, nullptr, File},  // an upper-case letter takes Shift too
      {'I', {}, nullptr, Find1},
      {'I', {}, Find1, Find2},  // duplicates in turn
      {'I', {}, Find2, Find1},  // wrapping, From last
      {'E', {}, Edit, Edit},    // the only match is From itself
      {'C', {}, nullptr, nullptr},  // "&&" is no accelerator
      {'7', {}, nullptr, Amp},
      {'7', {ssShift}, nullptr, nullptr},
      {'E', {ssCtrl}, nullptr, nullptr},
  };
  // FindAccel searches from the link after From and wraps around. It returns nullptr when no link
  // matches the key and shift state.
  for (const auto& C : Cases)
    EXPECT_EQ(Links()->FindAccel(C.Key, C.Shift, C.From), C.Expected) << char(C.Key) << " " << C.Shift.Bits();
  // Once its item is disabled, the only link with accelerator E is no longer found.
  Edit->Item()->SetEnabled(false);
  EXPECT_EQ(Links()->FindAccel('E', {}, nullptr), nullptr);
}

TEST_F(LinksTest, RecursiveSubItemsAreRefused) {
  auto* Inner = New<TzvBarSubItem>(Form);
  Inner->SetCategory(0);
  Menu->ItemLinks()->Add()->SetItem(Inner);
  TzvBarItemLink* Back = Inner->ItemLinks()->Add();
  // Menu already holds Inner. Putting Menu into Inner's link Back would close a loop, and putting
  // Inner into one of its own links would make it contain itself.
  for (TzvBarItem* Bad : {static_cast<TzvBarItem*>(Menu), static_cast<TzvBarItem*>(Inner)}) {
    // The Menu case reuses Back. The Inner case adds a fresh link to Inner, which is why two links
    // remain afterwards.
    TzvBarItemLink* Link = Bad == Inner ? Inner->ItemLinks()->Add() : Back;
    try {
      Link->SetItem(Bad);
      FAIL();
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), "You cannot create recursive subitems");
    }
    // A refused SetItem leaves the link without an item.
    EXPECT_EQ(Link->Item(), nullptr);
  }
  EXPECT_EQ(Inner->ItemLinks()->Count(), 2);
  // Restoring the loaded state removes the two links that never got an item.
  Inner->ItemLinks()->RestoreLoadedState(false);
  EXPECT_EQ(Inner->ItemLinks()->Count(), 0);
  EXPECT_TRUE(Menu->CanHoldItem(NewButton(M)));
  EXPECT_FALSE(Inner->CanHoldItem(Menu));
}

// Clearing the item reports the change first, while the link still has index 0. Only then is the
// link deleted and the collection change fired.
TEST_F(LinksTest, ClearingTheItemDestroysTheLinkAfterTelling) {
  TzvBarItemLink* Link = AddLink("Gone");
  TzvBarItem* Item = Link->Item();
  std::vector<std::string> Log;
  M->OnItemLinkChange = [&](TObject*, TzvBarItemLink* L) { Log.push_back("change " + std::to_string(L->Index())); };
  M->OnItemLinkDelete = [&](TObject*, TzvBarItemLink*) { Log.push_back("delete"); };
  Links()->OnChange = [&](TObject*) { Log.push_back("collection"); };
  Link->SetItem(nullptr);  // AddressSanitizer watches that nothing touches the freed link
  EXPECT_EQ(Log, (std::vector<std::string>{"change 0", "delete", "collection"}));
  EXPECT_EQ(Links()->Count(), 0);
  // The item no longer counts the destroyed link.
  EXPECT_EQ(Item->LinkCount(), 0);
}

TEST_F(LinksTest, RestoringAndCompactingUsage) {
  std::vector<TzvBarItemLink*> L;
  for (int I = 0; I < 4; ++I) L.push_back(AddLink("L" + std::to_string(I)));
  // Loaded recent indexes and use counts only take effect in RestoreLoadedState. L[3] is given
  // recent index 0 and L[1] index 1, so they head the order in that sequence.
  L[3]->SetLoadedRecentIndex(0);
  L[3]->SetLoadedUseCount(7);
  L[1]->SetLoadedRecentIndex(1);
  L[1]->SetLoadedUseCount(5);
  Links()->RestoreLoadedState(false);
  EXPECT_EQ(Links()->RecentOrder()[0], L[3]);
  EXPECT_EQ(Links()->RecentOrder()[1], L[1]);
  EXPECT_EQ(L[3]->UseCount(), 7);
  // After restoring, the loaded recent index is reset to -1.
  EXPECT_EQ(L[1]->LoadedRecentIndex(), -1);
  L[3]->SetVisible(false);  // hidden links go to the end
  EXPECT_EQ(Links()->RecentOrder().back(), L[3]);
  // L[1] is asked for index 0 while hidden. After compacting, both hidden links still sit behind
  // the two visible ones, with L[1] ahead of L[3].
  L[1]->SetRecentIndex(3);
  L[1]->SetVisible(false);
  L[1]->SetRecentIndex(0);
  Links()->CompactRecentOrder();
  std::vector<TzvBarItemLink*> Order = Links()->RecentOrder();
  EXPECT_EQ(Order[2], L[1]);
  EXPECT_EQ(Order[3], L[3]);
}

}  // namespace
