// Editors' hot paths: the halftone highlight and transparent copy; one keystroke and a paste into a shown
// mask editor over a 200-position mask, the edit-mask engine's fit and extraction of that value alone;
// a shown text editor moved to another cell. Memory comes from a replaced global operator new (bytes
// requested per call, bytes still held afterwards) and is reported as counters.
// Run with FONTCONFIG_FILE=tests/fonts.conf for the test fonts.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/EditorsBench.h"
#include "editors/zvEditor.h"
#include "editors/zvEditorMask.h"
#include "editors/zvHalftone.h"
#include "platform/base/Modules.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

namespace {

using editorsbench::InitializeOnce;
using editorsbench::Live;
using editorsbench::THeapMeter;

// ---- halftone ----

struct Memory {
  HDC DC;
  HBITMAP Bitmap;
  HGDIOBJ Old;
  // Both objects are made compatible with the screen (null DC), and the bitmap is 1024 by 768, the
  // largest rectangle measured below. SelectObject's return goes into Old so the destructor can
  // put it back.
  Memory() {
    InitializeOnce();
    DC = CreateCompatibleDC(nullptr);
    Bitmap = CreateCompatibleBitmap(nullptr, 1024, 768);
    Old = SelectObject(DC, Bitmap);
  }
  ~Memory() {
    // The DC's original object goes back first, because GDI does not delete a bitmap that is still
    // selected into a DC. Then the bitmap is deleted, then the DC.
    SelectObject(DC, Old);
    DeleteObject(Bitmap);
    DeleteDC(DC);
  }
};

// Times one halftone highlight over a rectangle of range(0) by range(1) pixels in the memory DC,
// and reports heap and GDI objects per call.
void BM_HalftoneHighlight(benchmark::State& State) {
  Memory M;
  const TRect R{0, 0, int(State.range(0)), int(State.range(1))};
  // One untimed call comes before the object count and the heap meter start, so anything made once
  // on a first call is counted neither per call nor as left over.
  DrawHalftoneHighlight(M.DC, R);
  const int Objects = GdiObjectCount();
  THeapMeter Heap;
  long long Calls = 0;
  for (auto _ : State) {
    DrawHalftoneHighlight(M.DC, R);
    ++Calls;
  }
  // Read before the first counter goes in: the counters' map allocates too.
  const double Requested = Heap.RequestedBytes() / double(Calls), Kept = Heap.KeptBytes();
  State.counters["requested_bytes_per_call"] = Requested;
  // This is the ceiling the requested bytes are read against: four bytes per pixel of the
  // rectangle plus 4096. For 1024 by 20 that is 1024·20·4 + 4096 = 86,016 bytes.
  State.counters["allowed_bytes_per_call"] = double(R.Width()) * R.Height() * 4 + 4096;
  State.counters["kept_bytes"] = Kept;
  // This is the net change in GDI objects over all the calls. It is 0 when the calls delete every
  // object they make.
  State.counters["gdi_objects_left"] = GdiObjectCount() - Objects;
}
BENCHMARK(BM_HalftoneHighlight)->Args({1024, 20})->Args({200, 18})->Args({1024, 768})->Unit(benchmark::kMicrosecond);

void BM_TransparentBitmap(benchmark::State& State) {
  Memory M;
  TBitmap Glyph;
  Glyph.SetSize(16, 16);
  Glyph.SetTransparentColor(clFuchsia);
  // Asking for the canvas handle once before timing keeps whatever its first creation costs out of
  // the loop.
  Glyph.Canvas()->Handle();
  // The brush is made before Objects is read and deleted only after the last counter, so it never
  // shows in gdi_objects_left.
  HBRUSH Brush = CreateSolidBrush(0x00FF00);
  const TRect R{10, 10, 26, 26};
  // This untimed warm-up call has the same reason as in the highlight benchmark.
  DrawTransparentBitmap(M.DC, Brush, R, &Glyph);
  const int Objects = GdiObjectCount();
  THeapMeter Heap;
  long long Calls = 0;
  for (auto _ : State) {
    DrawTransparentBitmap(M.DC, Brush, R, &Glyph);
    ++Calls;
  }
  const double Requested = Heap.RequestedBytes() / double(Calls), Kept = Heap.KeptBytes();
  State.counters["requested_bytes_per_call"] = Requested;
  State.counters["kept_bytes"] = Kept;
  State.counters["gdi_objects_left"] = GdiObjectCount() - Objects;
  DeleteObject(Brush);
}
BENCHMARK(BM_TransparentBitmap)->Unit(benchmark::kMicrosecond);

// ---- editors on a host ----

std::string Mask200() {
  std::string Mask;
  // Forty groups of '0000-' give 200 positions: 160 digit places and 40 dashes. The section after
  // the semicolon is appended once.
  for (int I = 0; I < 40; ++I) Mask += "0000-";
  return Mask + ";1;_";
}

std::string Value200() {
  // Value200 matches Mask200 position for position, with '1234' under each '0000' and '-' under
  // each dash, 200 characters in all.
  std::string Value;
  for (int I = 0; I < 40; ++I) Value += "1234-";
  return Value;
}

class TBenchHost : public TCustomzvContainer {
 public:
  using TCustomzvContainer::TCustomzvContainer;
  std::string Mask, Text;
  // Both overrides read the public fields on every call, so a change to Mask or Text shows in the
  // next call. The host also allows every modification and every key.
  void GetEditMask(std::string& M) override { M = Mask; }
  void GetEditText(std::string& T) override { T = Text; }
  bool CanEditModify() override { return true; }
  bool CanEditAcceptKey(char32_t) override { return true; }
};

// A form with a host and one editor of the kind shown over its first cell.
template <class Editor>
struct TBenchForm {
  TForm* Form;
  TBenchHost* Host;
  Editor* Edit = nullptr;
  long long EditorBytes = 0;  // held by the shown editor
  // The form is shown and its messages processed before Before is read. EditorBytes therefore
  // holds only what creating, binding and first showing the editor add to Live.
  TBenchForm(const std::string& Mask, const std::string& Text) {
    InitializeOnce();
    Form = New<TForm>(Application, 0);
    Form->SetBounds(0, 0, 1000, 300);
    Host = New<TBenchHost>(Form);
    Host->SetParent(Form);
    Host->SetBounds(0, 0, 990, 260);
    Host->Mask = Mask;
    Host->Text = Text;
    Form->Show();
    Application->ProcessMessages();
    const long long Before = Live;
    Edit = New<Editor>(Host);
    Edit->SetContainer(Host);
    Edit->SetParent(Host);
    Edit->InitFromContainer();
    Edit->ShowInRect(Cell(0));
    Application->ProcessMessages();
    EditorBytes = Live - Before;
  }
  ~TBenchForm() { Form->Free(); }
  // Each row's cell is 980 by 18 pixels and moves 20 pixels down per row: row 0 is {2,2,982,20}
  // and row 1 is {2,22,982,40}.
  static TRect Cell(int Row) { return {2, 2 + Row * 20, 982, 20 + Row * 20}; }
};

void BM_MaskKeystroke(benchmark::State& State) {
  TBenchForm<TzvInplaceMaskEdit> B(Mask200(), "");
  // N counts keystrokes. Every 161st is Home and the others type the digit N mod 10, so 160
  // digits, as many as the mask's digit places, come between two Homes. For example, N=161 presses
  // Home and N=162 types '2'.
  auto Keystroke = [&](int& N) {
    // Digits across the mask, Home at its end: each one a keystroke of the editor's own.
    if (++N % 161 == 0)
      THeadless::KeyPress(VK_HOME);
    else
      THeadless::TypeText(std::string(1, char('0' + N % 10)));
    Application->ProcessMessages();
  };
  // The texts repeat after a few thousand keystrokes; until then the edit control's measuring cache
  // takes one entry per distinct text.
  int N = 0;
  // 3000 untimed keystrokes run before the meter starts.
  for (int I = 0; I < 3000; ++I) Keystroke(N);
  THeapMeter Heap;
  for (int I = 0; I < 10000; ++I) Keystroke(N);
  // This is what 10,000 further keystrokes leave held, reported as one total rather than per
  // keystroke.
  const double Change = Heap.KeptBytes();
  State.counters["live_heap_change_over_10000"] = Change;
  for (auto _ : State) Keystroke(N);
  // It is computed from the bytes measured in the constructor, so the timed keystrokes don't enter
  // it.
  State.counters["mask_editor_bytes_beyond_text"] = double(B.EditorBytes) - double(B.Edit->Text().size());
}
BENCHMARK(BM_MaskKeystroke)->Unit(benchmark::kMicrosecond);

// Keystrokes that make a new text each time: what each one leaves held.
void BM_MaskKeystrokeDistinctTexts(benchmark::State& State) {
  TBenchForm<TzvInplaceMaskEdit> B(Mask200(), "");
  unsigned Seed = 24;
  auto Keystroke = [&] {
    // A linear congruential step wraps modulo 2^32 through unsigned arithmetic. Bits 16 and up
    // pick the digit, and the fixed seed gives every run the same sequence.
    Seed = Seed * 1103515245u + 12345u;
    // Home is pressed once the caret reaches MaxChars, so typing starts over at the front instead
    // of running off the mask's end.
    if (B.Edit->GetSelStart() >= B.Edit->MaxChars()) THeadless::KeyPress(VK_HOME);
    THeadless::TypeText(std::string(1, char('0' + (Seed >> 16) % 10)));
    Application->ProcessMessages();
  };
  for (int I = 0; I < 200; ++I) Keystroke();
  THeapMeter Heap;
  long long Calls = 0;
  for (auto _ : State) {
    Keystroke();
    ++Calls;
  }
  // The bytes left held are averaged over the timed keystrokes only; the 200 before the meter are
  // excluded.
  const double Kept = Heap.KeptBytes() / double(Calls);
  State.counters["kept_bytes_per_keystroke"] = Kept;
}
BENCHMARK(BM_MaskKeystrokeDistinctTexts)->Unit(benchmark::kMicrosecond);

void BM_MaskPaste200(benchmark::State& State) {
  TBenchForm<TzvInplaceMaskEdit> B(Mask200(), "");
  const std::string Value = Value200();
  // The clipboard is filled once, outside timing, so each iteration measures only the paste.
  Clipboard()->SetAsText(Value);
  for (auto _ : State) {
    // The caret goes back to 0 before each paste so every paste starts at the mask's first
    // position.
    B.Edit->SetCursor(0);
    SendMessage(B.Edit->Handle(), WM_PASTE, 0, 0);
    Application->ProcessMessages();
  }
  // This is checked once after the loop: the last paste must leave exactly Value200, dashes
  // included.
  if (B.Edit->Text() != Value) State.SkipWithError("the paste did not fill the mask");
}
BENCHMARK(BM_MaskPaste200)->Unit(benchmark::kMicrosecond);

void BM_MaskFitAndExtract(benchmark::State& State) {
  TzvEditMask M(Mask200());
  // The conversion to a UTF-32 string is done once. The loop runs the engine alone, with no window
  // or messages.
  const std::u32string Value = MaskTextToChars(Value200());
  for (auto _ : State) {
    std::u32string Text = M.Fit(Value);
    // Fit's result feeds Extract, and DoNotOptimize keeps the extraction from being dropped as
    // unused.
    benchmark::DoNotOptimize(M.Extract(Text));
  }
}
BENCHMARK(BM_MaskFitAndExtract)->Unit(benchmark::kMicrosecond);

void BM_TextEditorToAnotherCell(benchmark::State& State) {
  TBenchForm<TzvInplaceTextEdit> B("", "The first cell's text");
  int Row = 0;
  for (auto _ : State) {
    // Row cycles 1 to 9 then 0. Odd rows get the other text, so consecutive moves alternate texts
    // and cells: row 1 gets "Another cell's text" and row 2 gets the first text.
    Row = (Row + 1) % 10;
    B.Host->Text = Row % 2 ? "Another cell's text" : "The first cell's text";
    // The new text is set on the host before InitFromContainer, so the editor reads it as it moves
    // to the row's cell.
    B.Edit->InitFromContainer();
    B.Edit->ShowInRect(B.Cell(Row));
    Application->ProcessMessages();
  }
  State.counters["text_editor_bytes_beyond_text"] = double(B.EditorBytes) - double(B.Host->Text.size());
}
BENCHMARK(BM_TextEditorToAnotherCell)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- the calendar, the date and spin editors ----

#include "editors/zvExEdtr.h"
#include "editors/zvGrDate.h"

namespace {

// A date editor with its calendar made once by a first drop-down and closed again.
struct TDateBench : TBenchForm<TzvInplaceDateEdit> {
  TDateBench() : TBenchForm<TzvInplaceDateEdit>("", "5/3/2026") {}
  // Messages are processed after DropDown before the popup is returned, so the calendar has been
  // made and shown.
  TzvGridDatePopup* Open() {
    Edit->DropDown();
    Application->ProcessMessages();
    return Edit->DatePopup();
  }
  void Close() {
    Edit->DatePopup()->ClosePopup();
    Application->ProcessMessages();
  }
};

void BM_CalendarFullPaint(benchmark::State& State) {
  TDateBench B;
  // The font size, 8 or 14, is set before the first drop-down, so the calendar is made at that
  // size.
  B.Edit->Font()->SetSize(int(State.range(0)));
  TzvGridDatePopup* P = B.Open();
  // This untimed repaint comes before the GDI count and the heap meter start.
  P->Repaint();
  const int Objects = GdiObjectCount();
  THeapMeter Heap;
  for (auto _ : State) P->Repaint();
  State.counters["gdi_objects_change"] = double(GdiObjectCount() - Objects);
  State.counters["kept_bytes"] = Heap.KeptBytes();
  B.Close();
}
BENCHMARK(BM_CalendarFullPaint)->Arg(8)->Arg(14)->Unit(benchmark::kMicrosecond);

void BM_DateEditFirstDropDown(benchmark::State& State) {
  TDateBench B;
  double PopupBytes = 0, Surface = 0;
  for (auto _ : State) {
    State.PauseTiming();
    // Each iteration makes a new editor, untimed, so the timed DropDown is always that editor's
    // first.
    auto* Edit = New<TzvInplaceDateEdit>(B.Host);
    Edit->SetContainer(B.Host);
    Edit->SetParent(B.Host);
    Edit->InitFromContainer();
    Edit->ShowInRect(B.Cell(1));
    Application->ProcessMessages();
    // Before is read after the editor is shown, so PopupBytes covers only the drop-down.
    const long long Before = Live;
    State.ResumeTiming();
    Edit->DropDown();
    Application->ProcessMessages();
    State.PauseTiming();
    PopupBytes = double(Live - Before);
    // This is a four-byte-per-pixel surface the size of the popup. popup_bytes_beyond_surface is
    // what the popup holds beyond it.
    Surface = double(Edit->DatePopup()->Width()) * Edit->DatePopup()->Height() * 4;
    // The editor is freed and its messages processed, untimed, before the next iteration makes a
    // fresh one.
    Edit->Free();
    Application->ProcessMessages();
    State.ResumeTiming();
  }
  State.counters["popup_bytes"] = PopupBytes;
  State.counters["popup_bytes_beyond_surface"] = PopupBytes - Surface;
}
BENCHMARK(BM_DateEditFirstDropDown)->Unit(benchmark::kMicrosecond);

void BM_DateEditLaterDropDownAndClose(benchmark::State& State) {
  TDateBench B;
  // One drop-down and close first, so the calendar exists before the meter counts 1000 later
  // cycles.
  B.Open();
  B.Close();
  THeapMeter Heap;
  for (int I = 0; I < 1000; ++I) {
    B.Open();
    B.Close();
  }
  State.counters["live_heap_change_over_1000"] = Heap.KeptBytes();
  for (auto _ : State) {
    B.Open();
    B.Close();
  }
}
BENCHMARK(BM_DateEditLaterDropDownAndClose)->Unit(benchmark::kMicrosecond);

void BM_CalendarKeyMove(benchmark::State& State) {
  TDateBench B;
  B.Open();
  // The key comes from the argument: VK_RIGHT moves one day and VK_NEXT moves a page.
  const UINT Key = UINT(State.range(0));
  for (auto _ : State) {
    THeadless::KeyPress(Key);
    Application->ProcessMessages();
  }
  B.Close();
}
BENCHMARK(BM_CalendarKeyMove)->Arg(VK_RIGHT)->Arg(VK_NEXT)->Unit(benchmark::kMicrosecond);

void BM_SpinStepByUp(benchmark::State& State) {
  TBenchForm<TzvInplaceSpinEdit> B("", "1");
  for (auto _ : State) {
    // Each Up press steps the spin editor's value once from its starting text "1".
    THeadless::KeyPress(VK_UP);
    Application->ProcessMessages();
  }
}
BENCHMARK(BM_SpinStepByUp)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- the memo editor ----

namespace {

// 20,000 lines of 48 characters and a line break: 1,000,000 characters.
std::string MemoText() {
  std::string Text;
  // Each line is padded with 'x' to 48 characters and ends with CR LF: 50 bytes × 20,000 lines =
  // 1,000,000, which the reserve matches.
  Text.reserve(1000000);
  for (int I = 0; I < 20000; ++I) {
    std::string Line = "Line " + std::to_string(I) + " ";
    Line.resize(48, 'x');
    Text += Line + "\r\n";
  }
  return Text;
}

// A memo shown over a tall cell with both scroll bars, as a grid shows a memo column.
class TBenchMemo : public TzvInplaceMemoEdit {
 public:
  using TzvInplaceMemoEdit::TzvInplaceMemoEdit;
  // Answering ssBoth gives the memo both scroll bars, as the comment above says.
  TScrollStyle GetScrollBars() override { return ssBoth; }
};

// The cell is 600 by 240 pixels.
constexpr TRect MemoCell{2, 2, 602, 242};

void BM_MemoLoad(benchmark::State& State) {
  TBenchForm<TBenchMemo> B("", "");
  // The host text is set after the constructor's first show, so each timed InitFromContainer loads
  // the full million characters.
  B.Host->Text = MemoText();
  THeapMeter Heap;
  for (auto _ : State) {
    B.Edit->InitFromContainer();
    B.Edit->ShowInRect(MemoCell);
    Application->ProcessMessages();
  }
  // The load counts only if the memo did not refuse the text as too large and holds exactly as
  // many characters as the host.
  if (B.Edit->TextTooLarge() || B.Edit->Text().size() != B.Host->Text.size()) State.SkipWithError("the memo did not load");
  State.counters["kept_bytes_per_character"] = Heap.KeptBytes() / double(B.Host->Text.size());
}
BENCHMARK(BM_MemoLoad)->Unit(benchmark::kMillisecond);

void BM_MemoKeystrokeInTheMiddle(benchmark::State& State) {
  TBenchForm<TBenchMemo> B("", "");
  B.Host->Text = MemoText();
  B.Edit->InitFromContainer();
  B.Edit->ShowInRect(MemoCell);
  const LRESULT Middle = SendMessage(B.Edit->Handle(), EM_LINEINDEX, 10000, 0);
  B.Edit->SetSelStart(int(Middle) + 10);
  Application->ProcessMessages();
  // A letter, then Backspace: the text keeps its size from one keystroke to the next.
  bool Letter = true;
  auto Keystroke = [&] {
    if (Letter)
      THeadless::TypeText("a");
    else
      THeadless::KeyPress(VK_BACK);
    Letter = !Letter;
    Application->ProcessMessages();
  };
  // Twenty keystrokes, an even count, run before the meter starts, so the text is back at its size
  // when measuring begins.
  for (int I = 0; I < 20; ++I) Keystroke();
  THeapMeter Heap;
  long long Calls = 0;
  for (auto _ : State) {
    Keystroke();
    ++Calls;
  }
  State.counters["kept_bytes_per_keystroke"] = Heap.KeptBytes() / double(Calls);
}
BENCHMARK(BM_MemoKeystrokeInTheMiddle)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- the drop-down calculator ----

#include "editors/zvCalc.h"

namespace {

class TBenchCalculator : public TCustomzvCalculator {
 public:
  using TCustomzvCalculator::TCustomzvCalculator;
  // Display holds the calculator's text between the GetDisplayText and SetDisplayText calls.
  std::string Display = "1234.5";
  void GetDisplayText(std::string& Text) override { Text = Display; }
  void SetDisplayText(const std::string& Text) override { Display = Text; }
};

// Every button drawn through the shared bitmap and copied, the rest filled; 1 the base size, 2 double.
void BM_CalculatorFullPaint(benchmark::State& State) {
  InitializeOnce();
  TForm* Form = New<TForm>(Application, 0);
  Form->SetBounds(0, 0, 600, 400);
  auto* Calc = New<TBenchCalculator>(Form);
  Calc->SetParent(Form);
  const int Size = int(State.range(0));
  // Size scales the base 204 by 134 bounds: 408 by 268 for argument 2.
  Calc->SetBounds(10, 10, 204 * Size, 134 * Size);
  Form->Show();
  Application->ProcessMessages();
  // This untimed repaint comes before the object count and the meter start.
  Calc->Repaint();
  const int Objects = GdiObjectCount();
  THeapMeter Heap;
  for (auto _ : State) Calc->Repaint();
  const double Kept = Heap.KeptBytes();
  State.counters["gdi_objects_change"] = double(GdiObjectCount() - Objects);
  State.counters["kept_bytes"] = Kept;
  State.counters["client_width"] = Calc->ClientWidth();
  Form->Free();
  Application->ProcessMessages();
}
BENCHMARK(BM_CalculatorFullPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- the pick and image editors ----

#include "editors/zvExEdtrLists.h"
#include "platform/base/SysUtils.h"

namespace {

class TBenchPickEdit : public TzvInplacePickEdit {
 public:
  using TzvInplacePickEdit::TzvInplacePickEdit;
  // Items is not owned by the editor. Each benchmark frees its list after freeing the editor.
  TStringList* Items = nullptr;
  std::string Field;
  TStrings* GetItems() override { return Items; }
  void GetValueDisplayText(std::string& Text) override { Text = Field; }
  void StoreValue(const Variant& Value) override { Field = VarToStr(Value); }
};

// 100,000 six-digit items in no order, every first digit among them.
TStringList* PickItems() {
  auto* Items = New<TStringList>();
  Items->SetCapacity(100000);
  char Text[16];
  for (int I = 0; I < 100000; ++I) {
    // The value (I·7919) mod 1,000,000 is printed as six digits with leading zeros. I=1 gives
    // "007919" and I=127 gives "005713". Because 7919 shares no factor with 1,000,000, all 100,000
    // strings differ.
    std::snprintf(Text, sizeof Text, "%06lld", (I * 7919LL) % 1000000);
    Items->Add(Text);
  }
  return Items;
}

void BM_PickKeystroke100000(benchmark::State& State) {
  TStringList* Items = PickItems();
  TBenchForm<TBenchPickEdit> B("", "");
  B.Edit->Items = Items;
  long long StringBytes = 0;
  // This counts each string's characters plus one, 7 bytes per item, 700,000 in all.
  for (int I = 0; I < Items->Count(); ++I) StringBytes += (long long)Items->Strings(I).size() + 1;
  // The first character opens the list over every item.
  const long long BeforeOpen = Live;
  THeadless::TypeText("5");
  Application->ProcessMessages();
  const double ListBytes = double(Live - BeforeOpen);
  if (!B.Edit->Dropped()) State.SkipWithError("the list did not open");
  int N = 0;
  auto Keystroke = [&] {
    // SelectAll before each digit makes the digit replace the text, so each keystroke searches by
    // a one-character prefix.
    B.Edit->SelectAll();
    THeadless::TypeText(std::string(1, char('0' + ++N % 10)));
    Application->ProcessMessages();
  };
  for (int I = 0; I < 20; ++I) Keystroke();
  THeapMeter Heap;
  for (auto _ : State) Keystroke();
  State.counters["kept_bytes"] = Heap.KeptBytes();
  // The string bytes counted above are subtracted, and the remainder is spread over the 100,000
  // items.
  State.counters["list_bytes_per_item_beyond_strings"] = (ListBytes - double(StringBytes)) / Items->Count();
  B.Edit->CloseUp(false);
  B.Edit->Free();
  Items->Free();
}
BENCHMARK(BM_PickKeystroke100000)->Unit(benchmark::kMillisecond);

// The search alone, over the same items, and what it leaves held.
void BM_PickFindItemByPrefix100000(benchmark::State& State) {
  TStringList* Items = PickItems();
  TBenchForm<TBenchPickEdit> B("", "");
  B.Edit->Items = Items;
  int N = 0;
  THeapMeter Heap;
  // The prefix is N mod 10 followed by '4': N=3 gives "34", and N=10 gives "04".
  for (auto _ : State) benchmark::DoNotOptimize(B.Edit->FindItemByPrefix(std::to_string(++N % 10) + "4"));
  State.counters["kept_bytes"] = Heap.KeptBytes();
  B.Edit->Free();
  Items->Free();
}
BENCHMARK(BM_PickFindItemByPrefix100000)->Unit(benchmark::kMillisecond);

class TBenchImageEdit : public TzvInplaceImageEdit {
 public:
  using TzvInplaceImageEdit::TzvInplaceImageEdit;
  TStringList *Values = nullptr, *Indexes = nullptr, *Descriptions = nullptr;
  TCustomImageList* Images = nullptr;
  TStrings* GetValues() override { return Values; }
  TStrings* GetImageIndexes() override { return Indexes; }
  TStrings* GetDescriptions() override { return Descriptions; }
  TCustomImageList* GetImages() override { return Images; }
  bool GetDefaultImages() override { return false; }
};

// What a first drop-down leaves held by an editor over Values: the list's window and its items.
double FirstDropDownBytes(TBenchHost* Host, TCustomImageList* Images, TStringList* Values, TStringList* Indexes,
                          TStringList* Descriptions) {
  // Each call makes its own editor, so the drop-down measured is that editor's first. The editor
  // is freed before returning.
  auto* Edit = New<TBenchImageEdit>(Host);
  Edit->Values = Values;
  Edit->Indexes = Indexes;
  Edit->Descriptions = Descriptions;
  Edit->Images = Images;
  Edit->SetContainer(Host);
  Edit->SetParent(Host);
  Edit->InitFromContainer();
  Edit->ShowInRect({2, 42, 982, 60});
  Application->ProcessMessages();
  // Before is read after the editor is shown, so Bytes counts only the drop-down.
  const long long Before = Live;
  Edit->DropDown();
  Application->ProcessMessages();
  const double Bytes = double(Live - Before);
  Edit->CloseUp(false);
  Edit->Free();
  Application->ProcessMessages();
  return Bytes;
}

void BM_ImageListFillAndShow1000(benchmark::State& State) {
  auto* Values = New<TStringList>();
  auto* Indexes = New<TStringList>();
  auto* Descriptions = New<TStringList>();
  for (int I = 0; I < 1000; ++I) {
    Values->Add(std::to_string(I));
    Indexes->Add(std::to_string(I % 16));
    Descriptions->Add("Description of value " + std::to_string(I));
  }
  TBenchForm<TBenchImageEdit> B("", "500");
  auto* Images = New<TImageList>(B.Form);
  auto* Picture = New<TBitmap>();
  // The picture is 16 times 16 pixels wide, matching the sixteen index values 0 to 15 written
  // above.
  Picture->SetSize(16 * 16, 16);
  Images->Add(Picture, nullptr);
  Picture->Free();
  B.Edit->Values = Values;
  B.Edit->Indexes = Indexes;
  B.Edit->Descriptions = Descriptions;
  B.Edit->Images = Images;
  B.Edit->InitFromContainer();

  // Per value: a first drop-down over 1,000 values against one over ten (the window's share).
  auto* Ten = New<TStringList>();
  // The ten-value editor uses the same list for values, indexes and descriptions.
  for (int I = 0; I < 10; ++I) Ten->Add(Descriptions->Strings(I));
  const double TenBytes = FirstDropDownBytes(B.Host, Images, Ten, Ten, Ten);
  const double AllBytes = FirstDropDownBytes(B.Host, Images, Values, Indexes, Descriptions);
  Ten->Free();

  for (auto _ : State) {
    B.Edit->DropDown();
    Application->ProcessMessages();
    // Only DropDown is timed. The CloseUp that readies the next iteration is paused.
    State.PauseTiming();
    B.Edit->CloseUp(false);
    Application->ProcessMessages();
    State.ResumeTiming();
  }
  State.counters["first_drop_down_bytes_ten_values"] = TenBytes;
  // Subtracting the ten-value drop-down removes the window's share, and dividing by 990 (1000 −
  // 10) gives the bytes per added value.
  State.counters["bytes_per_value"] = (AllBytes - TenBytes) / 990;
  B.Edit->Free();
  Values->Free();
  Indexes->Free();
  Descriptions->Free();
}
BENCHMARK(BM_ImageListFillAndShow1000)->Unit(benchmark::kMillisecond);

}  // namespace
