// outside FOLDER --screenshot FILE: the example's tree and grid on FOLDER/Data.db under a toolbar of two
// buttons, the form read from the form text this program embeds. Headless, it clicks the toolbar's
// "Expand" as a user would, checks that the handler expanded the tree, and draws the screen into FILE.
#include <cstdio>
#include <cstring>
#include <string>

#include "bars/zvBar.h"
#include "grid/zvDBGrid.h"
#include "platform/base/Modules.h"
#include "platform/db/DBUnits.h"
#include "platform/db/Table.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "trees/zvdbtree.h"

// Read from the text embedded under its class name (forms/TTreeAndGridForm.dfm); the handlers the text
// names are published here.
class TTreeAndGridForm : public TForm {
  ZV_CLASS(TTreeAndGridForm, TForm)
  explicit TTreeAndGridForm(TComponent* AOwner) : TForm(AOwner) {}
  static void Publish(TPropertyList& L) {
    L.Method("ExpandButtonClick", &TTreeAndGridForm::ExpandButtonClick);
    L.Method("CollapseButtonClick", &TTreeAndGridForm::CollapseButtonClick);
  }
  void ExpandButtonClick(TObject*) { Tree()->FullExpand(); }
  void CollapseButtonClick(TObject*) { Tree()->FullCollapse(); }
  TzvDBTreeView* Tree() { return As<TzvDBTreeView>(FindComponent("Tree")); }
};

namespace {

// How many of the tree's nodes a user sees: those whose parents are all expanded.
int ShownNodes(TzvDBTreeView* Tree) {
  int Shown = 0;
  for (TTreeNode* Node = Tree->Items()->GetFirstNode(); Node; Node = Node->GetNext())
    if (Node->IsVisible()) ++Shown;
  return Shown;
}

// A click in the middle of a toolbar button, as a user makes it: the button's first link has its
// rectangle in the bar's client coordinates.
void ClickButton(TzvBarItem* Button) {
  TzvBarItemLink* Link = Button->Links(0);
  const TRect R = Link->ItemRect();
  const TPoint P = Link->Links()->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  THeadless::Click(P.X, P.Y);
  Application->ProcessMessages();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[2], "--screenshot") != 0)
    return std::fprintf(stderr, "usage: outside FOLDER --screenshot FILE\n"), 2;
  RegisterVclUnits();
  RegisterDbUnits();
  RegisterTreeUnits();
  RegisterBarUnits();
  RegisterGridUnits();
  InitializeUnits();
  int Result = 0;
  try {
    auto* Form = New<TTreeAndGridForm>(Application);
    auto* Table = As<TTable>(Form->FindComponent("Table"));
    Table->SetDatabaseName(argv[1]);
    Table->Open();
    auto* Grid = As<TzvDBGrid>(Form->FindComponent("Grid"));
    Form->Show();
    Application->ProcessMessages();
    if (Grid->Count() == 0) throw Exception("the grid shows no record");
    const int Before = ShownNodes(Form->Tree());
    ClickButton(As<TzvBarItem>(Form->FindComponent("ExpandButton")));
    const int After = ShownNodes(Form->Tree());
    if (After <= Before || After != Form->Tree()->Items()->Count())
      throw Exception("the toolbar's Expand showed " + std::to_string(After) + " of " +
                      std::to_string(Form->Tree()->Items()->Count()) + " nodes (" + std::to_string(Before) + " before)");
    if (!THeadless::Screenshot()->SavePng(argv[3])) throw Exception("cannot write the screenshot");
  } catch (const std::exception& E) {
    std::fprintf(stderr, "outside: %s\n", E.what());
    Result = 1;
  }
  FinalizeUnits();
  return Result;
}
