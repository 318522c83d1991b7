// Form definitions of data-aware grids with bands, bound columns and summary groups: reading either works or
// raises an exception of the class library; what was read lays out, answers its header-row queries in range,
// and writes a text that reads back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Filer.h"
#include "platform/base/Modules.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "grid/zvDBGrid.h"

namespace {

class TFuzzForm : public TForm {
  ZV_CLASS(TFuzzForm, TForm)
  explicit TFuzzForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

void Start() {
  THeadless::Reset();
  RegisterVclUnits();
  RegisterGridUnits();
  InitializeUnits();
  RegisterClasses({TFuzzForm::StaticClass()});
}

// Reads Text into a new form; nullptr when reading raised.
TFuzzForm* Read(const std::string& Text) {
  auto* Form = New<TFuzzForm>(Application);
  try {
    ReadComponent(Text, Form);
  } catch (const Exception&) {
    Form->Free();
    return nullptr;
  }
  return Form;
}

void Exercise(TFuzzForm* Form) {
  for (int I = 0; I < Form->ComponentCount(); ++I) {
    auto* Grid = dynamic_cast<TCustomzvDBGrid*>(Form->Components(I));
    if (!Grid) continue;
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 300, 200);
    Grid->LayoutChanged();
    Grid->BuildCaches();
    int Columns = Grid->ColumnCount();
    for (int V = -1, N = Grid->GetVisibleBandCount(); V <= N; ++V)
      for (int R = -1, Rows = Grid->GetBandHeaderRowCount(V); R <= Rows; ++R)
        for (int P = -1, Count = Grid->GetHeaderRowColumnCount(V, R); P <= Count; ++P) {
          int C = Grid->GetHeaderRowColumn(V, R, P);
          if (C < -1 || C >= Columns) std::abort();
        }
    for (int C = 0; C < Columns; ++C) {
      (void)Grid->GetColumnDisplayWidth(C);
      if (auto* Column = dynamic_cast<TzvDBTreeListColumn*>(Grid->Columns(C))) {
        if (Grid->ColumnByFieldName(Column->FieldName()) == nullptr) std::abort();
        (void)Column->GetDefaultWidth();
      }
    }
    if (Grid->GrIndicatorWidth() < 12 || Grid->PreviewMaxLength() < 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static bool Started = (Start(), true);
  (void)Started;
  std::string Text(reinterpret_cast<const char*>(Data), Size);
  TFuzzForm* Form = Read(Text);
  if (!Form) return 0;
  try {
    Exercise(Form);
  } catch (const Exception&) {
    // Layout may reject what the text asked for; the objects must stay whole.
  }
  std::string Once = WriteComponent(Form);
  Form->Free();
  TFuzzForm* Again = Read(Once);
  if (!Again) {
    std::fprintf(stderr, "a written grid does not read back\n%s\n", Once.c_str());
    std::abort();
  }
  std::string Twice = WriteComponent(Again);
  Again->Free();
  if (Twice != Once) {
    std::fprintf(stderr, "a grid written and read again differs\n--- first\n%s\n--- second\n%s\n",
                 Once.c_str(), Twice.c_str());
    std::abort();
  }
  return 0;
}
