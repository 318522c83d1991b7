// A form laid out like an options dialog (a page control with four sheets, bevels, a combo and a bit
// button): written, read back and written again gives the same text; shown, it is written to a PNG next
// to the test program for a person to look at.

#include <unistd.h>

#include <climits>
#include <string>

#include "StdCtrlsFixture.h"
#include "platform/base/Filer.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrlsPages.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

std::string NextToProgram(const std::string& Name) {
  char Path[PATH_MAX] = {};
  const ssize_t N = readlink("/proc/self/exe", Path, sizeof(Path) - 1);
  std::string Dir = N > 0 ? std::string(Path, size_t(N)) : std::string("./x");
  return Dir.substr(0, Dir.rfind('/') + 1) + Name;
}

class OptionsForm : public StdCtrlsTest {
 protected:
  template <class T>
  T* Named(const char* Name, TWinControl* Parent, int Left, int Top, int Width, int Height) {
    auto* C = New<T>(Form);
    C->SetName(Name);
    C->SetBounds(Left, Top, Width, Height);
    C->SetParent(Parent);
    return C;
  }
  // Builds the form; returns the page control.
  TPageControl* Build() {
    Form->SetName("OptionsDlg");
    Form->SetCaption("Customize");
    Form->SetBounds(60, 60, 380, 330);
    auto* Pages = Named<TPageControl>("PageControl1", Form, 8, 8, 356, 250);
    const char* Captions[] = {" Toolbars ", " Commands ", " Options ", " Designing "};
    const char* Names[] = {"tsToolbars", "tsCommands", "tsOptions", "tsDesigning"};
    TTabSheet* Sheets[4];
    for (int I = 0; I < 4; ++I) {
      Sheets[I] = New<TTabSheet>(Form);
      Sheets[I]->SetName(Names[I]);
      Sheets[I]->SetPageControl(Pages);
      Sheets[I]->SetCaption(Captions[I]);
    }
    Sheets[3]->SetTabVisible(false);
    Pages->SetActivePage(Sheets[2]);
    auto* Bevel1 = Named<TBevel>("Bevel1", Sheets[2], 8, 20, 330, 2);
    Bevel1->SetShape(bsTopLine);
    auto* Personal = Named<TLabel>("Label1", Sheets[2], 8, 6, 120, 13);
    Personal->SetCaption("Personalized menus");
    auto* Bevel2 = Named<TBevel>("Bevel2", Sheets[2], 8, 110, 330, 2);
    Bevel2->SetShape(bsTopLine);
    auto* Other = Named<TLabel>("Label2", Sheets[2], 8, 96, 40, 13);
    Other->SetCaption("Other");
    auto* Bevel3 = Named<TBevel>("Bevel3", Sheets[2], 8, 180, 330, 30);
    Bevel3->SetStyle(bsRaised);
    Bevel3->SetShape(bsFrame);
    auto* AnimLabel = Named<TLabel>("Label3", Sheets[2], 16, 134, 90, 13);
    AnimLabel->SetCaption("&Menu animations:");
    auto* Combo = Named<TComboBox>("ComboBoxMenuAnimations", Sheets[2], 120, 130, 120, 21);
    Combo->SetStyle(csDropDownList);
    for (const char* S : {"(None)", "Random", "Unfold", "Slide"}) Combo->Items()->Add(S);
    Combo->SetItemIndex(2);
    AnimLabel->SetFocusControl(Combo);
    auto* Help = Named<TBitBtn>("BHelp", Form, 8, 268, 75, 25);
    Help->SetCaption("&Help");
    Help->SetMargin(2);
    auto* Glyph = New<TBitmap>();
    Glyph->SetSize(16, 16);
    Glyph->Canvas()->Brush()->SetColor(clOlive);
    Glyph->Canvas()->FillRect({0, 0, 16, 16});
    Glyph->Canvas()->Brush()->SetColor(clNavy);
    Glyph->Canvas()->FillRect({5, 3, 11, 13});
    Help->Glyph()->Assign(Glyph);
    Glyph->Free();
    auto* Close = Named<TButton>("BClose", Form, 290, 268, 75, 25);
    Close->SetCaption("Close");
    Close->SetCancel(true);
    return Pages;
  }
};

TEST_F(OptionsForm, WritesReadsAndWritesTheSameText) {
  Build();
  const std::string Text = WriteComponent(Form);
  for (const char* Expected :
       {"object PageControl1: TPageControl", "ActivePage = tsOptions", "object tsOptions: TTabSheet",
        "Caption = ' Toolbars '", "TabVisible = False", "Shape = bsTopLine", "Style = bsRaised", "Shape = bsFrame",
        "Style = csDropDownList", "ItemIndex = 2", "'Unfold'", "object BHelp: TBitBtn", "Margin = 2", "Glyph.Data"})
    EXPECT_NE(Text.find(Expected), std::string::npos) << Expected << "\n" << Text;
  for (const char* Default : {" Visible =", "DropDownCount", "Spacing", "NumGlyphs", "Style = bsLowered"})
    EXPECT_EQ(Text.find(Default), std::string::npos) << Default << "\n" << Text;

  auto* Copy = New<TForm>(nullptr, 0);
  ReadComponent(Text, Copy);
  EXPECT_EQ(WriteComponent(Copy), Text);
  auto* Pages = dynamic_cast<TPageControl*>(Copy->FindComponent("PageControl1"));
  ASSERT_NE(Pages, nullptr);
  ASSERT_EQ(Pages->PageCount(), 4);
  EXPECT_EQ(Pages->ActivePage(), Copy->FindComponent("tsOptions"));
  EXPECT_EQ(Pages->Pages(0)->Caption(), " Toolbars ");
  EXPECT_EQ(Pages->Pages(3)->PageControl(), Pages);
  EXPECT_FALSE(Pages->Pages(3)->TabVisible());
  auto* Combo = dynamic_cast<TComboBox*>(Copy->FindComponent("ComboBoxMenuAnimations"));
  ASSERT_NE(Combo, nullptr);
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(Combo->Text(), "Unfold");
  EXPECT_EQ(Combo->Items()->Count(), 4);
  EXPECT_EQ(dynamic_cast<TBitBtn*>(Copy->FindComponent("BHelp"))->Glyph()->Width(), 16);
  Copy->Free();
}

TEST_F(OptionsForm, Screenshots) {
  auto* Pages = Build();
  ShowForm();
  auto* Combo = dynamic_cast<TComboBox*>(Form->FindComponent("ComboBoxMenuAnimations"));
  Combo->SetFocus();
  Pump();
  EXPECT_TRUE(Pages->ActivePage()->Visible());
  const std::string File = NextToProgram("OptionsForm.png");
  ASSERT_TRUE(THeadless::SaveScreenshot(File)) << File;
  Key(VK_F4);
  ASSERT_TRUE(Combo->DroppedDown());
  const std::string Open = NextToProgram("ComboOpen.png");
  ASSERT_TRUE(THeadless::SaveScreenshot(Open)) << Open;
}

}  // namespace
