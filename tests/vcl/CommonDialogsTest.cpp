// The colour and font dialogs: answered by the responder, and driven by scripted keys alone.

#include <limits.h>
#include <unistd.h>

#include <string>

#include "TestFiles.h"
#include "StdCtrlsFixture.h"
#include "platform/vcl/Dialogs.h"

namespace {

class CommonDialogs : public StdCtrlsTest {
 protected:
  void SetUp() override {
    StdCtrlsTest::SetUp();
    ShowForm();
  }
  static void Type(const std::string& Text) { THeadless::TypeText(Text); }
  static void Press(UINT Key, UINT Modifiers = 0) { THeadless::KeyPress(Key, Modifiers); }
  // Empties the focused edit.
  static void ClearField() {
    Press(VK_HOME);
    Press(VK_END, THeadless::Shift);
    Press(VK_DELETE);
  }
};

TEST_F(CommonDialogs, ColourAnsweredByTheResponder) {
  auto* Dialog = New<TColorDialog>(Form);
  Dialog->SetColor(clBtnFace);
  TMessageDialogInfo Seen;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    Seen = Info;
    static_cast<TColorDialog*>(Info.Dialog)->SetColor(TColor(0x123456));
    return mrOk;
  });
  EXPECT_TRUE(Dialog->Execute());
  EXPECT_EQ(Dialog->Color(), TColor(0x123456));
  EXPECT_EQ(Seen.Dialog, Dialog);
  EXPECT_EQ(Seen.Caption, "Colour");
  EXPECT_EQ(Seen.Owner, Form->Handle());
  EXPECT_EQ(Seen.Buttons, (std::vector<std::string>{"OK", "Cancel"}));

  SetMessageDialogResponder([](const TMessageDialogInfo& Info) {
    static_cast<TColorDialog*>(Info.Dialog)->SetColor(clRed);
    return mrCancel;
  });
  Dialog->SetColor(clBlue);
  EXPECT_FALSE(Dialog->Execute());
  EXPECT_EQ(Dialog->Color(), clRed);  // what the responder set stays; the program reads it only after OK

  // OK untouched gives the starting colour as plain RGB.
  SetMessageDialogResponder([](const TMessageDialogInfo&) { return mrOk; });
  Dialog->SetColor(clBtnFace);
  EXPECT_TRUE(Dialog->Execute());
  EXPECT_EQ(Dialog->Color(), TColor(ColorToRGB(clBtnFace)));
}

TEST_F(CommonDialogs, FontAnsweredByTheResponder) {
  auto* Dialog = New<TFontDialog>(Form);
  Dialog->Font()->SetName("Arial");
  SetMessageDialogResponder([](const TMessageDialogInfo& Info) {
    auto* D = static_cast<TFontDialog*>(Info.Dialog);
    EXPECT_EQ(Info.Caption, "Font");
    D->Font()->SetName("DejaVu Serif");
    D->Font()->SetSize(14);
    return mrOk;
  });
  EXPECT_TRUE(Dialog->Execute());
  EXPECT_EQ(Dialog->Font()->Name(), "DejaVu Serif");
  EXPECT_EQ(Dialog->Font()->Size(), 14);

  SetMessageDialogResponder([](const TMessageDialogInfo&) { return mrCancel; });
  EXPECT_FALSE(Dialog->Execute());
  EXPECT_EQ(Dialog->Font()->Name(), "DejaVu Serif");
}

TEST_F(CommonDialogs, ColourPickedWithArrowsAndSpace) {
  struct TCase {
    const char* Name;
    TColor Start;
    std::vector<UINT> Keys;  // then Enter
    TColor Expected;
  };
  const TCase Cases[] = {
      {"start kept", clRed, {}, TColor(0x0000FF)},
      {"system colour by its RGB", clBtnFace, {}, TColor(ColorToRGB(clBtnFace))},
      {"right and space", clRed, {VK_RIGHT, VK_SPACE}, TColor(0x00FFFF)},
      {"down and space", clRed, {VK_DOWN, VK_SPACE}, TColor(0x404080)},
      {"moving alone picks nothing", clRed, {VK_DOWN, VK_RIGHT}, TColor(0x0000FF)},
      {"not a swatch", TColor(0x010203), {}, TColor(0x010203)},
  };
  auto* Dialog = New<TColorDialog>(Form);
  for (const auto& C : Cases) {
    Dialog->SetColor(C.Start);
    for (UINT K : C.Keys) Press(K);
    Press(VK_RETURN);
    EXPECT_TRUE(Dialog->Execute()) << C.Name;
    EXPECT_EQ(Dialog->Color(), C.Expected) << C.Name;
    Pump();
  }
}

