// The data-bound editors' hot paths: one keystroke of the lookup editor that searches a lookup table to
// its last row, opening the lookup list on tables of 1,000 and 100,000 rows (memory should not grow with
// the rows), and a line scroll of a 4000 x 3000 picture in the blob popup, painted. Memory comes from a
// replaced global operator new and is reported as counters.
// Run with FONTCONFIG_FILE=tests/fonts.conf for the test fonts.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/EditorsBench.h"
#include "editors/zvDBEdtr.h"
#include "platform/base/Modules.h"
#include "platform/db/Fields.h"
#include "platform/db/MemDataSet.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

namespace {

using editorsbench::InitializeOnce;
using editorsbench::Live;
using editorsbench::THeapMeter;

// Handles pending messages so that posted work, such as painting or the list opening, has finished
// before the next step runs.
void Pump() { Application->ProcessMessages(); }

// A container that allows editing and accepts every character, so that typed keys reach the
// editor.
class THost : public TCustomzvContainer {
  ZV_CLASS(THost, TCustomzvContainer)
  using TCustomzvContainer::TCustomzvContainer;
  bool CanEditModify() override { return true; }
  bool CanEditAcceptKey(char32_t) override { return true; }
};

class TLookup : public TzvInplaceLookupEdit {
  ZV_CLASS(TLookup, TzvInplaceLookupEdit)
  using TzvInplaceLookupEdit::TzvInplaceLookupEdit;
  // Set by the scene, so the editor reads its field from here and needs no container column.
  TField* Field = nullptr;
  TField* GetField() override { return Field; }
  bool GetImmediateDropDown() override { return false; }
};

class TBlob : public TzvInplaceBlobEdit {
  ZV_CLASS(TBlob, TzvInplaceBlobEdit)
  using TzvInplaceBlobEdit::TzvInplaceBlobEdit;
  TField* Field = nullptr;
  TField* GetField() override { return Field; }
  // A picture popup of fixed size 400 x 300 that is not sized to the picture, so the 4000 x 3000
  // picture in BM_BlobPopupLineScroll overflows it and can scroll.
  int GetPopupKind() override { return bpkPicture; }
  bool GetPictureAutoSize() override { return false; }
  int GetPopupWidth() override { return 400; }
  int GetPopupHeight() override { return 300; }
};

// A form with a host, People of Rows rows ("Name000001" on, the last one "Zed"), and Documents whose
// Owner looks them up; the lookup editor shown over a cell.
struct TLookupScene {
  TForm* Form;
  TMemDataSet* People;
  TMemDataSet* Documents;
  TLookup* Editor;

