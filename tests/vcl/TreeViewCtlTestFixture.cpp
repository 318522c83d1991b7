// The recording fixture of the tree-view control tests.

#include "TreeViewCtlTestFixture.h"

#include <map>

namespace {

TreeViewTest* Current = nullptr;

std::string CodeName(UINT Code) {
  static const std::map<UINT, std::string> Names = {
      {NM_CLICK, "CLICK"},
      {NM_DBLCLK, "DBLCLK"},
      {NM_RCLICK, "RCLICK"},
      {NM_RDBLCLK, "RDBLCLK"},
      {NM_RETURN, "RETURN"},
      {NM_SETFOCUS, "SETFOCUS"},
      {NM_KILLFOCUS, "KILLFOCUS"},
      {NM_CUSTOMDRAW, "CUSTOMDRAW"},
      {TVN_SELCHANGING, "SELCHANGING"},
      {TVN_SELCHANGED, "SELCHANGED"},
      {TVN_GETDISPINFO, "GETDISPINFO"},
      {TVN_SETDISPINFO, "SETDISPINFO"},
      {TVN_ITEMEXPANDING, "EXPANDING"},
      {TVN_ITEMEXPANDED, "EXPANDED"},
      {TVN_BEGINDRAG, "BEGINDRAG"},
      {TVN_BEGINRDRAG, "BEGINRDRAG"},
      {TVN_DELETEITEM, "DELETEITEM"},
      {TVN_BEGINLABELEDIT, "BEGINLABELEDIT"},
      {TVN_ENDLABELEDIT, "ENDLABELEDIT"},
      {TVN_KEYDOWN, "KEYDOWN"},
  };
  auto It = Names.find(Code);
  return It != Names.end() ? It->second : "code " + std::to_string(int(Code));
}

}  // namespace

void TreeViewTest::SetUp() {
  THeadless::Reset();
  ASSERT_TRUE(InitTreeViewClass());
  Current = this;
  WNDCLASS C;
  if (!GetClassInfo(nullptr, "TreeViewTestParent", &C)) {
    C.lpfnWndProc = ParentProc;
    C.lpszClassName = "TreeViewTestParent";
    C.hbrBackground = reinterpret_cast<HBRUSH>(INT_PTR(COLOR_BTNFACE + 1));
    ASSERT_TRUE(RegisterClass(&C));
  }
  Parent = CreateWindowEx(0, "TreeViewTestParent", "Tree", WS_POPUP | WS_VISIBLE, 20, 20, 260, 220, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_TRUE(Parent);
  Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
}

void TreeViewTest::TearDown() {
  THeadless::Reset();
  Current = nullptr;
}

void TreeViewTest::Create(DWORD Style) {
  if (Tree) DestroyWindow(Tree);
  FItems.clear();
  Tree = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | Style, 10, 10, 200, 160, Parent,
                        reinterpret_cast<HMENU>(INT_PTR(7)), nullptr, nullptr);
  ASSERT_TRUE(Tree);
  SetActiveWindow(Parent);
  THeadless::ProcessMessages();
  Log.clear();
}

HTREEITEM TreeViewTest::Add(HTREEITEM ParentItem, const std::string& Name, HTREEITEM After) {
  TVINSERTSTRUCT I;
  I.hParent = ParentItem;
  I.hInsertAfter = After;
  I.item.mask = TVIF_TEXT | TVIF_PARAM;
  std::string Text = Name;
  I.item.pszText = Text.data();
  I.item.lParam = LPARAM(FItems.size() + 1);
  HTREEITEM H = TreeView_InsertItem(Tree, &I);
  FItems.emplace_back(Name, H);
  return H;
}

void TreeViewTest::AddSample() {
  HTREEITEM A = Add(TVI_ROOT, "A");
  Add(A, "A1");
  HTREEITEM A2 = Add(A, "A2");
  Add(A2, "A2a");
  HTREEITEM B = Add(TVI_ROOT, "B");
  Add(B, "B1");
  Add(B, "B2");
  Add(TVI_ROOT, "C");
}

HTREEITEM TreeViewTest::Item(const std::string& Name) const {
  for (const auto& [N, H] : FItems)
    if (N == Name) return H;
  ADD_FAILURE() << "no item " << Name;
  return nullptr;
}

