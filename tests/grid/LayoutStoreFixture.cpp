/*
 * Gives each test a settings folder of its own and a form named DataForm that holds the test data.
 * GridFormText builds the text for a two-band, six-column grid whose DataSource names
 * DataForm.DS1, so SetUp has to run before any such form is read. ReadForm reads and shows that
 * text; the mouse helpers then act on the grid's headers at points taken from a freshly calculated
 * draw info. LayoutOf and the file readers turn the grid and the stored settings into text that
 * the tests compare. TearDown frees the unowned form, resets the settings folder and deletes it.
 */
#include "LayoutStoreFixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/vcl/SettingsFiles.h"
#include "platform/win/Input.h"

void LayoutStoreTest::SetUp() {
  GridTest::SetUp();
  // mkdtemp overwrites the trailing XXXXXX in place and returns null on failure, so the template
  // has to be a writable array and not a string literal.
  char Template[] = "/tmp/grid-layout-XXXXXX";
  ASSERT_NE(mkdtemp(Template), nullptr);
  Folder = Template;
  // Any settings the grids write during this test go under this folder, which TearDown removes.
  zv::settings::SetSettingsFolder(Folder);
  // The data lives on a form of its own that the grid forms' text names.
  Form->SetName("DataForm");
  // The form gets its name before its text is read, and it is the same name the text's header
  // uses.
  ReadComponent("object DataForm: TTestGridForm\nend\n", Form);
  DataForm = Form;
  MakeData(6);
}

void LayoutStoreTest::TearDown() {
  // This form has no owner, so nothing but the fixture frees it; it is freed before the base
  // teardown runs.
  if (Loose) Loose->Free();
  GridTest::TearDown();
  // The folder is unset before it is deleted, so nothing written later lands in a directory that
  // no longer exists.
  zv::settings::SetSettingsFolder("");
  // The error_code overload keeps a failed removal from throwing during teardown.
  std::error_code Ignored;
  std::filesystem::remove_all(Folder, Ignored);
}

std::string LayoutStoreTest::GridFormText(const std::string& FormName, const std::string& GridName,
                                          const std::string& Extra, const std::string& GridClass) {
  std::string Columns;
  struct TField {
    const char* Name;
    int Band, Row;
  };
  // Band 0 holds Id and Plain on row 0 and Name on row 1; band 1 holds Amount and Day on row 0 and
  // Kind on row 1.
  const TField Fields[] = {{"Id", 0, 0},     {"Plain", 0, 0}, {"Name", 0, 1},
                           {"Amount", 1, 0}, {"Day", 1, 0},   {"Kind", 1, 1}};
  // Each column is named GridName plus its field, for example DBGrid1Amount with BandIndex 1 and
  // RowIndex 0. StoredRowIndex is written only for second-row columns: Name gets "StoredRowIndex =
  // 1", Id gets none.
  for (const TField& F : Fields)
    Columns += "    object " + GridName + F.Name +
               ": TzvDBGridColumn\n      Width = 60\n      BandIndex = " + std::to_string(F.Band) +
               "\n      RowIndex = " + std::to_string(F.Row) + "\n      FieldName = '" + F.Name + "'\n" +
               (F.Row ? "      StoredRowIndex = " + std::to_string(F.Row) + "\n" : "") + "    end\n";
  // Extra is placed after the fixed grid properties and before the column objects.
  return "object " + FormName +
         ": TTestGridForm\n"
         "  Left = 20\n  Top = 20\n  Width = 460\n  Height = 300\n"
         "  object " +
         GridName + ": " + GridClass +
         "\n"
         "    Left = 0\n    Top = 0\n    Width = 440\n    Height = 250\n"
         "    Bands = <\n      item\n        Caption = 'One'\n        Width = 180\n      end\n"
         "      item\n        Caption = 'Two'\n        Width = 180\n      end>\n"
         "    DefaultLayout = False\n    HeaderPanelRowCount = 2\n"
         "    DataSource = DataForm.DS1\n    KeyField = 'Id'\n"
         "    Options = [egoColumnSizing, egoColumnMoving, egoLoadAllRecords, egoExtCustomizing]\n"
         "    OptionsEx = [egoBandSizing, egoBandMoving, egoHeaderButtonClicking, egoAutoSort, egoMultiSort]\n"
         "    ShowBands = True\n" +
         Extra + Columns + "  end\nend\n";
}

TTestGridForm* LayoutStoreTest::ReadForm(const std::string& Text, int Left, bool Owned) {
  // Only the latest unowned form is kept in Loose; reading a second unowned form replaces it.
  auto* F = New<TTestGridForm>(Owned ? static_cast<TComponent*>(Application) : nullptr);
  if (!Owned) Loose = F;
  ReadComponent(Text, F);
  F->SetBounds(Left, 20, 460, 300);
  F->Show();
  // Pumping after Show lets the form be laid out and painted before a test measures anything on
  // it.
  Pump();
  return F;
}

