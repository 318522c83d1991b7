// The bar manager: owner rules, defaults and clamps, metrics, fonts, image lists, the designer, and
// what its destruction takes with it.

#include <vector>

#include "BarFixture.h"
#include "platform/base/Filer.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/ImgList.h"

namespace {

// Three refusals are checked in order: a nil owner while no main form exists, an owner that is not
// a form, and a second manager on one form.
TEST_F(BarTest, ManagerOwnerRules) {
  // Without a main form a nil owner is refused; a form-less owner too.
  EXPECT_THROW(New<TzvBarManager>(nullptr), Exception);
  auto* Plain = New<TComponent>(nullptr);
  try {
    New<TzvBarManager>(Plain);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "TzvBarManager should have as its Owner - TForm (TCustomForm)");
  }
  // The failed construction left nothing in Plain's component list, so the refused manager did not
  // stay attached to its owner.
  EXPECT_EQ(Plain->ComponentCount(), 0);
  Plain->Free();

  TForm* Main = nullptr;
  Application->CreateForm(Main);
  // Once Application has a main form, a nil owner resolves to it: OwnerForm and Owner both report
  // Main.
  auto* Manager = New<TzvBarManager>(nullptr);
  EXPECT_EQ(Manager->OwnerForm(), Main);
  EXPECT_EQ(Manager->Owner(), Main);
  // The global count is taken before the duplicate attempt so that the check after the catch
  // proves the refused manager left no entry.
  int Count = BarManagers->Count();
  try {
    New<TzvBarManager>(Main);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "A Form should contain only a single TzvBarManager");
  }
  // The refused one left no trace; the first still works.
  EXPECT_EQ(BarManagers->Count(), Count);
  EXPECT_EQ(GetBarManagerByForm(Main), Manager);
  // The first manager is still the form's only component.
  EXPECT_EQ(Main->ComponentCount(), 1);
  TzvBarButton* B = NewButton(Manager, "Go");
  EXPECT_EQ(B->BarManager(), Manager);
}

TEST_F(BarTest, ManagerDefaultsAndClamps) {
  TForm* Form = NewForm();
  auto* M = NewManager(Form);
  EXPECT_TRUE(M->AllowReset());
  EXPECT_TRUE(M->AutoDockColor());
  EXPECT_TRUE(M->CanCustomize());
  EXPECT_EQ(M->Categories()->Count(), 1);
  EXPECT_EQ(M->Categories()->Strings(0), "Default");
  EXPECT_EQ(M->ImageListBkColor(), clFuchsia);
  EXPECT_EQ(M->Style(), bmsEnhanced);
  EXPECT_TRUE(M->UseSystemFont());
  EXPECT_TRUE(M->IsPersonalizedMenus());
  EXPECT_EQ(M->InitialUseCount(), 20);
  // The cases run in order and share one manager, so each reads the state left by the ones before
  // it: "use count at 100" has an empty Set and reads 0 only because the previous case clamped 150
  // to 100. Percents of 50 then give a use count of 2 and 0 give 1. A button arrow width of 1
  // reads back 9, setting 12 makes ArrowWidth 13, a large arrow width of 1 reads 14, and a docking
  // wait of -1 reads 21 while 0 is kept.
  struct {
    const char* What;
    std::function<void()> Set;
    std::function<int()> Get;
    int Expected;
  } Cases[] = {
      {"percents 150", [&] { M->SetMostRecentItemsPercents(150); }, [&] { return M->MostRecentItemsPercents(); }, 100},
      {"use count at 100", [] {}, [&] { return M->InitialUseCount(); }, 0},
      {"percents 50", [&] { M->SetMostRecentItemsPercents(50); }, [&] { return M->InitialUseCount(); }, 2},
      {"percents 0", [&] { M->SetMostRecentItemsPercents(0); }, [&] { return M->InitialUseCount(); }, 1},
      {"arrow 1", [&] { M->SetButtonArrowWidth(1); }, [&] { return M->ButtonArrowWidth(); }, 9},
      {"arrow 12", [&] { M->SetButtonArrowWidth(12); }, [&] { return M->ArrowWidth(); }, 13},
      {"large arrow 1", [&] { M->SetLargeButtonArrowWidth(1); }, [&] { return M->LargeButtonArrowWidth(); }, 14},
      {"docking wait -1", [&] { M->SetWaitForDockingTime(-1); }, [&] { return M->WaitForDockingTime(); }, 21},
      {"docking wait 0", [&] { M->SetWaitForDockingTime(0); }, [&] { return M->WaitForDockingTime(); }, 0},
  };
  // C.What labels a failing case in the output.
  for (const auto& C : Cases) {
    C.Set();
    EXPECT_EQ(C.Get(), C.Expected) << C.What;
  }
  // DockColor follows the form until it is set.
  Form->SetColor(clRed);
  // While AutoDockColor holds, DockColor reads the form's colour and is left out of the written
  // form text.
  EXPECT_EQ(M->DockColor(), clRed);
  std::string Text = WriteComponent(Form);
  EXPECT_EQ(Text.find("DockColor"), std::string::npos);
  M->SetDockColor(clBlue);
  // An explicit DockColor turns AutoDockColor off, and only then is the property streamed.
  EXPECT_FALSE(M->AutoDockColor());
  EXPECT_EQ(M->DockColor(), clBlue);
  EXPECT_NE(WriteComponent(Form).find("DockColor = clBlue"), std::string::npos);
  Form->Free();
}

