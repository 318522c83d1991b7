// The tree-view control's pixels and scrolling: custom draw stages, colours and fonts, the classic look
// in a screenshot, scroll bars, one-item scrolling, WM_SETREDRAW, drag images.

#include "TreeViewCtlTestFixture.h"

#include <cstdint>
#include <cstdio>

namespace {

// Four 16 x 16 images: red, green, blue and yellow squares with a black frame.
HIMAGELIST MakeImages() {
  // Each of the four 16 x 16 cells in the 64 x 16 bitmap gets a 14 x 14 black square with a 12 x
  // 12 coloured square inside. ImageList_Add cuts the bitmap into four images of the list's width.
  HIMAGELIST List = ImageList_Create(16, 16, ILC_COLOR32, 4, 4);
  HDC DC = CreateCompatibleDC(nullptr);
  HBITMAP Bits = CreateBitmap(64, 16, 1, 32, nullptr);
  HGDIOBJ Old = SelectObject(DC, Bits);
  const COLORREF Colors[] = {RGB(220, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220), RGB(230, 200, 0)};
  for (int I = 0; I < 4; ++I) {
    const TRect Frame{I * 16 + 1, 1, I * 16 + 15, 15};
    FillRect(DC, &Frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const TRect Inner{I * 16 + 2, 2, I * 16 + 14, 14};
    HBRUSH B = CreateSolidBrush(Colors[I]);
    FillRect(DC, &Inner, B);
    DeleteObject(B);
  }
  // The bitmap is taken out of the DC before the image list reads it. The list copies the images,
  // so the bitmap can be deleted right after.
  SelectObject(DC, Old);
  DeleteDC(DC);
  ImageList_Add(List, Bits, nullptr);
  DeleteObject(Bits);
  return List;
}

// Fixture for tests that check painted pixels. Shot paints what is pending and captures the tree.
class TreeViewPaintTest : public TreeViewTest {
 protected:
  std::unique_ptr<TSurface> Shot() {
    // Pending invalidations are painted first, so the screenshot shows the current state.
    UpdateWindow(Tree);
    return THeadless::WindowScreenshot(Tree);
  }
  // The pixel at a client point of the tree (the tree has no frame).
  static COLORREF At(const TSurface& S, int X, int Y) { return S.PixelColor(X, Y); }
  // The rightmost pixel in a row band that differs from the background.
  static int InkRight(const TSurface& S, const TRect& R, COLORREF Back) {
    // Scans the band [Left, Right) by [Top, Bottom) and returns -1 when every pixel matches Back.
    int Right = -1;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X)
        if (S.PixelColor(X, Y) != Back) Right = std::max(Right, X);
    return Right;
  }
};

TEST_F(TreeViewPaintTest, CustomDrawStagesStatesAndColours) {
  AddSample();
  TreeView_SelectItem(Tree, Item("B"));
  SetFocus(Tree);
  UpdateWindow(Tree);
  // Makes the fixture log each NM_CUSTOMDRAW stage, with the item name for item stages.
  LogCustomDraw = true;
  std::vector<std::pair<std::string, UINT>> States;
  std::vector<COLORREF> InitialBack;
  Answer = [&](NMHDR* H) -> LRESULT {
    if (H->code != NM_CUSTOMDRAW) return 0;
    auto* D = reinterpret_cast<NMTVCUSTOMDRAW*>(H);
    // Asking for item and post-paint notifications is what makes the per-item stages and the final
    // stage appear.
    if (D->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    if (D->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    const std::string N = Name(reinterpret_cast<HTREEITEM>(D->nmcd.dwItemSpec));
    States.emplace_back(N, D->nmcd.uItemState);
    InitialBack.push_back(D->clrTextBk);
    EXPECT_EQ(D->nmcd.lItemlParam != 0, true);
    EXPECT_EQ(D->nmcd.rc.Height(), 16);
    if (N == "A") {
      D->clrText = RGB(255, 0, 0);
      D->clrTextBk = RGB(255, 255, 0);
    }
    // B alone asks for its item post-paint stage, so only B has a second entry.
    if (N == "B") return CDRF_NOTIFYPOSTPAINT;
    // C skips the control's painting entirely, so its whole row stays blank.
    if (N == "C") return CDRF_SKIPDEFAULT;
    return CDRF_DODEFAULT;
  };
  ClearLog();
  InvalidateRect(Tree, nullptr, FALSE);
  auto S = Shot();
  // Stage numbers are the standard values: 1 is CDDS_PREPAINT, 65537 is CDDS_ITEMPREPAINT, 65538
  // is CDDS_ITEMPOSTPAINT and 2 is CDDS_POSTPAINT. A is collapsed, so only A, B and C have rows.
  EXPECT_EQ(Logged(), "CUSTOMDRAW 1, CUSTOMDRAW 65537 A, CUSTOMDRAW 65537 B, CUSTOMDRAW 65538 B, CUSTOMDRAW 65537 C, "
                      "CUSTOMDRAW 2");
  ASSERT_EQ(States.size(), 3u);
  EXPECT_EQ(States[1].second, UINT(CDIS_SELECTED | CDIS_FOCUS));
  EXPECT_EQ(States[0].second, 0u);
  // clrTextBk arrives holding the colour the control would use: highlight for the focused
  // selection B, window colour for A.
  EXPECT_EQ(InitialBack[1], GetSysColor(COLOR_HIGHLIGHT)) << "the colours the control would use";
  EXPECT_EQ(InitialBack[0], GetSysColor(COLOR_WINDOW));

  TRect LabelA, LabelC;
  TreeView_GetItemRect(Tree, Item("A"), &LabelA, TRUE);
  TreeView_GetItemRect(Tree, Item("C"), &LabelC, TRUE);
  // The parent's colours for A replace the control's: yellow background and red text.
  EXPECT_EQ(At(*S, LabelA.Left + 1, LabelA.Top + 1), RGB(255, 255, 0)) << "background from the parent";
  EXPECT_GT(InkRight(*S, LabelA, RGB(255, 255, 0)), LabelA.Left) << "text drawn";
  EXPECT_EQ(InkRight(*S, {0, LabelC.Top, 200, LabelC.Bottom}, GetSysColor(COLOR_WINDOW)), -1)
      << "a skipped item leaves an empty row";

  // Only the rows in the update region are painted.
  ClearLog();
  TRect RowB;
  TreeView_GetItemRect(Tree, Item("B"), &RowB, FALSE);
  // Only B's row is invalidated, so only B gets item stages, framed by the whole-paint pre- and
  // post-paint stages.
  InvalidateRect(Tree, &RowB, FALSE);
  UpdateWindow(Tree);
  EXPECT_EQ(Logged(), "CUSTOMDRAW 1, CUSTOMDRAW 65537 B, CUSTOMDRAW 65538 B, CUSTOMDRAW 2");

  // A drop-highlighted item is marked checked.
  TreeView_SelectDropTarget(Tree, Item("A"));
  States.clear();
  UpdateWindow(Tree);
  ASSERT_FALSE(States.empty());
  EXPECT_EQ(States[0].first, "A");
  EXPECT_EQ(States[0].second, UINT(CDIS_CHECKED));
}

TEST_F(TreeViewPaintTest, CustomDrawGivesEachItemsLevel) {
  AddSample();
  Add(Item("A2a"), "A2a1");
  for (const char* N : {"A", "A2", "A2a", "B"}) TreeView_Expand(Tree, Item(N), TVE_EXPAND);
  // Sorting relinks the siblings; the levels stay.
  TreeView_SortChildren(Tree, nullptr, TRUE);
  std::string Levels;
  Answer = [&](NMHDR* H) -> LRESULT {
    if (H->code != NM_CUSTOMDRAW) return 0;
    auto* D = reinterpret_cast<NMTVCUSTOMDRAW*>(H);
    if (D->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (D->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
      Levels += Name(reinterpret_cast<HTREEITEM>(D->nmcd.dwItemSpec)) + ":" + std::to_string(D->iLevel) + " ";
    return CDRF_DODEFAULT;
  };
  InvalidateRect(Tree, nullptr, FALSE);
  UpdateWindow(Tree);
  EXPECT_EQ(Levels, "A:0 A1:1 A2:1 A2a:2 A2a1:3 B:0 B1:1 B2:1 C:0 ");
}

TEST_F(TreeViewPaintTest, ANewFontSelectedByTheParentIsUsed) {
  Add(TVI_ROOT, "Wide");
  TRect Label;
  TreeView_GetItemRect(Tree, Item("Wide"), &Label, TRUE);
  auto Before = Shot();
  const TRect Row{0, Label.Top, 200, Label.Bottom};
  // The plain label's rightmost ink serves as the baseline.
  const int Plain = InkRight(*Before, Row, GetSysColor(COLOR_WINDOW));
  HFONT Big = CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  Answer = [&](NMHDR* H) -> LRESULT {
    if (H->code != NM_CUSTOMDRAW) return 0;
    auto* D = reinterpret_cast<NMTVCUSTOMDRAW*>(H);
    if (D->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    // Every item stage selects the bold 15-pixel font into the DC and returns CDRF_NEWFONT, so the
    // control draws with it. The expected ink reaches more than 5 pixels further right.
    SelectObject(D->nmcd.hdc, Big);
    return CDRF_NEWFONT;
  };
  InvalidateRect(Tree, nullptr, FALSE);
  auto After = Shot();
  EXPECT_GT(InkRight(*After, Row, GetSysColor(COLOR_WINDOW)), Plain + 5);
  Answer = nullptr;
  // Repainting with the handler gone puts the default font back before the bold font is deleted.
  UpdateWindow(Tree);
  DeleteObject(Big);
}

// However the window gets validated, a later change invalidates what it changes: the control's memory
// of rows it has already invalidated must not outlive the update region it describes.
TEST_F(TreeViewPaintTest, AChangeAfterAnyPaintPathInvalidatesItsRow) {
  // Each entry names one way of validating the tree and performs it.
  const std::pair<const char*, std::function<void(HWND)>> Paths[] = {
      {"WM_PAINT with the painter's own context",
       [](HWND W) {
         PAINTSTRUCT PS;
         HDC DC = BeginPaint(W, &PS);
         // The DC goes in wParam, so the control paints into the DC from BeginPaint, and EndPaint
         // validates.
         SendMessage(W, WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
         EndPaint(W, &PS);
       }},
      {"WM_PRINTCLIENT, then ValidateRect",
       [](HWND W) {
         HDC DC = GetDC(W);
         // WM_PRINTCLIENT draws but does not validate, so ValidateRect does that separately.
         SendMessage(W, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
         ReleaseDC(W, DC);
         ValidateRect(W, nullptr);
       }},
      {"UpdateWindow", [](HWND W) { UpdateWindow(W); }},
      {"RedrawWindow validating", [](HWND W) { RedrawWindow(W, nullptr, nullptr, RDW_VALIDATE); }},
      {"GetDCEx validating", [](HWND W) { ReleaseDC(W, GetDCEx(W, nullptr, DCX_INTERSECTUPDATE | DCX_VALIDATE)); }},
  };
  for (const auto& [Name, Validate] : Paths) {
    SCOPED_TRACE(Name);
    // Each path starts from a new tree, so no path inherits the control's memory of an earlier
    // one.
    Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    AddSample();
    SetFocus(Tree);
    UpdateWindow(Tree);
    // Everything invalid at once, then validated by the path under test.
    SendMessage(Tree, WM_SETFONT, SendMessage(Tree, WM_GETFONT, 0, 0), TRUE);
    Validate(Tree);
    ASSERT_FALSE(GetUpdateRect(Tree, nullptr, FALSE));
    // Selecting C must invalidate C's row again even though the last full invalidation was
    // validated behind the control's back.
    TreeView_SelectItem(Tree, Item("C"));
    TRect Row, Update;
    ASSERT_TRUE(TreeView_GetItemRect(Tree, Item("C"), &Row, FALSE));
    ASSERT_TRUE(GetUpdateRect(Tree, &Update, FALSE));
    TRect Common;
    // The intersection equals Row only if the update rectangle covers C's whole row.
    EXPECT_TRUE(IntersectRect(&Common, &Row, &Update) && Common == Row);
    // And the screen shows it once painted.
    UpdateWindow(Tree);
    TRect Label;
    TreeView_GetItemRect(Tree, Item("C"), &Label, TRUE);
    // The tree has the focus, so the selected label must show the highlight colour.
    EXPECT_EQ(THeadless::WindowScreenshot(Tree)->PixelColor(Label.Left + 1, Label.Top + 1),
              GetSysColor(COLOR_HIGHLIGHT));
  }
}

// Texts the parent answers for are measured once and kept; what is kept must never show: the screen of a
// tree of callback texts matches, pixel for pixel, a tree holding the same texts itself, through changes of
// text (told by TVM_SETITEM or only by a repaint of the row), weight and font, and every label is exactly
// as wide as its text.
TEST_F(TreeViewPaintTest, CallbackTextsPaintAsOwnTextsThroughChanges) {
  const DWORD Style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  // The parent is widened so the reference tree fits at x 220 beside the tree under test.
  SetWindowPos(Parent, nullptr, 20, 20, 440, 220, SWP_NOZORDER);
  HWND Reference = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | Style, 220, 10, 200, 160, Parent,
                                  reinterpret_cast<HMENU>(INT_PTR(8)), nullptr, nullptr);
  ASSERT_TRUE(Reference);
  std::vector<std::string> Texts;  // by lParam
  Answer = [&](NMHDR* H) -> LRESULT {
    auto* D = reinterpret_cast<TVDISPINFO*>(H);
    // Callback texts are answered from Texts, indexed by the item's lParam.
    if (H->code == TVN_GETDISPINFO && (D->item.mask & TVIF_TEXT))
      std::snprintf(D->item.pszText, std::size_t(D->item.cchTextMax), "%s", Texts[std::size_t(D->item.lParam)].c_str());
    return 0;
  };
  std::vector<std::pair<HTREEITEM, HTREEITEM>> Pairs;  // (callback, reference) by lParam
  // Inserts one callback item into Tree and one item holding the same text into Reference, with
  // the same lParam. SIZE_MAX as the parent index means a root item. Texts and Pairs grow
  // together, so the returned index addresses both.
  auto Node = [&](std::size_t ParentIndex, const std::string& Text) {
    TVINSERTSTRUCT I;
    I.hInsertAfter = TVI_LAST;
    I.item.mask = TVIF_TEXT | TVIF_PARAM;
    I.item.lParam = LPARAM(Texts.size());
    Texts.push_back(Text);
    I.hParent = ParentIndex == SIZE_MAX ? TVI_ROOT : Pairs[ParentIndex].first;
    I.item.pszText = LPSTR_TEXTCALLBACK;
    HTREEITEM C = TreeView_InsertItem(Tree, &I);
    std::string Own = Text;
    I.hParent = ParentIndex == SIZE_MAX ? TVI_ROOT : Pairs[ParentIndex].second;
    // Own keeps the text alive while the reference tree copies it during the insert call.
    I.item.pszText = Own.data();
    Pairs.emplace_back(C, TreeView_InsertItem(Reference, &I));
    return Pairs.size() - 1;
  };
  // Three levels, lines and buttons, texts of many widths.
  const std::size_t Countries = Node(SIZE_MAX, "Countries");
  const std::size_t Europe = Node(Countries, "Europe");
  Node(Europe, "France");
  const std::size_t Germany = Node(Europe, "Germany");
  const std::size_t Italy = Node(Europe, "Italy and its islands");
  const std::size_t Asia = Node(Countries, "Asia");
  Node(Asia, "Japan");
  Node(SIZE_MAX, "Customers");
  const std::size_t Orders = Node(SIZE_MAX, "Orders");
  Node(Orders, "2024");
  for (std::size_t P : {Countries, Europe, Orders}) {
    TreeView_Expand(Tree, Pairs[P].first, TVE_EXPAND);
    TreeView_Expand(Reference, Pairs[P].second, TVE_EXPAND);
  }
  auto Select = [&](std::size_t I) {
    TreeView_SelectItem(Tree, Pairs[I].first);
    TreeView_SelectItem(Reference, Pairs[I].second);
  };
  auto Focused = [](HWND W) {
    SetFocus(W);
    UpdateWindow(W);
    return THeadless::WindowScreenshot(W);
  };
  // Each label's rectangle against the text measured afresh in the item's weight.
  auto ExpectLabelsFit = [&](HWND W) {
    HFONT Font = reinterpret_cast<HFONT>(SendMessage(W, WM_GETFONT, 0, 0));
    // WM_GETFONT gives null while the tree uses its default font, and the default GUI font is
    // measured in its place.
    if (!Font) Font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONT LF;
    GetObject(Font, sizeof(LF), &LF);
    LF.lfWeight = FW_BOLD;
    HFONT Bold = CreateFontIndirect(&LF);
    HDC DC = CreateCompatibleDC(nullptr);
    for (HTREEITEM H = TreeView_GetFirstVisible(W); H; H = TreeView_GetNextVisible(W, H)) {
      TVITEM V;
      V.mask = TVIF_STATE | TVIF_PARAM;
      V.hItem = H;
      V.stateMask = TVIS_BOLD;
      TreeView_GetItem(W, &V);
      const std::string& S = Texts[std::size_t(V.lParam)];
      SelectObject(DC, (V.state & TVIS_BOLD) ? Bold : Font);
      TSize Size;
      GetTextExtentPoint32(DC, S.data(), int(S.size()), &Size);
      TRect R;
      ASSERT_TRUE(TreeView_GetItemRect(W, H, &R, TRUE));
      // Each label is expected exactly 4 pixels wider than its text measured in the item's weight.
      EXPECT_EQ(R.Width(), Size.cx + 4) << S;
    }
    DeleteDC(DC);
    DeleteObject(Bold);
  };
  auto ExpectSameScreens = [&](const char* Step) {
    SCOPED_TRACE(Step);
    // Each comparison runs twice: with both trees unfocused, then with each focused in turn just
    // before its screenshot.
    for (bool WithFocus : {false, true}) {
      // Focusing the parent first leaves both trees unfocused for the first screenshots.
      SetFocus(Parent);
      UpdateWindow(Tree);
      UpdateWindow(Reference);
      auto A = WithFocus ? Focused(Tree) : THeadless::WindowScreenshot(Tree);
      auto B = WithFocus ? Focused(Reference) : THeadless::WindowScreenshot(Reference);
      ASSERT_EQ(A->Width(), B->Width());
      ASSERT_EQ(A->Height(), B->Height());
      int Differ = 0;
      for (int Y = 0; Y < A->Height(); ++Y)
        for (int X = 0; X < A->Width(); ++X) Differ += A->PixelColor(X, Y) != B->PixelColor(X, Y);
      EXPECT_EQ(Differ, 0) << (WithFocus ? "focused" : "unfocused");
    }
    ExpectLabelsFit(Tree);
    ExpectLabelsFit(Reference);
  };
  Select(Germany);
  ExpectSameScreens("as inserted");

  // A new text told the way a node tells it: the callback stays, the item is set again.
  auto SetOwn = [&](std::size_t I, const std::string& Text) {
    Texts[I] = Text;
    std::string S = Text;
    TVITEM V;
    V.mask = TVIF_TEXT;
    V.hItem = Pairs[I].second;
    V.pszText = S.data();
    TreeView_SetItem(Reference, &V);
  };
  SetOwn(Germany, "Federal Republic of Germany");
  TVITEM V;
  V.mask = TVIF_TEXT;
  V.hItem = Pairs[Germany].first;
  V.pszText = LPSTR_TEXTCALLBACK;
  // Setting LPSTR_TEXTCALLBACK again tells the tree the text changed while the item still asks its
  // parent.
  TreeView_SetItem(Tree, &V);
  ExpectSameScreens("longer text, item set again");

  // A shorter answer of which only a repaint of the item's row tells.
  Select(Italy);
  // Italy is painted with its long text first, so the shorter answer below is noticed only through
  // the repaint of its row.
  UpdateWindow(Tree);
  SetOwn(Italy, "Italy");
  TRect Row;
  ASSERT_TRUE(TreeView_GetItemRect(Tree, Pairs[Italy].first, &Row, FALSE));
  InvalidateRect(Tree, &Row, FALSE);
  ExpectSameScreens("shorter text, row repainted");

  // Bold, then plain again: the width follows the weight, in both trees.
  for (UINT State : {UINT(TVIS_BOLD), 0u}) {
    for (auto [W, H] : {std::pair{Tree, Pairs[Italy].first}, std::pair{Reference, Pairs[Italy].second}}) {
      TVITEM B;
      B.mask = TVIF_STATE;
      B.hItem = H;
      B.stateMask = TVIS_BOLD;
      B.state = State;
      TreeView_SetItem(W, &B);
    }
    ExpectSameScreens(State ? "bold" : "plain again");
  }

  // A larger font, then the default one again.
  HFONT Big = CreateFont(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  // The null font returns both trees to their default font.
  for (HFONT F : {Big, static_cast<HFONT>(nullptr)}) {
    SendMessage(Tree, WM_SETFONT, reinterpret_cast<WPARAM>(F), TRUE);
    SendMessage(Reference, WM_SETFONT, reinterpret_cast<WPARAM>(F), TRUE);
    ExpectSameScreens(F ? "larger font" : "default font");
  }
  DestroyWindow(Reference);
  DeleteObject(Big);
}

TEST_F(TreeViewPaintTest, ClassicLookScreenshot) {
  // Two trees side by side: one focused with its selection, one showing a drop highlight.
  HIMAGELIST Images = MakeImages();
  SetWindowPos(Parent, nullptr, 20, 20, 440, 220, SWP_NOZORDER);
  HWND Second = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                                   TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                               220, 10, 200, 160, Parent, reinterpret_cast<HMENU>(INT_PTR(7)), nullptr, nullptr);
  ASSERT_TRUE(Second);
  // These record the selected item of the first tree and the drop target of the second for the
  // pixel checks.
  HTREEITEM Selected = nullptr, Dropped = nullptr;
  for (HWND T : {Tree, Second}) {
    TreeView_SetImageList(T, Images, TVSIL_NORMAL);
    HWND Saved = Tree;
    // Tree points at the tree being filled during the body and is restored at the end.
    Tree = T;
    auto Node = [&](HTREEITEM P, const char* Text, int Image) {
      TVINSERTSTRUCT I;
      I.hParent = P;
      I.hInsertAfter = TVI_LAST;
      I.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
      std::string S = Text;
      I.item.pszText = S.data();
      I.item.iImage = Image;
      // Red folder images show green when selected, and the other images stay the same.
      I.item.iSelectedImage = Image == 0 ? 1 : Image;
      return TreeView_InsertItem(T, &I);
    };
    HTREEITEM Countries = Node(TVI_ROOT, "Countries", 0);
    HTREEITEM Europe = Node(Countries, "Europe", 0);
    Node(Europe, "France", 2);
    HTREEITEM Germany = Node(Europe, "Germany", 2);
    Node(Europe, "Italy", 2);
    HTREEITEM Asia = Node(Countries, "Asia", 0);
    Node(Asia, "Japan", 2);
    Node(TVI_ROOT, "Customers", 3);
    HTREEITEM Orders = Node(TVI_ROOT, "Orders", 3);
    Node(Orders, "2024", 2);
    TreeView_Expand(T, Countries, TVE_EXPAND);
    TreeView_Expand(T, Europe, TVE_EXPAND);
    // The first tree selects Germany. The second selects Countries and then marks Asia as the drop
    // target.
    if (T != Second) {
      TreeView_SelectItem(T, Germany);
      Selected = Germany;
    } else {
      TreeView_SelectItem(T, Countries);
      TreeView_SelectDropTarget(T, Asia);
      Dropped = Asia;
    }
    Tree = Saved;
  }
  SetFocus(Tree);
  UpdateWindow(Parent);
  UpdateWindow(Tree);
  UpdateWindow(Second);
  // A whole-screen shot covers both trees. Pixel maps client points to screen points through
  // ClientToScreen.
  auto Screen = THeadless::Screenshot();
  EXPECT_TRUE(THeadless::SaveWindowScreenshot(Parent, "treeview-classic.png"));

  auto Pixel = [&](HWND T, int X, int Y) {
    TPoint P{X, Y};
    ClientToScreen(T, &P);
    return Screen->PixelColor(P.X, P.Y);
  };
  TRect L;
  ASSERT_TRUE(TreeView_GetItemRect(Tree, Selected, &L, TRUE));
  EXPECT_EQ(Pixel(Tree, L.Left + 1, L.Top + 2), GetSysColor(COLOR_HIGHLIGHT)) << "focused selection";
  ASSERT_TRUE(TreeView_GetItemRect(Second, Dropped, &L, TRUE));
  EXPECT_EQ(Pixel(Second, L.Left + 1, L.Top + 2), GetSysColor(COLOR_HIGHLIGHT)) << "drop highlight";
  ASSERT_TRUE(TreeView_GetItemRect(Second, TreeView_GetRoot(Second), &L, TRUE));
  // While Asia is the drop target, the selected Countries is painted in the window colour.
  EXPECT_EQ(Pixel(Second, L.Left + 1, L.Top + 2), GetSysColor(COLOR_WINDOW)) << "the selection hides meanwhile";
  // The image of "Customers" (yellow) sits left of its label; its button column holds no box.
  HTREEITEM Customers = TreeView_GetNextSibling(Tree, TreeView_GetRoot(Tree));
  ASSERT_TRUE(TreeView_GetItemRect(Tree, Customers, &L, TRUE));
  // Customers uses image 3, yellow. Eight pixels left of its label is the middle of its 16-pixel
  // image.
  EXPECT_EQ(Pixel(Tree, L.Left - 8, L.Top + 8), RGB(230, 200, 0));
  // The root "Countries" has a minus box centred in the root column, grey frame, black sign.
  TRect Row;
  TreeView_GetItemRect(Tree, TreeView_GetRoot(Tree), &Row, FALSE);
  const int Indent = TreeView_GetIndent(Tree);
  // The root column is one indent wide, and CX is its middle: with an indent of 19, CX = 19 - 9 =
  // 10. CY is the middle of the 16-pixel row.
  const int CX = Indent - Indent / 2, CY = Row.Top + 8;
  EXPECT_EQ(Pixel(Tree, CX - 4, CY), GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(Pixel(Tree, CX, CY), GetSysColor(COLOR_WINDOWTEXT));
  // The pixel two above the centre is background, so the sign has no vertical bar.
  EXPECT_EQ(Pixel(Tree, CX, CY - 2), GetSysColor(COLOR_WINDOW)) << "minus, not plus";
  // The dotted line down the root column: every other pixel.
  int Dots = 0, Gaps = 0;
  // The 24 pixels starting 6 below the box centre alternate between line colour and background,
  // giving 12 of each.
  for (int Y = CY + 6; Y < CY + 30; ++Y) (Pixel(Tree, CX, Y) == GetSysColor(COLOR_GRAYTEXT) ? Dots : Gaps)++;
  EXPECT_EQ(Dots, 12);
  EXPECT_EQ(Gaps, 12);
  // Lines can be switched off while running.
  SetWindowLong(Tree, GWL_STYLE, GetWindowLong(Tree, GWL_STYLE) & ~TVS_HASLINES);
  auto NoLines = Shot();
  int Left = 0;
  for (int Y = CY + 6; Y < CY + 30; ++Y) Left += NoLines->PixelColor(CX, Y) == GetSysColor(COLOR_GRAYTEXT);
  EXPECT_EQ(Left, 0);
  TreeView_SetImageList(Tree, nullptr, TVSIL_NORMAL);
  TreeView_SetImageList(Second, nullptr, TVSIL_NORMAL);
  ImageList_Destroy(Images);
}

// Fixture for scrolling tests: 100 root items named "Item 0" to "Item 99".
class TreeViewScrollTest : public TreeViewTest {
 protected:
  void SetUp() override {
    TreeViewTest::SetUp();
    for (int I = 0; I < 100; ++I) Add(TVI_ROOT, "Item " + std::to_string(I));
    THeadless::ProcessMessages();
  }
  SCROLLINFO Vertical() {
    // Messages are drained first, so the scroll bar reflects every change made so far.
    THeadless::ProcessMessages();
    SCROLLINFO S;
    S.fMask = SIF_ALL;
    GetScrollInfo(Tree, SB_VERT, &S);
    return S;
  }
  std::string Top() { return Name(TreeView_GetFirstVisible(Tree)); }
};

TEST_F(TreeViewScrollTest, ScrollBarFollowsTheItems) {
  SCROLLINFO S = Vertical();
  EXPECT_EQ(S.nMin, 0);
  EXPECT_EQ(S.nMax, 99);
  // The range runs 0 to 99, one unit per row, and a page is 10 rows.
  EXPECT_EQ(S.nPage, 10u);
  EXPECT_EQ(S.nPos, 0);
  SendMessage(Tree, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Top(), "Item 1");
  EXPECT_EQ(Vertical().nPos, 1);
  SendMessage(Tree, WM_VSCROLL, SB_PAGEDOWN, 0);
  // A page down from a top of 1 moves 9 rows, one less than the page, landing on Item 10.
  EXPECT_EQ(Top(), "Item 10");
  SendMessage(Tree, WM_VSCROLL, SB_BOTTOM, 0);
  // The bottom position is 100 - 10 = 90, which keeps the last page full.
  EXPECT_EQ(Top(), "Item 90");
  EXPECT_EQ(Vertical().nPos, 90);
  SendMessage(Tree, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(Top(), "Item 0");
  // The wheel scrolls three lines a notch.
  SendMessage(Tree, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
  EXPECT_EQ(Top(), "Item 3");
  // Inserting above the top keeps the view on the same items.
  Add(TVI_ROOT, "first", TVI_FIRST);
  EXPECT_EQ(Top(), "Item 3");
  // An item inserted above the top shifts the position by one and keeps the same items in view.
  EXPECT_EQ(Vertical().nPos, 4);
  EXPECT_EQ(Vertical().nMax, 100);
}

TEST_F(TreeViewScrollTest, EnsureVisibleAndFirstVisible) {
  EXPECT_TRUE(TreeView_EnsureVisible(Tree, Item("Item 50")));
  // Item 50 becomes the last of ten rows, so the top is Item 41.
  EXPECT_EQ(Top(), "Item 41") << "the item comes in at the bottom";
  EXPECT_FALSE(TreeView_EnsureVisible(Tree, Item("Item 45"))) << "already in view";
  EXPECT_TRUE(TreeView_EnsureVisible(Tree, Item("Item 20")));
  EXPECT_EQ(Top(), "Item 20") << "or at the top";
  // One-item scrolling, clamped so the last page stays full.
  EXPECT_TRUE(TreeView_SelectSetFirstVisible(Tree, Item("Item 21")));
  EXPECT_EQ(Top(), "Item 21");
  EXPECT_TRUE(TreeView_SelectSetFirstVisible(Tree, Item("Item 95")));
  // Item 95 as the top would leave five rows empty, so the top is clamped to 90.
  EXPECT_EQ(Top(), "Item 90");
  TRect R;
  ASSERT_TRUE(TreeView_GetItemRect(Tree, Item("Item 90"), &R, FALSE));
  EXPECT_EQ(R.Top, 0);
  ASSERT_TRUE(TreeView_GetItemRect(Tree, Item("Item 10"), &R, FALSE)) << "scrolled out is still an item";
  // Item 10 is 80 rows above the top at Item 90, so its row starts 80 x 16 pixels above the client
  // area.
  EXPECT_EQ(R.Top, -80 * 16);
  // Keys move the view with the selection.
  SetFocus(Tree);
  TreeView_SelectItem(Tree, Item("Item 0"));
  EXPECT_EQ(Top(), "Item 0");
  THeadless::KeyPress(VK_END);
  THeadless::ProcessMessages();
  EXPECT_EQ(Top(), "Item 90");
  EXPECT_EQ(Name(Selected()), "Item 99");
  // Deleting the last rows pulls the view back.
  for (int I = 80; I < 100; ++I) TreeView_DeleteItem(Tree, Item("Item " + std::to_string(I)));
  // 80 items remain, so the top moves back to 80 - 10 = 70 and the range ends at 79.
  EXPECT_EQ(Top(), "Item 70");
  EXPECT_EQ(Vertical().nMax, 79);
}

// A sibling's connector changes with an item coming or going next to it, also where that sibling is off
// the screen and only the line beside its open subtree, or its own row, shows: what the control paints
// by itself then is what a full repaint paints.
TEST_F(TreeViewScrollTest, SiblingLinesFollowItemsComingAndGoingOffTheScreen) {
  const HTREEITEM Child = Add(Item("Item 0"), "Child 0");
  for (int I = 0; I < 30; ++I) Add(Child, "Grandchild " + std::to_string(I));
  TreeView_Expand(Tree, Item("Item 0"), TVE_EXPAND);
  TreeView_Expand(Tree, Child, TVE_EXPAND);
  // Compares the screen as the control left it with the screen after a full repaint, counting
  // differing pixels.
  const auto ScreenIsCurrent = [&](const char* After) {
    THeadless::ProcessMessages();
    const auto Now = THeadless::WindowScreenshot(Tree);
    InvalidateRect(Tree, nullptr, FALSE);
    UpdateWindow(Tree);
    const auto Fresh = THeadless::WindowScreenshot(Tree);
    int Different = 0;
    for (int Y = 0; Y < Now->Height(); ++Y)
      for (int X = 0; X < Now->Width(); ++X) Different += Now->PixelColor(X, Y) != Fresh->PixelColor(X, Y);
    EXPECT_EQ(Different, 0) << "pixels that a full repaint changes after " << After;
  };
  // With Grandchild 10 at the top, the rows of Item 0 and Child 0 are off the screen while their
  // lines pass down the left edge.
  ASSERT_TRUE(TreeView_SelectSetFirstVisible(Tree, Item("Grandchild 10")));
  ScreenIsCurrent("scrolling into the subtree");
  // Child 0 stops being the last child below Item 0, so the line beside the visible grandchildren
  // must change.
  Add(Item("Item 0"), "Child 1");
  ScreenIsCurrent("a last sibling added below the screen");
  TreeView_DeleteItem(Tree, Item("Child 1"));
  ScreenIsCurrent("the last sibling deleted below the screen");
  TreeView_Expand(Tree, Item("Item 0"), TVE_COLLAPSE);
  ASSERT_TRUE(TreeView_SelectSetFirstVisible(Tree, Item("Item 0")));
  ScreenIsCurrent("scrolling to the top");
  Add(TVI_ROOT, "First", TVI_FIRST);
  // The insert above the top must not move the view away from Item 0.
  ASSERT_EQ(Top(), "Item 0");
  ScreenIsCurrent("a first root added above the screen");
  TreeView_DeleteItem(Tree, Item("First"));
  ScreenIsCurrent("the first root deleted above the screen");
}

TEST_F(TreeViewScrollTest, RedrawOffDefersPaintingAndScrollBars) {
  UpdateWindow(Tree);
  SendMessage(Tree, WM_SETREDRAW, FALSE, 0);
  for (int I = 0; I < 50; ++I) Add(TVI_ROOT, "more " + std::to_string(I));
  TreeView_Expand(Tree, Item("Item 0"), TVE_EXPAND);
  // While redraw is off, neither the added items nor the expansion creates an update region, and
  // the scroll range stays at 99.
  EXPECT_FALSE(GetUpdateRect(Tree, nullptr, FALSE));
  EXPECT_EQ(Vertical().nMax, 99);
  SendMessage(Tree, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(GetUpdateRect(Tree, nullptr, FALSE));
  // Turning redraw back on invalidates the tree and updates the range to 150 items.
  EXPECT_EQ(Vertical().nMax, 149);
}

TEST_F(TreeViewScrollTest, DragImageHoldsTheImageAndLabel) {
  HIMAGELIST Images = MakeImages();
  TreeView_SetImageList(Tree, Images, TVSIL_NORMAL);
  HIMAGELIST Drag = TreeView_CreateDragImage(Tree, Item("Item 7"));
  ASSERT_TRUE(Drag);
  int W = 0, H = 0;
  ImageList_GetIconSize(Drag, &W, &H);
  TRect Label;
  TreeView_GetItemRect(Tree, Item("Item 7"), &Label, TRUE);
  // The drag image holds the 16-pixel image followed by the label, as one image of the row's
  // height.
  EXPECT_EQ(W, 16 + Label.Width());
  EXPECT_EQ(H, 16);
  EXPECT_EQ(ImageList_GetImageCount(Drag), 1);
  ImageList_Destroy(Drag);
  // A null item yields no drag image.
  EXPECT_EQ(TreeView_CreateDragImage(Tree, nullptr), nullptr);
  TreeView_SetImageList(Tree, nullptr, TVSIL_NORMAL);
  ImageList_Destroy(Images);
}

}  // namespace
