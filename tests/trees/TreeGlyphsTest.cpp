// Node texts drawn from a font's glyphs without shaping compose the screen shaped texts compose.

#include <gtest/gtest.h>

#include "TreeFixture.h"
#include "platform/gdi/Text.h"
#include "platform/win/Headless.h"
#include "trees/zvtree.h"

namespace {

// A font draws plain texts from glyphs once it has measured enough texts to read its tables.
void ReadTables(HFONT Font) {
  HDC DC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, Font);
  for (int I = 0; I < 120; ++I) {
    TSize Size;
    GetTextExtentPoint32(DC, "Item", 4, &Size);
  }
  SelectObject(DC, Old);
  DeleteDC(DC);
}

int Differences(const TSurface& A, const TSurface& B) {
  int N = 0;
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X) N += A.PixelColor(X, Y) != B.PixelColor(X, Y);
  return N;
}

class TreeGlyphsTest : public TreeTest {};

TEST_F(TreeGlyphsTest, NodeTextsFromGlyphsComposeTheShapedScreen) {
  TForm* Form = NewForm();
  auto* Tree = NewTree<TzvTreeView>(Form);
  Tree->SetShowLines(true);
  Tree->SetShowButtons(true);
  Tree->SetShowRoot(true);
  TTreeNode* Root = Tree->Items()->Add(nullptr, "Documents");
  TTreeNode* Picked = nullptr;
  for (const char* Text : {"Item 12", "AVATAR To Ly", "office ffi", "Gr\xC3\xB6\xC3\x9F" "e", "[1,024] ~x"}) {
    TTreeNode* N = Tree->Items()->AddChild(Root, Text);
    Tree->Items()->AddChild(N, "Wave 7");
    Picked = Picked ? Picked : N;
  }
  Tree->Items()->Add(nullptr, "Last root, collapsed");
  Tree->Items()->AddChild(Root->GetNext(), "hidden");
  Root->Expand(false);
  Root->GetNext()->Expand(false);
  Tree->SetFocus();
  Pump();
  ClickNode(Picked);
  struct TFontCase {
    const char* Name;
    int Size;
    TFontStyles Style;
  };
  for (const TFontCase& F : {TFontCase{"8 pt", 8, {}}, TFontCase{"12 pt bold italic", 12, {fsBold, fsItalic}}}) {
    SCOPED_TRACE(F.Name);
    Tree->Font()->SetSize(F.Size);
    Tree->Font()->SetStyle(F.Style);
    ReadTables(Tree->Font()->Handle());
    Tree->Invalidate();
    Pump();
    const auto FromGlyphs = THeadless::Screenshot();
    SetDrawFromAdvances(false);
    Tree->Invalidate();
    Pump();
    SetDrawFromAdvances(true);
    EXPECT_EQ(Differences(*FromGlyphs, *THeadless::Screenshot()), 0);
  }
}

}  // namespace
