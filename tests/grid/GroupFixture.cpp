/*
 * Builds the twenty-row "Items" dataset and a grid over it, renders the grid's node tree as text,
 * and drives the mouse through headless input. MakeGroupGrid calls MakeGroupData before the base
 * MakeGrid, so the named data source exists when the grid binds to it; it then counts
 * OnReloadGroupList calls in Reloads. Every input helper turns client coordinates into screen ones
 * and pumps messages after each step, so the grid has handled one event before the next is
 * injected.
 */
#include "GroupFixture.h"

#include "platform/win/Window.h"

namespace {
// One row of the static table below; an empty City stands for a Null value.
struct TRow {
  int Id;
  const char* City;
  int Qty;
  int Day;
  const char* Name;
};
// Cities repeat and two are empty; Qty ties; Names differ in case.
constexpr TRow Rows[] = {
    {1, "Paris", 5, 3, "bob"},     {2, "Berlin", 3, 1, "Anna"},  {3, "Paris", 2, 7, "carl"},
    {4, "", 7, 2, "Dora"},         {5, "Rome", 1, 9, "erik"},    {6, "Berlin", 9, 4, "Fay"},
    {7, "Paris", 4, 5, "gus"},     {8, "Oslo", 6, 8, "Hal"},     {9, "", 8, 6, "ida"},
    {10, "Rome", 3, 10, "Jon"},    {11, "Berlin", 3, 11, "kim"}, {12, "Madrid", 2, 12, "Lou"},
    {13, "Oslo", 5, 13, "max"},    {14, "Paris", 1, 14, "Ned"},  {15, "Madrid", 6, 15, "oz"},
    {16, "Rome", 4, 16, "Pia"},    {17, "Berlin", 7, 17, "quin"}, {18, "Oslo", 2, 18, "Rex"},
    {19, "Paris", 9, 19, "sam"},   {20, "Madrid", 5, 20, "Tom"}};
}  // namespace

void GroupTest::MakeGroupData() {
  Data = New<TMemDataSet>(Form);
  Data->SetName("Items");
  Data->FieldDefs()->Add("Id", ftInteger);
  Data->FieldDefs()->Add("City", ftString, 20);
  Data->FieldDefs()->Add("Qty", ftInteger);
  Data->FieldDefs()->Add("Day", ftDate);
  Data->FieldDefs()->Add("Name", ftString, 20);
  Data->Open();
  for (const TRow& R : Rows) {
    Data->Append();
    Data->FieldByName("Id")->SetAsInteger(R.Id);
    // An empty City is left unset, so the field stays Null; Shape prints such a group as "-", as
    // for Ids 4 and 9.
    if (*R.City) Data->FieldByName("City")->SetAsString(R.City);
    Data->FieldByName("Qty")->SetAsInteger(R.Qty);
    // Day is a day of March 2004, so Day 3 becomes 3 March 2004.
    Data->FieldByName("Day")->SetAsDateTime(EncodeDate(2004, 3, R.Day));
    Data->FieldByName("Name")->SetAsString(R.Name);
    Data->Post();
  }
  // Back to the first record after the appends, so the grid binds with the cursor on Id 1.
  Data->First();
  Source = New<TDataSource>(Form);
  Source->SetName("DS1");
  Source->SetDataSet(Data);
}

TTestGrid* GroupTest::MakeGroupGrid(int Width, int Height) {
  MakeGroupData();
  MakeGrid({"Id", "City", "Qty", "Day", "Name"}, Width, Height);
  // Set after MakeGrid, so Reloads counts only the reloads that come after the grid is built.
  Grid->OnReloadGroupList = [this](TObject*) { ++Reloads; };
  return Grid;
}

std::string GroupTest::Shape(TzvTreeListNode* Node) {
  auto* N = static_cast<TzvDBGridNode*>(Node);
  // A node without children is taken as a record row and printed by its Id key.
  if (N->Count() == 0) return std::to_string(N->Key().AsInteger());
  // A group row prints its value, then its children in brackets: for example "Paris(1 3 7 14 19)".
  std::string S = N->GroupValue().IsNull() ? "-" : N->GroupValue().AsString();
  S += "(";
  // The recursion nests brackets for each further group level.
  for (int I = 0; I < N->Count(); ++I) S += (I ? " " : "") + Shape(N->Items(I));
  return S + ")";
}

std::string GroupTest::Shape() {
  std::string S;
  // Only the top-level nodes are walked here; deeper levels come from the recursive overload.
  for (int I = 0; I < Grid->Count(); ++I) S += (I ? " " : "") + Shape(Grid->Items(I));
  return S;
}

std::string GroupTest::Ids() {
  std::string S;
  // Walks every node through GetNext and keeps only the childless ones, so group rows add nothing
  // to the list.
  for (TzvTreeListNode* N = Grid->GetFirstNode(); N; N = N->GetNext())
    if (N->Count() == 0) S += (S.empty() ? "" : " ") + std::to_string(static_cast<TzvDBGridNode*>(N)->Key().AsInteger());
  return S;
}

TPoint GroupTest::Screen(int X, int Y) { return Grid->ClientToScreen(TPoint{X, Y}); }

void GroupTest::Press(int X, int Y) {
  TPoint P = Screen(X, Y);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  Pump();
}

void GroupTest::Release(int X, int Y) {
  TPoint P = Screen(X, Y);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseUp();
  Pump();
}

void GroupTest::MoveTo(int X, int Y) {
  TPoint P = Screen(X, Y);
  THeadless::MouseMove(P.X, P.Y);
  Pump();
}

// Shift stays down across both press and release, so the grid sees it on the mouse-down and on the
// mouse-up.
void GroupTest::Click(int X, int Y, bool Shift) {
  if (Shift) THeadless::KeyDown(VK_SHIFT);
  Press(X, Y);
  Release(X, Y);
  if (Shift) THeadless::KeyUp(VK_SHIFT);
  Pump();
}

// The first step of 10 pixels each way goes past the 4-pixel move that the panel tests still treat
// as a click, so the drag has started before the midpoint and target moves arrive.
void GroupTest::Drag(TPoint From, TPoint To) {
  Press(From.X, From.Y);
  MoveTo(From.X + 10, From.Y + 10);
  MoveTo((From.X + To.X) / 2, (From.Y + To.Y) / 2);
  MoveTo(To.X, To.Y);
  Release(To.X, To.Y);
}