TEST_F(CommonDialogs, SharedColourDialogKeepsItsCustomColours) {
  auto* Dialog = New<TColorDialog>(nullptr);
  // First run: the fields typed by their accelerators, added to the custom row, then cancelled.
  Dialog->SetColor(clWhite);
  const std::pair<UINT, const char*> Fields[] = {{'R', "10"}, {'G', "20"}, {'U', "30"}};
  for (auto [Accel, Value] : Fields) {
    Press(Accel, THeadless::Alt);
    ClearField();
    Type(Value);
  }
  Press('A', THeadless::Alt);
  Press(VK_ESCAPE);
  EXPECT_FALSE(Dialog->Execute());
  EXPECT_EQ(Dialog->CustomColors()[0], TColor(0x1E140A));
  // Second run: the custom swatch picked by keys.
  Press('C', THeadless::Alt);
  Press(VK_SPACE);
  Press(VK_RETURN);
  EXPECT_TRUE(Dialog->Execute());
  EXPECT_EQ(Dialog->Color(), TColor(0x1E140A));
  Dialog->Free();
}

TEST_F(CommonDialogs, ColourFieldOutOfRangeKeepsTheDialogOpen) {
  auto* Dialog = New<TColorDialog>(Form);
  Dialog->SetColor(clBlack);
  Press('R', THeadless::Alt);
  ClearField();
  Type("300");
  Press(VK_RETURN);  // refused: a beep, the dialog stays
  ClearField();
  Type("200");
  Press(VK_RETURN);
  THeadless::ClearSounds();
  EXPECT_TRUE(Dialog->Execute());
  EXPECT_EQ(Dialog->Color(), TColor(200));
  EXPECT_EQ(THeadless::Sounds().size(), 1u);
}

TEST_F(CommonDialogs, FontTypedFaceAndSize) {
  auto* Dialog = New<TFontDialog>(Form);
  Dialog->Font()->SetName("Liberation Serif");
  Dialog->Font()->SetSize(10);
  ClearField();
  Type("DejaVu S");
  Press(VK_TAB);  // the style list
  Press(VK_DOWN);
  Press(VK_DOWN);  // Bold
  Press(VK_TAB);   // the size
  ClearField();
  Type("12");
  Press('U', THeadless::Alt);
  Press(VK_RETURN);
  EXPECT_TRUE(Dialog->Execute());
  EXPECT_EQ(Dialog->Font()->Name(), Screen->Fonts()->Get([] {
    for (int I = 0; I < Screen->Fonts()->Count(); ++I)
      if (Screen->Fonts()->Get(I).rfind("DejaVu S", 0) == 0) return I;
    return 0;
  }()));
  EXPECT_EQ(Dialog->Font()->Size(), 12);
  EXPECT_EQ(Dialog->Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
}

TEST_F(CommonDialogs, FontRefusesAnUnknownFaceOrSize) {
  struct TCase {
    const char* Name;
    const char* Face;
    const char* Size;
  };
  const TCase Cases[] = {
      {"unknown face", "No Such Face", "12"},
      {"size zero", "DejaVu Sans", "0"},
      {"size too big", "DejaVu Sans", "1000"},
      {"size not a number", "DejaVu Sans", "1x"},
  };
  auto* Dialog = New<TFontDialog>(Form);
  for (const auto& C : Cases) {
    Dialog->Font()->SetName("Liberation Sans");
    Dialog->Font()->SetSize(9);
    ClearField();
    Type(C.Face);
    Press(VK_TAB);
    Press(VK_TAB);
    ClearField();
    Type(C.Size);
    Press(VK_RETURN);  // refused
    Press(VK_ESCAPE);
    THeadless::ClearSounds();
    EXPECT_FALSE(Dialog->Execute()) << C.Name;
    EXPECT_EQ(THeadless::Sounds().size(), 1u) << C.Name;
    EXPECT_EQ(Dialog->Font()->Name(), "Liberation Sans") << C.Name;
    Pump();
  }
}

// Pictures of both dialogs for a person to look at.
TEST_F(CommonDialogs, Screenshots) {
  auto* Colour = New<TColorDialog>(Form);
  Colour->SetColor(clTeal);
  auto* Font = New<TFontDialog>(Form);
  Font->Font()->SetName("DejaVu Sans");
  Font->Font()->SetSize(12);
  Font->Font()->SetStyle({fsItalic});
  std::vector<COLORREF> Previews;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram(Info.Caption + "Dialog.png")));
    // The colour's preview, right of the swatches.
    const TPoint Client = [&] {
      TPoint P{0, 0};
      ClientToScreen(GetActiveWindow(), &P);
      return P;
    }();
    Previews.push_back(THeadless::Screenshot()->PixelColor(Client.X + 300, Client.Y + 52));
    return mrCancel;
  });
  Colour->Execute();
  Font->Execute();
  ASSERT_EQ(Previews.size(), 2u);
  EXPECT_EQ(Previews[0], ColorToRGB(clTeal));
}

}  // namespace