TEST_F(BarTest, MetricsPerStyleAndSide) {
  TForm* Form = NewForm();
  auto* M = NewManager(Form);
  // Small icons give glyph 16, button 23 by 22, arrow 9; large icons give 32, 39 by 38 and 19.
  EXPECT_EQ((std::vector<int>{M->GlyphSize(), M->ButtonWidth(), M->ButtonHeight(), M->ArrowWidth()}),
            (std::vector<int>{16, 23, 22, 9}));
  M->SetLargeIcons(true);
  EXPECT_EQ((std::vector<int>{M->GlyphSize(), M->ButtonWidth(), M->ButtonHeight(), M->ArrowWidth()}),
            (std::vector<int>{32, 39, 38, 19}));
  // Read from the system so the floating-bar expectations match the running platform's frame and
  // small caption sizes.
  int FrameX = GetSystemMetrics(SM_CXSIZEFRAME), FrameY = GetSystemMetrics(SM_CYSIZEFRAME);
  int Caption = GetSystemMetrics(SM_CYSMCAPTION);
  // The grip is 6 under bmsEnhanced and 9 under bmsStandard. Docked left or right the height
  // carries grip plus 4 and the width is 4; docked top or bottom it is the other way round. With
  // the enhanced grip a left bar is 4 wide and 10 high. A floating bar (dsNone) takes the frame
  // and caption sizes regardless of style.
  for (auto [Style, Grip] : {std::pair{bmsEnhanced, 6}, {bmsStandard, 9}}) {
    M->SetStyle(Style);
    EXPECT_EQ(M->GripSize(), Grip);
    struct {
      TzvBarDockingStyle Side;
      int W, H;
    } Sides[] = {{dsLeft, 4, Grip + 4},
                 {dsRight, 4, Grip + 4},
                 {dsTop, Grip + 4, 4},
                 {dsBottom, Grip + 4, 4},
                 {dsNone, 2 * FrameX + 8, 2 * FrameY + Caption + 3}};
    for (const auto& S : Sides) {
      EXPECT_EQ(M->GetBarNonClientWidth(S.Side), S.W) << S.Side;
      EXPECT_EQ(M->GetBarNonClientHeight(S.Side), S.H) << S.Side;
    }
  }
  // The loop ends on bmsStandard, under which IsPersonalizedMenus reads false though it was true
  // for the default style.
  EXPECT_FALSE(M->IsPersonalizedMenus());
  Form->Free();
}

