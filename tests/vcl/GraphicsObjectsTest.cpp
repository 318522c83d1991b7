// Fonts, pens and brushes: defaults, size conversion, handles made on demand and dropped on change,
// colour and charset names, streaming.

#include <gtest/gtest.h>

#include <cstring>

#include "GraphicsTestUtil.h"
#include "platform/base/IdentMaps.h"
#include "platform/base/SysUtils.h"

namespace {

TEST(Font, Defaults) {
  TOwned<TFont> F(New<TFont>());
  EXPECT_EQ(F->Name(), "MS Sans Serif");
  EXPECT_EQ(F->Height(), -11);
  EXPECT_EQ(F->Size(), 8);
  EXPECT_EQ(F->Color(), clWindowText);
  EXPECT_EQ(F->Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(F->Pitch(), fpDefault);
  EXPECT_TRUE(F->Style().Empty());
  EXPECT_EQ(F->PixelsPerInch(), 96);
}

TEST(Font, SizeAndHeightConvertAtPixelsPerInch) {
  struct Case {
    int PixelsPerInch, Height, Size;
  };
  // Height to size, rounded.
  for (Case C : {Case{96, -11, 8}, {96, -12, 9}, {96, -13, 10}, {96, -15, 11}, {96, -16, 12}, {96, 13, -10},
                 {120, -13, 8}, {120, -11, 7}}) {
    TOwned<TFont> F(New<TFont>());
    F->SetPixelsPerInch(C.PixelsPerInch);
    F->SetHeight(C.Height);
    EXPECT_EQ(F->Size(), C.Size) << C.PixelsPerInch << " " << C.Height;
  }
  // Size to height, rounded.
  for (Case C : {Case{96, -11, 8}, {96, -12, 9}, {96, -13, 10}, {96, -16, 12}, {96, -19, 14}, {120, -13, 8}}) {
    TOwned<TFont> F(New<TFont>());
    F->SetPixelsPerInch(C.PixelsPerInch);
    F->SetSize(C.Size);
    EXPECT_EQ(F->Height(), C.Height) << C.PixelsPerInch << " " << C.Size;
  }
}

TEST(Font, HandleIsMadeFromThePropertiesAndRemadeOnChange) {
  const int ObjectsBefore = GdiObjectCount();
  {
    TOwned<TFont> F(New<TFont>());
    int Changes = 0;
    F->OnChange = [&](TObject* Sender) {
      EXPECT_EQ(Sender, F.get());
      ++Changes;
    };
    F->SetName("Arial");
    F->SetStyle({fsBold, fsItalic});
    HFONT First = F->Handle();
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(F->Handle(), First);
    LOGFONT L;
    ASSERT_EQ(GetObject(First, sizeof(L), &L), int(sizeof(L)));
    EXPECT_STREQ(L.lfFaceName, "Arial");
    EXPECT_EQ(L.lfHeight, -11);
    EXPECT_EQ(L.lfWeight, FW_BOLD);
    EXPECT_TRUE(L.lfItalic);
    EXPECT_FALSE(L.lfUnderline);

    // The colour is drawn by the canvas, not part of the handle.
    F->SetColor(clRed);
    EXPECT_EQ(F->Handle(), First);
    EXPECT_EQ(Changes, 3);

    F->SetSize(12);
    EXPECT_EQ(Changes, 4);
    EXPECT_EQ(GetObjectType(First), 0u) << "the old handle is deleted";
    HFONT Second = F->Handle();
    ASSERT_EQ(GetObject(Second, sizeof(L), &L), int(sizeof(L)));
    EXPECT_EQ(L.lfHeight, -16);

    // Setting a value it already has, or an empty name, changes nothing.
    F->SetSize(12);
    F->SetName("");
    F->SetStyle({fsItalic, fsBold});
    EXPECT_EQ(Changes, 4);
    EXPECT_EQ(F->Handle(), Second);
  }
  EXPECT_EQ(GdiObjectCount(), ObjectsBefore) << "no handle leaks";
}

TEST(Font, SetHandleTakesTheHandleOverAndReadsItsProperties) {
  LOGFONT L;
  L.lfHeight = -13;
  L.lfWeight = FW_BOLD;
  L.lfUnderline = 1;
  L.lfPitchAndFamily = FIXED_PITCH;
  std::strcpy(L.lfFaceName, "Courier New");
  HFONT H = CreateFontIndirect(&L);
  const int Objects = GdiObjectCount();
  {
    TOwned<TFont> F(New<TFont>());
    F->SetHandle(H);
    EXPECT_EQ(F->Handle(), H);
    EXPECT_EQ(F->Name(), "Courier New");
    EXPECT_EQ(F->Height(), -13);
    EXPECT_EQ(F->Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(F->Pitch(), fpFixed);
  }
  EXPECT_EQ(GdiObjectCount(), Objects - 1);
  EXPECT_EQ(GetObjectType(H), 0u);
}

TEST(Font, AssignKeepsThePointSizeAcrossResolutions) {
  TOwned<TFont> Source(New<TFont>()), Same(New<TFont>()), Large(New<TFont>());
  Source->SetName("Arial");
  Source->SetHeight(-16);
  Source->SetStyle({fsUnderline});
  Source->SetColor(clBlue);
  Source->SetCharset(RUSSIAN_CHARSET);
  Source->SetPitch(fpVariable);
  Same->Assign(Source.get());
  EXPECT_EQ(Same->Name(), "Arial");
  EXPECT_EQ(Same->Height(), -16);
  EXPECT_EQ(Same->Style(), TFontStyles{fsUnderline});
  EXPECT_EQ(Same->Color(), clBlue);
  EXPECT_EQ(Same->Charset(), RUSSIAN_CHARSET);
  EXPECT_EQ(Same->Pitch(), fpVariable);

  Large->SetPixelsPerInch(120);
  Large->Assign(Source.get());
  EXPECT_EQ(Large->Size(), 12);
  EXPECT_EQ(Large->Height(), -20);

  TOwned<TPen> Pen(New<TPen>());
  EXPECT_THROW(Same->Assign(Pen.get()), EConvertError);
}

TEST(PenAndBrush, HandlesFollowTheProperties) {
  const int ObjectsBefore = GdiObjectCount();
  {
    TOwned<TPen> Pen(New<TPen>());
    EXPECT_EQ(Pen->Color(), clBlack);
    EXPECT_EQ(Pen->Width(), 1);
    EXPECT_EQ(Pen->Style(), psSolid);
    EXPECT_EQ(Pen->Mode(), pmCopy);
    Pen->SetColor(clBtnShadow);
    Pen->SetStyle(psDot);
    LOGPEN LP;
    ASSERT_EQ(GetObject(Pen->Handle(), sizeof(LP), &LP), int(sizeof(LP)));
    EXPECT_EQ(LP.lopnColor, GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(LP.lopnStyle & PS_STYLE_MASK, UINT(PS_DOT));
    Pen->SetWidth(3);
    ASSERT_EQ(GetObject(Pen->Handle(), sizeof(LP), &LP), int(sizeof(LP)));
    EXPECT_EQ(LP.lopnWidth.X, 3);
    HPEN H = Pen->Handle();
    Pen->SetMode(pmXor);  // the mode is the DC's mix mode
    EXPECT_EQ(Pen->Handle(), H);
    Pen->SetWidth(0);
    EXPECT_EQ(Pen->Width(), 3);

    TOwned<TBrush> Brush(New<TBrush>());
    EXPECT_EQ(Brush->Color(), clWhite);
    EXPECT_EQ(Brush->Style(), bsSolid);
    struct Case {
      TBrushStyle Style;
      UINT LbStyle;
      ULONG_PTR Hatch;
    };
    for (Case C : {Case{bsClear, BS_NULL, 0}, {bsCross, BS_HATCHED, HS_CROSS}, {bsFDiagonal, BS_HATCHED, HS_FDIAGONAL},
                   {bsSolid, BS_SOLID, 0}}) {
      Brush->SetStyle(C.Style);
      LOGBRUSH LB;
      ASSERT_EQ(GetObject(Brush->Handle(), sizeof(LB), &LB), int(sizeof(LB)));
      EXPECT_EQ(LB.lbStyle, C.LbStyle) << C.Style;
      if (C.LbStyle == BS_HATCHED) {
        EXPECT_EQ(LB.lbHatch, C.Hatch);
      }
    }
    // A colour makes a clear brush solid.
    Brush->SetStyle(bsClear);
    Brush->SetColor(clRed);
    EXPECT_EQ(Brush->Style(), bsSolid);
  }
  EXPECT_EQ(GdiObjectCount(), ObjectsBefore);
}

TEST(PenModes, MapToMixModes) {
  const std::pair<TPenMode, int> Cases[] = {
      {pmBlack, R2_BLACK},         {pmWhite, R2_WHITE},       {pmNop, R2_NOP},          {pmNot, R2_NOT},
      {pmCopy, R2_COPYPEN},        {pmNotCopy, R2_NOTCOPYPEN}, {pmMergePenNot, R2_MERGEPENNOT},
      {pmMaskPenNot, R2_MASKPENNOT}, {pmMergeNotPen, R2_MERGENOTPEN}, {pmMaskNotPen, R2_MASKNOTPEN},
      {pmMerge, R2_MERGEPEN},      {pmNotMerge, R2_NOTMERGEPEN}, {pmMask, R2_MASKPEN}, {pmNotMask, R2_NOTMASKPEN},
      {pmXor, R2_XORPEN},          {pmNotXor, R2_NOTXORPEN},
  };
  for (auto [Mode, Rop] : Cases) EXPECT_EQ(PenModeToRop2(Mode), Rop) << Mode;
}

TEST(ColorNames, IdentifiersAndNumbers) {
  struct Case {
    TColor Color;
    const char* Text;
  };
  for (Case C : {Case{clBlack, "clBlack"}, {clSilver, "clSilver"}, {clBtnFace, "clBtnFace"}, {clWindow, "clWindow"},
                 {clNone, "clNone"}, {clDefault, "clDefault"}, {clInfoBk, "clInfoBk"}, {0x123456, "$00123456"}}) {
    EXPECT_EQ(ColorToString(C.Color), C.Text);
    EXPECT_EQ(StringToColor(C.Text), C.Color);
  }
  EXPECT_EQ(StringToColor("clLtGray"), clSilver);
  EXPECT_EQ(StringToColor("CLRED"), clRed);
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_THROW(StringToColor("clNoSuchColour"), EConvertError);

  // Registered for form text.
  int Value = 0;
  ASSERT_NE(FindIdentToInt("TColor"), nullptr);
  EXPECT_TRUE(FindIdentToInt("TColor")("clBtnFace", Value));
  EXPECT_EQ(Value, clBtnFace);
  std::string Name;
  ASSERT_NE(FindIntToIdent("TFontCharset"), nullptr);
  EXPECT_TRUE(FindIntToIdent("TFontCharset")(RUSSIAN_CHARSET, Name));
  EXPECT_EQ(Name, "RUSSIAN_CHARSET");
}

class GraphicsStreaming : public ::testing::Test {
 protected:
  void SetUp() override { RegisterClass(TGraphicsHolder::StaticClass()); }
};

TEST_F(GraphicsStreaming, FontPenAndBrushWriteWhatDiffersAndReadBack) {
  TOwned<TGraphicsHolder> H(New<TGraphicsHolder>(nullptr));
  H->SetName("Holder");
  H->Font()->SetName("Tahoma");
  H->Font()->SetStyle({fsBold});
  H->Pen()->SetMode(pmNotXor);
  H->Brush()->SetColor(clBtnFace);
  const std::string Text = WriteComponent(H.get());
  EXPECT_EQ(Text,
            "object Holder: TGraphicsHolder\n"
            "  Font.Charset = DEFAULT_CHARSET\n"
            "  Font.Color = clWindowText\n"
            "  Font.Height = -11\n"
            "  Font.Name = 'Tahoma'\n"
            "  Font.Style = [fsBold]\n"
            "  Pen.Mode = pmNotXor\n"
            "  Brush.Color = clBtnFace\n"
            "end\n");

  TOwned<TGraphicsHolder> Copy(New<TGraphicsHolder>(nullptr));
  ReadComponent(
      "object Holder: TGraphicsHolder\n"
      "  Color = clInfoBk\n"
      "  Font.Charset = RUSSIAN_CHARSET\n"
      "  Font.Color = clRed\n"
      "  Font.Height = -13\n"
      "  Font.Name = 'Tahoma'\n"
      "  Font.Style = [fsItalic, fsStrikeOut]\n"
      "  Pen.Style = psDashDot\n"
      "  Brush.Style = bsClear\n"
      "end\n",
      Copy.get());
  EXPECT_EQ(Copy->FColor, clInfoBk);
  EXPECT_EQ(Copy->Font()->Charset(), RUSSIAN_CHARSET);
  EXPECT_EQ(Copy->Font()->Color(), clRed);
  EXPECT_EQ(Copy->Font()->Size(), 10);
  EXPECT_EQ(Copy->Font()->Name(), "Tahoma");
  EXPECT_EQ(Copy->Font()->Style(), (TFontStyles{fsItalic, fsStrikeOut}));
  EXPECT_EQ(Copy->Pen()->Style(), psDashDot);
  EXPECT_EQ(Copy->Brush()->Style(), bsClear);
}

}  // namespace