TTestGrid* LayoutStoreTest::GridOf(TComponent* F, const std::string& Name) {
  return static_cast<TTestGrid*>(F->FindComponent(Name));
}

// The output is one line of switches, then one line per band and one per column in column order,
// so two grids match exactly when their texts are equal.
std::string LayoutStoreTest::LayoutOf(TCustomzvDBGrid* G) {
  std::ostringstream S;
  S << "panel " << G->ShowGroupPanel() << " new " << G->ShowNewItemRow() << " grid " << G->ShowGrid() << " preview "
    << G->ShowPreviewGrid() << " rowfooter " << G->ShowRowFooter() << " footer " << G->ShowSummaryFooter()
    << " bandrows " << G->BandRowCount() << " rowheight " << G->DefaultRowHeight() << " headerrows "
    << G->HeaderPanelRowCount() << "\n";
  for (int I = 0; I < G->Bands()->Count(); ++I) {
    TzvTreeListBand* B = G->Bands()->Items(I);
    S << "band " << B->Caption() << " id " << B->ID() << " visible " << B->Visible() << " width " << B->Width() << "\n";
  }
  for (int I = 0; I < G->ColumnCount(); ++I) {
    auto* C = static_cast<TzvDBTreeListColumn*>(G->Columns(I));
    S << C->FieldName() << " band " << C->BandIndex() << " row " << C->RowIndex() << " col " << C->ColIndex()
      << " visible " << C->Visible() << " width " << C->Width() << " sorted " << int(C->Sorted()) << " group "
      << C->GroupIndex() << " wanted " << C->WantedRowIndex();
    // A group column orders its groups whatever its place in the sorted-column list: grouping by a drag
    // leaves it out, rebuilding the list (as reading a form does) takes it in.
    if (C->GroupIndex() == -1) S << " order " << G->SortedColumnListIndex(C);
    S << "\n";
  }
  return S.str();
}

namespace {
// A file that cannot be opened yields an empty string, because nothing gets inserted from an
// unopened buffer.
std::string FileText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}
}  // namespace

std::string LayoutStoreTest::IniText(const std::string& Name) const { return FileText(IniPath(Name)); }
std::string LayoutStoreTest::RegistryText() const { return FileText(zv::settings::RegistryStorePath()); }

void LayoutStoreTest::Press(TCustomzvDBGrid* G, TPoint P) {
  // Waiting longer than the double-click time keeps this press from pairing with an earlier click
  // as a double click.
  THeadless::RunFor(GetDoubleClickTime() + 10);
  MoveTo(G, P);
  // The button stays down; the caller has to end the press with Release.
  THeadless::MouseDown(VK_LBUTTON);
  Pump();
}

void LayoutStoreTest::MoveTo(TCustomzvDBGrid* G, TPoint P) {
  TPoint S = G->ClientToScreen(P);
  THeadless::MouseMove(S.X, S.Y);
  Pump();
}

void LayoutStoreTest::Release() {
  THeadless::MouseUp(VK_LBUTTON);
  Pump();
}

void LayoutStoreTest::Click(TCustomzvDBGrid* G, TPoint P, UINT Modifiers) {
  THeadless::RunFor(GetDoubleClickTime() + 10);
  TPoint S = G->ClientToScreen(P);
  THeadless::Click(S.X, S.Y, VK_LBUTTON, Modifiers);
  Pump();
}

void LayoutStoreTest::Drag(TCustomzvDBGrid* G, TPoint From, TPoint To) {
  Press(G, From);
  // For example, From.X 100 and To.X 40 pass through X 92 first.
  MoveTo(G, {From.X + (To.X >= From.X ? 8 : -8), From.Y});
  MoveTo(G, To);
  Release();
}

// The draw info is recalculated on every call and freed again. If the column has no header cell,
// the result is an empty rect.
TRect LayoutStoreTest::HeaderRect(TCustomzvDBGrid* G, const std::string& ColumnName) {
  TzvTreeListDrawInfo D;
  G->CalcDrawInfo(D);
  TRect R{};
  int Column = G->FindColumnByName(ColumnName)->GetIndex();
  for (const TzvDrawHeaderCell& H : D.HeaderCells)
    if (H.Column == Column) R = H.CellRect;
  G->FreeDrawInfo(D);
  return R;
}

// The match is on a band's visible index, not on its place in the Bands collection.
TRect LayoutStoreTest::BandRect(TCustomzvDBGrid* G, int VisibleBand) {
  TzvTreeListDrawInfo D;
  G->CalcDrawInfo(D);
  TRect R{};
  for (const TzvDrawBand& B : D.Bands)
    if (B.VisibleIndex == VisibleBand) R = B.BandRect;
  G->FreeDrawInfo(D);
  return R;
}
