// outside FOLDER --screenshot FILE: the example's tree and grid on FOLDER/Data.db, the form read from
// the form text this program embeds, drawn headless into FILE.
#include <cstdio>
#include <cstring>

#include "grid/zvDBGrid.h"
#include "platform/base/Modules.h"
#include "platform/db/DBUnits.h"
#include "platform/db/Table.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "trees/zvdbtree.h"

// Read from the text embedded under its class name (forms/TTreeAndGridForm.dfm).
class TTreeAndGridForm : public TForm {
  ZV_CLASS(TTreeAndGridForm, TForm)
  explicit TTreeAndGridForm(TComponent* AOwner) : TForm(AOwner) {}
};

int main(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[2], "--screenshot") != 0)
    return std::fprintf(stderr, "usage: outside FOLDER --screenshot FILE\n"), 2;
  RegisterVclUnits();
  RegisterDbUnits();
  RegisterTreeUnits();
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
    if (!THeadless::Screenshot()->SavePng(argv[3])) throw Exception("cannot write the screenshot");
  } catch (const std::exception& E) {
    std::fprintf(stderr, "outside: %s\n", E.what());
    Result = 1;
  }
  FinalizeUnits();
  return Result;
}