TEST_F(BarTest, FontsFollowTheSystemMenuFont) {
  TForm* Form = NewForm();
  auto* M = NewManager(Form);
  NONCLIENTMETRICS Metrics{};
  // Filled from the system so the expected heights do not depend on one machine's settings.
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0);
  EXPECT_EQ(M->Font()->Height(), Metrics.lfMenuFont.lfHeight);
  EXPECT_NE(M->EditFontHandle(), nullptr);
  // Scaled: a face of one's own keeps the menu font's height.
  M->Font()->SetName("Arial");
  // Naming a face switches UseSystemFont off; while Scaled stays true the height remains the menu
  // font's.
  EXPECT_FALSE(M->UseSystemFont());
  EXPECT_EQ(M->Font()->Name(), "Arial");
  EXPECT_EQ(M->Font()->Height(), Metrics.lfMenuFont.lfHeight);
  // Only with Scaled off does an explicit height stick.
  M->SetScaled(false);
  M->Font()->SetHeight(-20);
  EXPECT_EQ(M->Font()->Height(), -20);
  // A changed system menu font reaches a manager that uses it.
  M->SetUseSystemFont(true);
  NONCLIENTMETRICS Bigger = Metrics;
  Bigger.lfMenuFont.lfHeight = -15;
  // The system menu font is changed to a height of -15 so that UpdateMenuFont has something new to
  // pick up.
  SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof(Bigger), &Bigger, 0);
  M->UpdateMenuFont();
  EXPECT_EQ(M->Font()->Height(), -15);
  EXPECT_TRUE(M->UseSystemFont());
  // The original metrics are put back so later tests see the system unchanged.
  SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0);

  // Read back from a form definition: Font, then UseSystemFont True wins.
  const char* Text =
      "object F: TForm\n"
      "  object M: TzvBarManager\n"
      "    Font.Name = 'Arial'\n"
      "    Font.Height = -20\n"
      "    Scaled = False\n"
      "    UseSystemFont = True\n"
      "  end\n"
      "end\n";
  // The properties are applied in text order: Font and Scaled first, then UseSystemFont True,
  // which brings back the system menu font's height instead of -20.
  auto* Read = static_cast<TForm*>(ReadComponent(Text, New<TForm>(Application, 0)));
  auto* RM = GetBarManagerByForm(Read);
  // ASSERT stops the test here rather than dereferencing a missing manager.
  ASSERT_NE(RM, nullptr);
  EXPECT_TRUE(RM->UseSystemFont());
  EXPECT_EQ(RM->Font()->Height(), Metrics.lfMenuFont.lfHeight);
  Read->Free();
  Form->Free();
}

// Counts each kind of image notification and lets a test choose whether the button takes hot or
// large images.
class TGlyphButton : public TzvBarButton {
  ZV_CLASS(TGlyphButton, TzvBarButton)
  explicit TGlyphButton(TComponent* AOwner) : TzvBarButton(AOwner) {}
  int Glyphs = 0, Hots = 0, Larges = 0;
  bool Hot = false, Large = false;
  void GlyphChanged() override { ++Glyphs; }
  void HotImageChanged() override { ++Hots; }
  void LargeImageChanged() override { ++Larges; }
  bool UsesHotImages() const override { return Hot; }
  bool UsesLargeImages() const override { return Large; }
};

