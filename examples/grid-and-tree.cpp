// grid-and-tree FOLDER [--screenshot FILE]: the table FOLDER/Data.db in a data-aware tree and a
// data-aware grid on one form. On X11 when DISPLAY is set; without a display, --screenshot is needed.
#include <cstdio>
#include <cstring>

#include "grid/zvDBGrid.h"
#include "platform/base/Modules.h"
#include "platform/db/DBUnits.h"
#include "platform/db/Table.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "trees/zvdbtree.h"

int main(int argc, char** argv) {
  const bool Shot = argc == 4 && std::strcmp(argv[2], "--screenshot") == 0;
  if (argc != 2 && !Shot) return std::fprintf(stderr, "usage: grid-and-tree FOLDER [--screenshot FILE]\n"), 2;
  if (!Shot && !UseX11Backend()) return std::fprintf(stderr, "grid-and-tree: no display; use --screenshot\n"), 2;
  RegisterVclUnits();
  RegisterDbUnits();
  RegisterTreeUnits();
  RegisterGridUnits();
  InitializeUnits();
  try {
    TForm* Form = nullptr;
    Application->CreateForm(Form);  // the first form made is the main form; TForm reads no definition
    Form->SetCaption("Grid and tree");
    Form->SetBounds(100, 100, 640, 400);
    auto* Table = New<TTable>(Form);
    Table->SetDatabaseName(argv[1]);
    Table->SetTableName("Data.db");
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
    auto* Tree = New<TzvDBTreeView>(Form);
    Tree->SetParent(Form);
    Tree->SetAlign(alLeft);
    Tree->SetWidth(220);
    Tree->SetKeyField("Pr_id");
    Tree->SetParentField("Pr_parent");
    Tree->SetListField("Pr_name");
    Tree->SetDataSource(Source);
    auto* Grid = New<TzvDBGrid>(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(alClient);
    Grid->SetKeyField("Pr_id");
    Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords});
    Grid->SetDefaultFields(true);  // a column for each field of the table
    Grid->SetDataSource(Source);
    Table->Open();
    if (!Shot) {
      Application->Run();  // shows the main form (the first made) until it closes
    } else {
      Form->Show();
      Application->ProcessMessages();
      if (!THeadless::Screenshot()->SavePng(argv[3])) throw Exception("cannot write the screenshot");
    }
  } catch (const std::exception& E) {
    std::fprintf(stderr, "grid-and-tree: %s\n", E.what());
    FinalizeUnits();
    return 1;
  }
  FinalizeUnits();
  return 0;
}
