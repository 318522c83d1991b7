/*
 * Builds the world each grid test runs in. SetUp resets headless input, registers the units once
 * per process and shows a fresh 600 by 400 form. MakeData fills in-memory datasets and a data
 * source, and MakeGrid places a grid bound to that source. MakeData must run first for the grid to
 * get data, because MakeGrid binds Source only when one exists. TearDown restores the format
 * settings and the Now provider and renews the application.
 */
#include "GridFixture.h"

#include "platform/db/DBUnits.h"
#include "platform/db/Table.h"
#include "platform/win/Paint.h"

void GridTest::SetUp() {
  THeadless::Reset();
  // The lambda runs only on the first SetUp; later tests reuse the registered units.
  static bool Initialized = [] {
    RegisterVclUnits();
    RegisterGridUnits();
    InitializeUnits();
    return true;
  }();
  (void)Initialized;
  RenewApplication();
  RegisterClasses({TTestGrid::StaticClass(), TTestGridForm::StaticClass()});
  Form = New<TTestGridForm>(Application);
  Form->SetName("Form1");
  Form->SetBounds(50, 50, 600, 400);
  Form->Show();
  Pump();
}

void GridTest::TearDown() {
  // Tests may change the format settings and the Now provider, so both are reset for the next
  // test.
  FormatSettings() = TFormatSettings();
  SetNowProvider(nullptr);
  RenewApplication();
}

namespace {
template <class F>
F* AddField(TDataSet* D, const std::string& Name, int Size = 0) {
  // The field is owned by the dataset's owner, gets a size only when one is given, and joins the
  // dataset last.
  auto* Field = New<F>(D->Owner());
  Field->SetFieldName(Name);
  if (Size) Field->SetSize(Size);
  Field->SetDataSet(D);
  return Field;
}
}  // namespace

void GridTest::MakeData(int Rows) {
  // A lookup table of three rows, KindId 1 to 3 titled kind1 to kind3, which the KindName field
  // reads.
  Kinds = New<TMemDataSet>(Form);
  Kinds->SetName("Kinds");
  Kinds->FieldDefs()->Add("KindId", ftInteger);
  Kinds->FieldDefs()->Add("Title", ftString, 20);
  Kinds->Open();
  for (int K = 1; K <= 3; ++K) {
    Kinds->Append();
    Kinds->FieldByName("KindId")->SetAsInteger(K);
    Kinds->FieldByName("Title")->SetAsString("kind" + std::to_string(K));
    Kinds->Post();
  }

  Data = New<TMemDataSet>(Form);
  Data->SetName("Data");
  struct TDef {
    const char* Name;
    TFieldType Type;
    int Size;
  };
  const TDef Defs[] = {{"Id", ftInteger, 0},    {"Code", ftString, 10},  {"Name", ftString, 20},
                       {"Plain", ftString, 20}, {"Amount", ftFloat, 0},  {"Price", ftCurrency, 0},
                       {"Exact", ftBCD, 0},     {"Day", ftDate, 0},      {"Clock", ftTime, 0},
                       {"Stamp", ftDateTime, 0}, {"Flag", ftBoolean, 0}, {"Notes", ftMemo, 0},
                       {"Picture", ftGraphic, 0}, {"Kind", ftInteger, 0}, {"Needed", ftString, 10}};
  for (const TDef& D : Defs) Data->FieldDefs()->Add(D.Name, D.Type, D.Size);
  // Fields are made for every definition, plus the lookup field KindName and the calculated field
  // Twice.
  AddField<TIntegerField>(Data, "Id");
  AddField<TStringField>(Data, "Code", 10)->SetEditMask("999;0;_");
  // Name shows as <name1> in its display text and as [name1] in its edit text.
  AddField<TStringField>(Data, "Name", 20)->OnGetText = [](TField* F, std::string& Text, bool Display) {
    Text = (Display ? "<" : "[") + F->AsString() + (Display ? ">" : "]");
  };
  AddField<TStringField>(Data, "Plain", 20);
  AddField<TFloatField>(Data, "Amount");
  AddField<TCurrencyField>(Data, "Price");
  AddField<TBCDField>(Data, "Exact");
  AddField<TDateField>(Data, "Day");
  AddField<TTimeField>(Data, "Clock");
  AddField<TDateTimeField>(Data, "Stamp");
  AddField<TBooleanField>(Data, "Flag");
  AddField<TMemoField>(Data, "Notes");
  AddField<TGraphicField>(Data, "Picture");
  AddField<TIntegerField>(Data, "Kind");
  // KindName finds Title by matching Kind to KindId. Row 4 has Kind 4, which has no Kinds row to
  // match.
  auto* KindName = AddField<TStringField>(Data, "KindName", 20);
  KindName->SetFieldKind(fkLookup);
  KindName->SetLookupDataSet(Kinds);
  KindName->SetLookupKeyFields("KindId");
  KindName->SetLookupResultField("Title");
  KindName->SetKeyFields("Kind");
  AddField<TIntegerField>(Data, "Twice")->SetFieldKind(fkCalculated);
  AddField<TStringField>(Data, "Needed", 10)->SetRequired(true);
  // Twice is computed for each record from Id; for example, Id 3 gives 6.
  Data->OnCalcFields = [this](TDataSet*) {
    Data->FieldByName("Twice")->SetAsInteger(Data->FieldByName("Id")->AsInteger() * 2);
  };
  Data->Open();
  // Record R gets Id R, Code 100+R (101 for R=1), Amount R*1.5 and a Flag that is true for odd R.
  // Needed is required, so every record gets a value.
  for (int R = 1; R <= Rows; ++R) {
    Data->Append();
    Data->FieldByName("Id")->SetAsInteger(R);
    Data->FieldByName("Code")->SetAsString(std::to_string(100 + R));
    Data->FieldByName("Name")->SetAsString("name" + std::to_string(R));
    Data->FieldByName("Plain")->SetAsString("plain" + std::to_string(R));
    Data->FieldByName("Amount")->SetAsFloat(R * 1.5);
    Data->FieldByName("Price")->SetAsFloat(R * 2.25);
    Data->FieldByName("Exact")->SetAsFloat(R * 0.5);
    Data->FieldByName("Day")->SetAsDateTime(EncodeDate(2003, 2, R));
    Data->FieldByName("Clock")->SetAsDateTime(EncodeTime(R, 30, 0, 0));
    Data->FieldByName("Stamp")->SetAsDateTime(EncodeDate(2003, 2, R) + EncodeTime(R, 0, 0, 0));
    Data->FieldByName("Flag")->SetAsBoolean(R % 2 == 1);
    Data->FieldByName("Notes")->SetAsString("notes of record " + std::to_string(R));
    Data->FieldByName("Kind")->SetAsInteger(R);
    Data->FieldByName("Needed")->SetAsString("n");
    Data->Post();
  }
  // The cursor is moved back to the first record before the source links any grid.
  Data->First();
  Source = New<TDataSource>(Form);
  Source->SetName("DS1");
  Source->SetDataSet(Data);
}