TEST_F(BarTest, ImageListChangesReachTheRightItems) {
  TForm* Form = NewForm();
  auto* M = NewManager(Form);
  auto* WithImage = New<TGlyphButton>(Form);
  WithImage->SetImageIndex(0);
  WithImage->Hot = true;
  auto* Plain = New<TGlyphButton>(Form);
  Plain->Large = true;
  // The glyph count is reset after setup, so the checks count only notifications from the list
  // assignments and changes that follow.
  WithImage->Glyphs = 0;
  auto* Images = New<TImageList>(Form);
  auto* Other = New<TImageList>(Form);
  M->SetImages(Images);
  M->SetHotImages(Other);
  M->SetLargeImages(Other);
  // Only the button with an image index is told of the new Images list.
  EXPECT_EQ(WithImage->Glyphs, 1);
  EXPECT_EQ(Plain->Glyphs, 0);
  Images->SetWidth(8);  // a change of the list's contents
  EXPECT_EQ(WithImage->Glyphs, 2);
  EXPECT_EQ(WithImage->Hots, 1);
  EXPECT_EQ(Plain->Larges, 1);
  // Each button heard only of the image kinds it uses: no hot change for Plain, no large change
  // for WithImage.
  EXPECT_EQ(Plain->Hots + WithImage->Larges, 0);
  // A freed list is forgotten and no longer heard.
  Images->Free();
  // Freeing a list the manager uses clears the manager's reference to it.
  EXPECT_EQ(M->Images(), nullptr);
  Form->Free();
}

struct TRecordingDesigner : TFormDesigner {
  int Modifications = 0;
  std::vector<TPersistent*> Selected;
  void Modified() override { ++Modifications; }
  void SelectComponent(TPersistent* Instance) override { Selected.push_back(Instance); }
};

TEST_F(BarTest, DesignerHearsOfChangesOnlyWhileDesigning) {
  TForm* Form = NewForm();
  TRecordingDesigner Designer;
  Form->SetDesigner(&Designer);
  auto* M = NewManager(Form);
  M->SetName("BarManager1");
  M->SetShowHint(false);
  // With a designer attached but the form not designing, a change reports no modification.
  EXPECT_EQ(Designer.Modifications, 0);  // at run time nothing
  Form->SetDesigning(true);
  M->SetShowHint(true);
  EXPECT_EQ(Designer.Modifications, 1);
  // A category added through the list counts as a modification too.
  M->Categories()->Add("More");
  EXPECT_EQ(Designer.Modifications, 2);

  auto* Open = New<TzvBarButton>(Form);
  Open->SetName("BarManager1Open");
  auto* Other = New<TzvBarButton>(Form);
  Other->SetName("Other");
  auto* Clash = New<TzvBarButton>(Form);
  Clash->SetName("barmanager1Save");
  auto* Taken = New<TzvBarButton>(Form);
  Taken->SetName("MenusSave");
  // Renaming the manager renames components whose names begin with its old name: BarManager1Open
  // becomes MenusOpen and Other is left alone. Clash matches regardless of case but would become
  // MenusSave, a name Taken already holds, so it keeps its own.
  M->SetName("Menus");
  EXPECT_EQ(Open->Name(), "MenusOpen");
  EXPECT_EQ(Other->Name(), "Other");
  EXPECT_EQ(Clash->Name(), "barmanager1Save");  // the new name was taken
  // Designing is switched off before the form is freed.
  Form->SetDesigning(false);
  Form->Free();
}

TEST_F(BarTest, DestroyingTheManagerTakesItsItemsAndMenus) {
  TForm* Form = NewForm();
  auto* M = NewManager(Form);
  auto* Sub = New<TzvBarSubItem>(Form);
  Sub->SetCategory(0);
  TzvBarButton* B = NewButton(M, "One");
  Sub->ItemLinks()->Add()->SetItem(B);
  auto* Popup = New<TzvBarPopupMenu>(Form);
  // A popup created on the form binds to the form's manager without being told.
  EXPECT_EQ(Popup->BarManager(), M);
  Popup->ItemLinks()->Add()->SetItem(B);
  int Before = Form->ComponentCount();
  M->Free();
  // Four components leave the form's list when the manager is freed, including the manager itself.
  EXPECT_EQ(Form->ComponentCount(), Before - 4);
  // The per-form registry no longer finds a manager for this form.
  EXPECT_EQ(GetBarManagerByForm(Form), nullptr);
  Form->Free();  // under AddressSanitizer: nothing freed twice
}

}  // namespace