  // Rows should be at least 1. With Rows of 1, the only row is "Zed". Name holds "Name" plus six
  // digits and the terminator, which is 11 bytes.
  explicit TLookupScene(int Rows) {
    InitializeOnce();
    Form = New<TForm>(Application, 0);
    Form->SetBounds(50, 50, 400, 300);
    Form->Show();
    auto* Host = New<THost>(Form);
    Host->SetParent(Form);
    Host->SetBounds(10, 10, 300, 200);
    People = New<TMemDataSet>(Form);
    People->FieldDefs()->Add("Id", ftInteger);
    People->FieldDefs()->Add("Name", ftString, 20);
    People->Open();
    char Name[16];
    for (int I = 1; I <= Rows; ++I) {
      People->Append();
      People->Fields()->Fields(0)->SetAsInteger(I);
      std::snprintf(Name, sizeof Name, "Name%06d", I);
      People->Fields()->Fields(1)->SetAsString(I == Rows ? std::string("Zed") : std::string(Name));
      People->Post();
    }
    // Appending leaves the cursor on the last row, so this puts it back on the first.
    People->First();
    Documents = New<TMemDataSet>(Form);
    Documents->FieldDefs()->Add("OwnerId", ftInteger);
    auto* OwnerId = New<TIntegerField>(Form);
    OwnerId->SetFieldName("OwnerId");
    OwnerId->SetDataSet(Documents);
    auto* Owner = New<TStringField>(Form);
    Owner->SetFieldName("Owner");
    Owner->SetSize(20);
    // Owner is a lookup field: it finds the People row whose Id equals OwnerId and shows that
    // row's Name. The one document below has OwnerId 1, so it shows "Name000001".
    Owner->SetFieldKind(fkLookup);
    Owner->SetLookupDataSet(People);
    Owner->SetLookupKeyFields("Id");
    Owner->SetLookupResultField("Name");
    Owner->SetKeyFields("OwnerId");
    Owner->SetDataSet(Documents);
    Documents->Open();
    Documents->Append();
    OwnerId->SetAsInteger(1);
    Documents->Post();
    Editor = New<TLookup>(Host);
    Editor->Field = Owner;
    Editor->SetContainer(Host);
    Editor->SetParent(Host);
    Editor->InitFromContainer();
    Editor->ShowInRect({10, 10, 200, 28});
    Pump();
  }
  // The datasets, fields, host and editor were all created with the form or host as owner, so
  // freeing the form is meant to release them. The pump then handles the messages from their
  // destruction.
  ~TLookupScene() {
    Form->Free();
    Pump();
  }
};

void BM_LookupKeystroke(benchmark::State& State) {
  TLookupScene Scene(int(State.range(0)));
  for (auto _ : State) {
    // Escape is sent outside the timed part, so every timed keystroke starts a fresh search. Only
    // typing "z" and its pump are measured.
    State.PauseTiming();
    THeadless::KeyPress(VK_ESCAPE);  // a fresh search
    Pump();
    State.ResumeTiming();
    // Every other name begins with "Name", so the search must pass all earlier rows to reach the
    // last one. With 100000 rows, that is row 100000.
    THeadless::TypeText("z");  // matches the last row only
    Pump();
  }
  // This is checked once after the loop, so it reflects only the last keystroke.
  if (Scene.Editor->Text() != "Zed") State.SkipWithError("the keystroke found nothing");
}
BENCHMARK(BM_LookupKeystroke)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LookupOpenList(benchmark::State& State) {
  TLookupScene Scene(int(State.range(0)));
  // A first open and close happens before the meter starts, so allocations made only on the first
  // open are left out of the counters.
  THeadless::KeyPress(VK_F4);
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  THeapMeter Heap;
  long long Opens = 0;
  for (auto _ : State) {
    THeadless::KeyPress(VK_F4);
    Pump();
    State.PauseTiming();
    // Checked while timing is paused, so the check does not add to the measured time.
    if (!Scene.Editor->Dropped()) State.SkipWithError("the list did not open");
    THeadless::KeyPress(VK_ESCAPE);
    Pump();
    ++Opens;
    State.ResumeTiming();
  }
  const double PerOpen = Heap.RequestedBytes() / double(Opens), Kept = Heap.KeptBytes();
  State.counters["requested_bytes_per_open"] = PerOpen;
  State.counters["kept_bytes"] = Kept;
}
BENCHMARK(BM_LookupOpenList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BlobPopupLineScroll(benchmark::State& State) {
  InitializeOnce();
  TForm* Form = New<TForm>(Application, 0);
  Form->SetBounds(50, 50, 400, 300);
  Form->Show();
  auto* Host = New<THost>(Form);
  Host->SetParent(Form);
  Host->SetBounds(10, 10, 300, 200);
  auto* Documents = New<TMemDataSet>(Form);
  Documents->FieldDefs()->Add("Scan", ftGraphic);
  Documents->Open();
  {
    // The bitmap lives only inside this block. The field keeps what Assign stored in it.
    TBitmap Large;
    Large.SetSize(4000, 3000);
    Large.Canvas()->Brush()->SetColor(clTeal);
    Large.Canvas()->FillRect({0, 0, 4000, 3000});
    Documents->Append();
    Documents->Fields()->Fields(0)->Assign(&Large);
    Documents->Post();
  }
  auto* Editor = New<TBlob>(Host);
  Editor->Field = Documents->Fields()->Fields(0);
  Editor->SetContainer(Host);
  Editor->SetParent(Host);
  Editor->InitFromContainer();
  Editor->ShowInRect({10, 10, 200, 28});
  Pump();
  // F4 opens the popup, so BlobPopup has a window before the loop.
  THeadless::KeyPress(VK_F4);
  Pump();
  HWND Popup = Editor->BlobPopup()->Handle();
  bool Down = true;
  for (auto _ : State) {
    // Alternating down and up keeps the position within one line of the top, so the popup never
    // reaches an end where the scroll would do nothing. UpdateWindow makes the paint happen inside
    // the timed iteration.
    SendMessage(Popup, WM_VSCROLL, Down ? SB_LINEDOWN : SB_LINEUP, 0);
    UpdateWindow(Popup);
    Down = !Down;
  }
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  Form->Free();
  Pump();
}
BENCHMARK(BM_BlobPopupLineScroll)->Unit(benchmark::kMillisecond);

}  // namespace