TTestGrid* GridTest::MakeGrid(const std::vector<std::string>& FieldNames, int Width, int Height) {
  Grid = New<TTestGrid>(Form);
  Grid->SetName("Grid1");
  Grid->SetBounds(0, 0, Width, Height);
  Grid->SetParent(Form);
  for (const std::string& Name : FieldNames) AddColumn(Name);
  // Every grid made here loads all records, and its key field is set after the source.
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords});
  if (Source) Grid->SetDataSource(Source);
  Grid->SetKeyField("Id");
  // Pump lets the grid load before the test looks at it.
  Pump();
  return Grid;
}

TzvDBTreeListColumn* GridTest::AddColumn(const std::string& FieldName) {
  TzvDBTreeListColumn* Column = Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form);
  Column->SetFieldName(FieldName);
  return Column;
}

int GridTest::TextWidth(TFont* Font, const std::string& S) {
  // A canvas on a screen DC measures the text in the given font. Its handle is detached before
  // Free, and the DC is released last.
  TCanvas* Canvas = New<TCanvas>();
  HDC DC = GetDC(nullptr);
  Canvas->SetHandle(DC);
  Canvas->Font()->Assign(Font);
  int W = Canvas->TextWidth(S);
  Canvas->SetHandle(nullptr);
  Canvas->Free();
  ReleaseDC(nullptr, DC);
  return W;
}

// Opens the Data.db table in Folder and replaces Source with a source for it, so a MakeGrid called
// afterwards binds to this table.
TTable* GridTest::OpenSampleTable(const std::string& Folder) {
  auto* Table = New<TTable>(Form);
  Table->SetName("Table1");
  Table->SetDatabaseName(Folder);
  Table->SetTableName("Data.db");
  Table->Open();
  Source = New<TDataSource>(Form);
  Source->SetName("DS1");
  Source->SetDataSet(Table);
  return Table;
}
