#include "platform/db/paradox/SampleTable.h"

#include "platform/db/DBError.h"
#include "platform/db/paradox/ParadoxStore.h"

namespace {

struct TSampleNode {
  int Id;
  int Parent;
  const char* Name;
};

// Parents always come before their children, so keys grow down the tree.
const TSampleNode SampleNodes[] = {
    {1, 1, "Projects"},
    {2, 1, "Website Redesign"},
    {3, 2, "Requirements"},
    {4, 2, "Visual Design"},
    {5, 4, "Home Page Mockups"},
    {6, 4, "Style Guide"},
    {7, 2, "Implementation"},
    {8, 2, "Launch Checklist"},
    {9, 1, "Mobile App"},
    {10, 9, "Prototype"},
    {11, 9, "Beta Testing"},
    {12, 9, "App Store Release"},
    {13, 13, "Departments"},
    {14, 13, "Engineering"},
    {15, 14, "Backend Team"},
    {16, 14, "Frontend Team"},
    {17, 14, "Quality Assurance"},
    {18, 13, "Sales"},
    {19, 18, "Northern Region"},
    {20, 18, "Southern Region"},
    {21, 13, "Finance"},
    {22, 21, "Budget Planning"},
    {23, 21, "Payroll"},
    {24, 24, "Resources"},
    {25, 24, "Meeting Rooms"},
    {26, 24, "Laptops"},
    {27, 24, "Software Licenses"},
    {28, 27, "Office Suite"},
    {29, 27, "Design Tools"},
    {30, 24, "Company Cars"},
};

uint64_t NextRandom(uint64_t& State) {
  uint64_t Z = (State += 0x9E3779B97F4A7C15ull);
  Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
  Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
  return Z ^ (Z >> 31);
}

TPxRow MakeRow(int64_t Id, int64_t Parent, std::string Name, int64_t Image) {
  return {TPxValue::Integer(Id), TPxValue::Integer(Parent), TPxValue::Text(std::move(Name)), TPxValue::Integer(Image)};
}

}  // namespace

std::vector<TPxFieldDef> SampleTableFields() {
  return {{"Pr_id", TPxFieldType::Long, 4},
          {"Pr_parent", TPxFieldType::Long, 4},
          {"Pr_name", TPxFieldType::Alpha, 50},
          {"Image", TPxFieldType::Short, 2}};
}

std::vector<TPxRow> SampleTreeRows() {
  std::vector<TPxRow> Rows;
  std::vector<int> Depth(std::size(SampleNodes) + 1, 0);
  for (const TSampleNode& Node : SampleNodes) {
    Depth[Node.Id] = Node.Parent == Node.Id ? 0 : Depth[Node.Parent] + 1;
    // Image: 0 for the top level, 1 for the level below, 2 deeper down.
    Rows.push_back(MakeRow(Node.Id, Node.Parent, Node.Name, std::min(Depth[Node.Id], 2)));
  }
  return Rows;
}

std::vector<TPxRow> RandomTreeRows(size_t Count, uint64_t Seed) {
  std::vector<TPxRow> Rows;
  Rows.reserve(Count);
  uint64_t State = Seed;
  for (size_t I = 1; I <= Count; ++I) {
    uint64_t R = NextRandom(State);
    bool TopLevel = I == 1 || R % 1000 == 0;
    int64_t Parent = TopLevel ? int64_t(I) : int64_t(1 + (R >> 16) % (I - 1));
    Rows.push_back(MakeRow(int64_t(I), Parent, "Item " + std::to_string(I), int64_t((R >> 8) % 3)));
  }
  return Rows;
}

std::string MakeSampleTable(const std::string& Folder, size_t RandomRows, bool Replace) {
  if (!Replace) {
    std::string Existing = TParadoxStore::FindTable(Folder, "Data.db");
    if (!Existing.empty()) DatabaseError("Table '" + Existing + "' already exists");
  }
  std::vector<TPxRow> Rows = RandomRows ? RandomTreeRows(RandomRows) : SampleTreeRows();
  TParadoxStore::CreateTable(Folder, "Data.db", SampleTableFields(), 1, Rows);
  return TParadoxStore::FindTable(Folder, "Data.db");
}