std::string TreeViewTest::Name(HTREEITEM Item) const {
  if (!Item) return "-";
  for (const auto& [N, H] : FItems)
    if (H == Item) return N;
  return "?";
}

std::string TreeViewTest::Text(HTREEITEM Item) const {
  char Buffer[300] = {};
  TVITEM V;
  V.mask = TVIF_TEXT;
  V.hItem = Item;
  V.pszText = Buffer;
  V.cchTextMax = int(sizeof(Buffer));
  if (!TreeView_GetItem(Tree, &V)) return "<none>";
  return Buffer;
}

bool TreeViewTest::Expanded(HTREEITEM Item) const {
  TVITEM V;
  V.mask = TVIF_STATE;
  V.hItem = Item;
  V.stateMask = TVIS_EXPANDED;
  TreeView_GetItem(Tree, &V);
  return V.state & TVIS_EXPANDED;
}

TPoint TreeViewTest::Screen(int X, int Y) const {
  TPoint P{X, Y};
  ClientToScreen(Tree, &P);
  return P;
}

TPoint TreeViewTest::LabelPoint(HTREEITEM Item) const {
  TRect R;
  EXPECT_TRUE(TreeView_GetItemRect(Tree, Item, &R, TRUE));
  return Screen((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}

std::string TreeViewTest::Logged() const {
  std::string S;
  for (const std::string& L : Log) S += (S.empty() ? "" : ", ") + L;
  return S;
}

void TreeViewTest::Record(NMHDR* H) {
  if (H->code == NM_CUSTOMDRAW && !LogCustomDraw) return;
  std::string Line = CodeName(H->code);
  auto ItemName = [&](const TVITEM& V) { return V.hItem ? Name(V.hItem) : std::string("-"); };
  switch (H->code) {
    case TVN_SELCHANGING:
    case TVN_SELCHANGED: {
      auto* N = reinterpret_cast<NMTREEVIEW*>(H);
      static const char* Actions[] = {"unknown", "mouse", "key"};
      Line += " " + ItemName(N->itemOld) + ">" + ItemName(N->itemNew) + " " + Actions[N->action % 3];
      break;
    }
    case TVN_ITEMEXPANDING:
    case TVN_ITEMEXPANDED: {
      auto* N = reinterpret_cast<NMTREEVIEW*>(H);
      Line += " " + ItemName(N->itemNew) + ((N->action & TVE_EXPAND) ? " expand" : " collapse");
      break;
    }
    case TVN_DELETEITEM: Line += " " + ItemName(reinterpret_cast<NMTREEVIEW*>(H)->itemOld); break;
    case TVN_BEGINDRAG:
    case TVN_BEGINRDRAG: Line += " " + ItemName(reinterpret_cast<NMTREEVIEW*>(H)->itemNew); break;
    case TVN_BEGINLABELEDIT:
    case TVN_GETDISPINFO: Line += " " + ItemName(reinterpret_cast<TVDISPINFO*>(H)->item); break;
    case TVN_ENDLABELEDIT:
    case TVN_SETDISPINFO: {
      auto* D = reinterpret_cast<TVDISPINFO*>(H);
      Line += " " + ItemName(D->item) + " " + (D->item.pszText ? "'" + std::string(D->item.pszText) + "'" : "null");
      break;
    }
    case TVN_KEYDOWN: Line += " " + std::to_string(reinterpret_cast<NMTVKEYDOWN*>(H)->wVKey); break;
    case NM_CUSTOMDRAW: {
      auto* D = reinterpret_cast<NMTVCUSTOMDRAW*>(H);
      Line += " " + std::to_string(D->nmcd.dwDrawStage);
      if (D->nmcd.dwDrawStage & CDDS_ITEM) Line += " " + Name(reinterpret_cast<HTREEITEM>(D->nmcd.dwItemSpec));
      break;
    }
    default: break;
  }
  Log.push_back(Line);
}

LRESULT TreeViewTest::ParentProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_CONTEXTMENU && Current) {
    Current->Log.push_back("CONTEXTMENU");
    return 0;
  }
  if (Msg == WM_NOTIFY && Current) {
    auto* H = reinterpret_cast<NMHDR*>(LParam);
    if (H->hwndFrom == Current->Tree) {
      EXPECT_EQ(H->idFrom, 7u);
      Current->Record(H);
      return Current->Answer ? Current->Answer(H) : 0;
    }
  }
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}
