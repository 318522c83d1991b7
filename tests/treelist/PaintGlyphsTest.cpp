// Cell texts drawn from a font's glyphs without shaping compose the screen shaped texts compose.

#include "PaintFixture.h"
#include "platform/gdi/Text.h"

namespace {

// Each scene sets one pass: the font's size and style, the column that gets the focus, and the
// row-select mode.
struct TScene {
  const char* Name;
  int Size;
  TFontStyles Style;
  int FocusedColumn;
  bool RowSelect;
};

// A font draws plain texts from glyphs once it has measured enough texts to read its tables.
void ReadTables(HFONT Font) {
  // The font is selected into a memory DC and "Name" is measured 120 times; the old object is
  // selected back before the DC is deleted.
  HDC DC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, Font);
  for (int I = 0; I < 120; ++I) {
    TSize Size;
    GetTextExtentPoint32(DC, "Name", 4, &Size);
  }
  SelectObject(DC, Old);
  DeleteDC(DC);
}

// Counts the pixels that differ between two shots over A's size; B must be at least as large as A.
int Differences(const TSurface& A, const TSurface& B) {
  int N = 0;
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X) N += A.PixelColor(X, Y) != B.PixelColor(X, Y);
  return N;
}

// For each scene, a shot taken in the default mode is compared with one taken after
// SetDrawFromAdvances(false), and the two must match pixel for pixel.
TEST_F(PaintTest, CellTextsFromGlyphsComposeTheShapedScreen) {
  const TScene Scenes[] = {
      {"8 pt, first column", 8, {}, 0, false},
      {"8 pt bold, middle column", 8, {fsBold}, 1, false},
      {"12 pt italic, last column, row select", 12, {fsItalic}, 2, true},
      {"12 pt bold italic, middle column", 12, {fsBold, fsItalic}, 1, false},
  };
  Make({90, 70, 80}, 260, 170);
  Tree->Captions = {{0, "Name"}, {1, "Size"}, {2, "Kind of file"}};
  // The last literal is split in two so that its final hex escape cannot swallow the "e" that
  // follows.
  const char* Texts[][3] = {{"Documents", "1,024", "Folder"},  {"AVATAR.txt", "17 KB", "Text, plain"},
                            {"office.ffi", "0", "Gr\xC3\xB6\xC3\x9F" "e"}, {"Wave Tower", "123456789", "x"}};
  std::vector<TzvTreeListNode*> Nodes;
  for (std::size_t I = 0; I < std::size(Texts); ++I) {
    // Even rows become top-level nodes and odd rows become children of the node before them, so
    // node 0 holds node 1 and node 2 holds node 3.
    TzvTreeListNode* N = I % 2 ? Nodes.back()->AddChild() : Tree->Add();
    for (int C = 0; C < 3; ++C) N->SetStrings(C, Texts[I][C]);
    Nodes.push_back(N);
  }
  // Both parents are expanded so that the child rows are drawn.
  Nodes[0]->SetExpanded(true);
  Nodes[2]->SetExpanded(true);
  Tree->Selection = {Nodes[1], Nodes[3]};
  FocusTree();
  for (const TScene& S : Scenes) {
    SCOPED_TRACE(S.Name);
    Tree->Font()->SetSize(S.Size);
    Tree->Font()->SetStyle(S.Style);
    ReadTables(Tree->Font()->Handle());
    Tree->SetTLOptions(S.RowSelect ? Tree->TLOptions() | tloRowSelect : Tree->TLOptions() & ~tloRowSelect);
    Tree->SetFocusedNode(Nodes[1], S.FocusedColumn, false);
    Capture();
    // The first shot is moved aside before the second Capture replaces Shot.
    const std::unique_ptr<TSurface> FromGlyphs = std::move(Shot);
    SetDrawFromAdvances(false);
    Capture();
    // Drawing from advances is switched back on so the next scene starts in the default mode
    // again.
    SetDrawFromAdvances(true);
    EXPECT_EQ(Differences(*FromGlyphs, *Shot), 0);
  }
}

}  // namespace
