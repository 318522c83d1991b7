// The grid's layout storage: bands, columns, grouping, sorting and a few display switches written to an
// INI file or the registry and read back. A stored value is outside input (a person or another program may
// have edited it): each one is checked against what its property accepts and ignored, as if missing, when
// outside it.

#include "grid/zvDBGridLayout.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "grid/zvDBGrid.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"

// ---- the wrapper ----

TIniFile* TRegIniWrapper::Ini() const noexcept { return dynamic_cast<TIniFile*>(FStore); }
TRegIniFile* TRegIniWrapper::Registry() const noexcept { return dynamic_cast<TRegIniFile*>(FStore); }

int TRegIniWrapper::ReadInteger(const std::string& Section, const std::string& Name, int Default) const {
  if (TIniFile* I = Ini()) return I->ReadInteger(Section, Name, Default);
  if (TRegIniFile* R = Registry()) return R->ReadInteger(Section, Name, Default);
  return Default;
}

void TRegIniWrapper::WriteInteger(const std::string& Section, const std::string& Name, int Value) {
  if (TIniFile* I = Ini())
    I->WriteInteger(Section, Name, Value);
  else if (TRegIniFile* R = Registry())
    R->WriteInteger(Section, Name, Value);
}

bool TRegIniWrapper::ReadBool(const std::string& Section, const std::string& Name, bool Default) const {
  if (TIniFile* I = Ini()) return I->ReadBool(Section, Name, Default);
  if (TRegIniFile* R = Registry()) return R->ReadBool(Section, Name, Default);
  return Default;
}

void TRegIniWrapper::WriteBool(const std::string& Section, const std::string& Name, bool Value) {
  if (TIniFile* I = Ini())
    I->WriteBool(Section, Name, Value);
  else if (TRegIniFile* R = Registry())
    R->WriteBool(Section, Name, Value);
}

void TRegIniWrapper::ReadSections(TStrings* Strings) const {
  if (TIniFile* I = Ini())
    I->ReadSections(Strings);
  else if (TRegIniFile* R = Registry())
    R->ReadSections(Strings);
  else
    Strings->Clear();
}

void TRegIniWrapper::EraseSection(const std::string& Section) {
  if (TIniFile* I = Ini())
    I->EraseSection(Section);
  else if (TRegIniFile* R = Registry())
    R->EraseSection(Section);
}

namespace {

constexpr int MaxStoredWidth = 32767;
// The loaded sort order of a sorted column that the saved sorted-column list did not hold: after the others.
constexpr int UnlistedSortOrder = std::numeric_limits<int>::max();

std::string WithoutTrailingBackslash(std::string Base) {
  while (!Base.empty() && Base.back() == '\\') Base.pop_back();
  return Base;
}

std::string BandSection(const std::string& Base, int Index) { return Base + "\\Band\\Band" + std::to_string(Index); }
std::string ColumnSection(const std::string& Base, const TzvTreeListColumn* Column) {
  return Base + "\\Columns\\" + Column->Name();
}

// The stored integer when it lies in [Min, Max]; Present otherwise (a missing or non-numeric value reads
// as Present already).
int ReadInRange(const TRegIniWrapper& Store, const std::string& Section, const char* Name, int Present, int Min,
                int Max) {
  int Value = Store.ReadInteger(Section, Name, Present);
  return Value >= Min && Value <= Max ? Value : Present;
}

// "Index" only orders: the listed items are sorted by its value, ties keeping their present order, and
// take the places the listed items hold now; the others keep theirs. Moving a column carries every node's
// cells along, so only the items off a longest run already in the final order move, each to just after
// the item that ends up before it: a layout that moves one column pays for one.
struct TOrderEntry {
  int Stored;
  int Present;
  TObject* Item;
};
int PlaceOf(TzvTreeListBand* Band) { return Band->Index(); }
int PlaceOf(TzvTreeListColumn* Column) { return Column->GetIndex(); }
template <class T>
void ApplyStoredOrder(const std::vector<T*>& Now, std::vector<TOrderEntry>& List) {
  std::unordered_map<const TObject*, int> Place;
  for (size_t I = 0; I < Now.size(); ++I) Place.emplace(Now[I], int(I));
  // A band named by two sections is ordered by the last one read, as its other values are.
  std::unordered_map<const TObject*, size_t> Seen;
  std::vector<TOrderEntry> Listed;
  for (TOrderEntry E : List) {
    auto It = Place.find(E.Item);
    if (It == Place.end()) continue;
    E.Present = It->second;
    auto [At, New] = Seen.emplace(E.Item, Listed.size());
    if (New)
      Listed.push_back(E);
    else
      Listed[At->second].Stored = E.Stored;
  }
  std::vector<int> Places;
  for (const TOrderEntry& E : Listed) Places.push_back(E.Present);
  std::sort(Places.begin(), Places.end());
  std::sort(Listed.begin(), Listed.end(), [](const TOrderEntry& A, const TOrderEntry& B) {
    return A.Stored != B.Stored ? A.Stored < B.Stored : A.Present < B.Present;
  });
  std::vector<T*> Final = Now;
  for (size_t I = 0; I < Listed.size(); ++I) Final[size_t(Places[I])] = static_cast<T*>(Listed[I].Item);

  // Each present position's final one, and a longest increasing run of them (patience sorting).
  const size_t N = Now.size();
  std::vector<int> Target(N);
  for (size_t I = 0; I < N; ++I) Target[size_t(Place[Final[I]])] = int(I);
  std::vector<int> Tails, Before(N, -1);
  for (size_t I = 0; I < N; ++I) {
    auto It = std::lower_bound(Tails.begin(), Tails.end(), Target[I],
                               [&](int Tail, int Value) { return Target[size_t(Tail)] < Value; });
    if (It != Tails.begin()) Before[I] = *(It - 1);
    if (It == Tails.end())
      Tails.push_back(int(I));
    else
      *It = int(I);
  }
  std::vector<bool> Stays(N, false);
  for (int I = Tails.empty() ? -1 : Tails.back(); I >= 0; I = Before[size_t(I)])
    Stays[size_t(Target[size_t(I)])] = true;

  for (size_t I = 0; I < N; ++I) {
    if (Stays[I]) continue;
    T* Item = Final[I];
    if (I == 0) {
      Item->SetIndex(0);
      continue;
    }
    const int After = PlaceOf(Final[I - 1]), From = PlaceOf(Item);
    Item->SetIndex(From < After ? After : After + 1);
  }
}

// Saving into an INI file first erases the layout's own sections: Base and everything below Base + "\",
// compared as the file compares names (ignoring case). A plain prefix test would take "Form1_DBGrid10"
// with "Form1_DBGrid1".
void EraseLayoutSections(TRegIniWrapper& Store, const std::string& Base) {
  auto Sections = MakeOwned<TStringList>();
  Store.ReadSections(Sections.get());
  const std::string Below = Base + "\\";
  for (int I = 0; I < Sections->Count(); ++I) {
    const std::string& S = Sections->Strings(I);
    if (AnsiSameText(S, Base) || (S.size() > Below.size() && AnsiSameText(S.substr(0, Below.size()), Below)))
      Store.EraseSection(S);
  }
}

// Each column's ColIndex, all in one pass (asking each column walks every column): a shown column's
// position among the shown columns of its band and header row; a hidden one's the last position there.
std::vector<int> ColumnPositions(const TCustomzvTreeListControl* Tree) {
  std::map<std::pair<int, int>, int> Shown;
  const int N = Tree->ColumnCount();
  std::vector<int> Result(size_t(N), -1);
  for (int I = 0; I < N; ++I) {
    TzvTreeListColumn* C = Tree->Columns(I);
    if (C->Visible()) Result[size_t(I)] = Shown[{C->BandIndex(), C->RowIndex()}]++;
  }
  for (int I = 0; I < N; ++I) {
    TzvTreeListColumn* C = Tree->Columns(I);
    if (!C->Visible()) Result[size_t(I)] = Shown[{C->BandIndex(), C->RowIndex()}] - 1;
  }
  return Result;
}

// Each column's position in the sorted-column list (absent: -1), looked up once.
std::unordered_map<const TzvTreeListColumn*, int> SortedPositions(TCustomzvTreeListControl* Tree) {
  std::unordered_map<const TzvTreeListColumn*, int> Result;
  for (int I = 0, N = Tree->GetSortedColumnCount(); I < N; ++I) Result.emplace(Tree->GetSortedColumn(I), I);
  return Result;
}
int SortedPosition(const std::unordered_map<const TzvTreeListColumn*, int>& Positions, const TzvTreeListColumn* C) {
  auto It = Positions.find(C);
  return It == Positions.end() ? -1 : It->second;
}

// A group column orders its groups by its sort state alone, and grouping leaves it out of the sorted-column
// list. One the saved list did not hold stays out of the rebuilt list too, as in the grid that saved it:
// first in the list, it would have the records below every group sorted again by the value they share.
void LeaveUnlistedGroupColumnsOut(TCustomzvDBGrid* Grid) {
  std::vector<TzvTreeListColumn*> Kept;
  const int Count = Grid->GetSortedColumnCount();
  for (int I = 0; I < Count; ++I) {
    TzvTreeListColumn* C = Grid->GetSortedColumn(I);
    auto* DBColumn = dynamic_cast<TzvDBTreeListColumn*>(C);
    if (!(DBColumn && DBColumn->GroupIndex() != -1 && C->LoadedSortOrder() == UnlistedSortOrder)) Kept.push_back(C);
  }
  if (int(Kept.size()) == Count) return;
  // The list alone: the grid's own ClearSorting also clears the columns' sort states.
  Grid->TCustomzvTreeListControl::ClearSorting();
  for (TzvTreeListColumn* C : Kept) Grid->AddToSortedColumns(C);
}

}  // namespace

// ---- writing ----

void TCustomzvDBGrid::SaveLayout(TRegIniWrapper& Store, const std::string& ABase) {
  const std::string Base = WithoutTrailingBackslash(ABase);
  // The registry keeps what it had: a key of a column gone since is read again by a later column of
  // that name.
  if (dynamic_cast<TIniFile*>(Store.Store())) EraseLayoutSections(Store, Base);
  Store.WriteBool(Base, "ShowGroupPanel", ShowGroupPanel());
  Store.WriteBool(Base, "ShowNewItemRow", ShowNewItemRow());
  Store.WriteBool(Base, "ShowGrid", ShowGrid());
  Store.WriteBool(Base, "ShowPreviewGrid", ShowPreviewGrid());
  Store.WriteBool(Base, "ShowRowFooter", ShowRowFooter());
  Store.WriteBool(Base, "ShowSummaryFooter", ShowSummaryFooter());
  Store.WriteInteger(Base, "BandRowCount", BandRowCount());
  Store.WriteInteger(Base, "DefaultRowHeight", DefaultRowHeight());
  Store.WriteInteger(Base, "HeaderPanelRowCount", IsAutoHeaderPanelHeight() ? -1 : HeaderPanelRowCount());
  for (int I = 0; I < Bands()->Count(); ++I) {
    TzvTreeListBand* Band = Bands()->Items(I);
    const std::string Section = BandSection(Base, I);
    Store.WriteInteger(Section, "ID", Band->ID());
    Store.WriteBool(Section, "Visible", Band->Visible());
    Store.WriteInteger(Section, "Index", Band->Index());
    Store.WriteInteger(Section, "Width", Band->Width());
  }
  const std::vector<int> Positions = ColumnPositions(this);
  const auto Sorted = SortedPositions(this);
  for (int I = 0; I < ColumnCount(); ++I) {
    TzvTreeListColumn* Column = Columns(I);
    // Columns are found again by name alone; an unnamed one has no section of its own.
    if (Column->Name().empty()) continue;
    const std::string Section = ColumnSection(Base, Column);
    auto* DBColumn = dynamic_cast<TzvDBTreeListColumn*>(Column);
    Store.WriteInteger(Section, "BandIndex", Column->BandIndex());
    Store.WriteInteger(Section, "RowIndex", Column->RowIndex());
    Store.WriteInteger(Section, "ColIndex", Positions[size_t(I)]);
    Store.WriteBool(Section, "Visible", Column->Visible());
    Store.WriteInteger(Section, "Index", I);
    Store.WriteInteger(Section, "GroupIndex", DBColumn ? DBColumn->GroupIndex() : -1);
    Store.WriteInteger(Section, "Width", Column->Width());
    Store.WriteInteger(Section, "Sorted", int(Column->Sorted()));
    Store.WriteInteger(Section, "SortedOrder", SortedPosition(Sorted, Column));
    Store.WriteInteger(Section, "StoredRowIndex", Column->WantedRowIndex());
  }
}

// ---- reading ----

void TCustomzvDBGrid::LoadLayout(TRegIniWrapper& Store, const std::string& ABase) {
  const std::string Base = WithoutTrailingBackslash(ABase);
  // The columns the layout speaks of, with their present positions; taken first, as moving reorders them.
  std::vector<std::pair<TzvTreeListColumn*, int>> Named;
  for (int I = 0; I < ColumnCount(); ++I)
    if (!Columns(I)->Name().empty()) Named.emplace_back(Columns(I), I);
  auto StoredGroupIndex = [&](TzvDBTreeListColumn* Column) {
    int Group = Store.ReadInteger(ColumnSection(Base, Column), "GroupIndex", Column->GroupIndex());
    return Group >= -1 ? Group : Column->GroupIndex();
  };
  // The end of a group update reloads when the grouping changed and refreshes every record when it did
  // not; a layout that groups as the grid does already needs neither, so the update is opened only when
  // a stored group index differs from its column's.
  bool Regroups = false;
  for (auto [Column, Present] : Named)
    if (auto* DBColumn = dynamic_cast<TzvDBTreeListColumn*>(Column))
      Regroups = Regroups || StoredGroupIndex(DBColumn) != DBColumn->GroupIndex();

  TUpdateScope<TCustomzvTreeList> Update(this);
  if (Regroups) BeginGroupUpdate();
  TScopeExit EndGroups([this, Regroups] {
    if (Regroups) EndGroupUpdate();
  });
  const bool MultiSort = FOptionsEx.Contains(egoMultiSort);
  if (MultiSort) BeginSortUpdate();
  TScopeExit EndSorts([this, MultiSort] {
    if (!MultiSort) return;
    RebuildSortedColumns();
    LeaveUnlistedGroupColumnsOut(this);
    EndSortUpdate();
  });

  SetShowGroupPanel(Store.ReadBool(Base, "ShowGroupPanel", ShowGroupPanel()));
  SetShowNewItemRow(Store.ReadBool(Base, "ShowNewItemRow", ShowNewItemRow()));
  SetShowGrid(Store.ReadBool(Base, "ShowGrid", ShowGrid()));
  SetShowPreviewGrid(Store.ReadBool(Base, "ShowPreviewGrid", ShowPreviewGrid()));
  SetShowRowFooter(Store.ReadBool(Base, "ShowRowFooter", ShowRowFooter()));
  SetShowSummaryFooter(Store.ReadBool(Base, "ShowSummaryFooter", ShowSummaryFooter()));
  SetBandRowCount(ReadInRange(Store, Base, "BandRowCount", BandRowCount(), 1, BandMaxRowCount()));
  SetDefaultRowHeight(ReadInRange(Store, Base, "DefaultRowHeight", DefaultRowHeight(), 1, MaxStoredWidth));
  // -1: the header panel was sized automatically; the count then follows the columns' wanted rows.
  const int PresentRows = IsAutoHeaderPanelHeight() ? -1 : HeaderPanelRowCount();
  if (int Rows = Store.ReadInteger(Base, "HeaderPanelRowCount", PresentRows);
      Rows != -1 && Rows >= 1 && Rows <= HeaderPanelMaxRowCount())
    SetHeaderPanelRowCount(Rows);

  // Header rows are settled once, after the last column has its place: normalising at every column
  // change would walk every column each time. "ColIndex" follows from the column order.
  HoldNormalizeLock();
  TScopeExit Settle([this] {
    ReleaseNormalizeLock();
    ColumnChanged(nullptr);
  });

  // Bands: found by their collection item ID, then ordered.
  std::vector<TOrderEntry> BandOrder;
  for (int I = 0, N = Bands()->Count(); I < N; ++I) {
    const std::string Section = BandSection(Base, I);
    auto* Band = static_cast<TzvTreeListBand*>(Bands()->FindItemID(Store.ReadInteger(Section, "ID", -1)));
    if (!Band) continue;
    Band->SetVisible(Store.ReadBool(Section, "Visible", Band->Visible()));
    // The band's own setter scales no column: the columns' widths are stored with the columns.
    Band->SetWidth(ReadInRange(Store, Section, "Width", Band->Width(), 0, MaxStoredWidth));
    BandOrder.push_back({Store.ReadInteger(Section, "Index", Band->Index()), Band->Index(), Band});
  }
  std::vector<TzvTreeListBand*> BandsNow;
  for (int I = 0; I < Bands()->Count(); ++I) BandsNow.push_back(Bands()->Items(I));
  ApplyStoredOrder(BandsNow, BandOrder);

  // Columns: their own values, then their order.
  const auto SortedNow = SortedPositions(this);
  std::vector<TOrderEntry> ColumnOrder;
  for (auto [Column, Present] : Named) {
    const std::string Section = ColumnSection(Base, Column);
    Column->SetVisible(Store.ReadBool(Section, "Visible", Column->Visible()));
    if (auto* DBColumn = dynamic_cast<TzvDBTreeListColumn*>(Column))
      DBColumn->SetGroupIndex(StoredGroupIndex(DBColumn));
    Column->SetWidth(ReadInRange(Store, Section, "Width", Column->Width(), Column->MinWidth(), MaxStoredWidth));
    int Sorted = ReadInRange(Store, Section, "Sorted", int(Column->Sorted()), int(csNone), int(csUp));
    Column->SetSorted(TzvTreeListColumnSort(Sorted));
    // A sorted column the list did not hold (a group column orders its groups without it) goes after
    // those it did, which keep their saved places.
    int Order = Store.ReadInteger(Section, "SortedOrder", SortedPosition(SortedNow, Column));
    if (Order >= -1) Column->SetLoadedSortOrder(Order == -1 ? UnlistedSortOrder : Order);
    ColumnOrder.push_back({Store.ReadInteger(Section, "Index", Present), Present, Column});
  }
  std::vector<TzvTreeListColumn*> ColumnsNow;
  for (int I = 0; I < ColumnCount(); ++I) ColumnsNow.push_back(Columns(I));
  ApplyStoredOrder(ColumnsNow, ColumnOrder);

  // Places in the bands once every band and column stands where it belongs.
  const int MaxRow = HeaderPanelMaxRowCount() - 1;
  for (auto [Column, Present] : Named) {
    const std::string Section = ColumnSection(Base, Column);
    Column->SetBandIndex(ReadInRange(Store, Section, "BandIndex", Column->BandIndex(), 0, Bands()->Count() - 1));
    Column->SetRowIndex(ReadInRange(Store, Section, "RowIndex", Column->RowIndex(), 0, MaxRow));
    Column->SetWantedRowIndex(ReadInRange(Store, Section, "StoredRowIndex", Column->WantedRowIndex(), 0, MaxRow));
  }
}

// ---- the four public operations ----

std::string TCustomzvDBGrid::IniLoadSection() const {
  if (!FIniSectionName.empty()) return FIniSectionName;
  TCustomForm* Form = GetParentForm(const_cast<TCustomzvDBGrid*>(this));
  return (Form ? Form->Name() : std::string()) + "_" + Name();
}

std::string TCustomzvDBGrid::IniSaveSection() const {
  return FIniSectionName.empty() ? FFormName + "_" + Name() : FIniSectionName;
}

void TCustomzvDBGrid::LoadFromIniFile(const std::string& FileName) {
  if (FileName.empty()) return;
  auto Ini = MakeOwned<TIniFile>(FileName);
  TRegIniWrapper Store(Ini.get());
  LoadLayout(Store, IniLoadSection());
}

void TCustomzvDBGrid::SaveToIniFile(const std::string& FileName) {
  if (FileName.empty()) return;
  auto Ini = MakeOwned<TIniFile>(FileName);
  TRegIniWrapper Store(Ini.get());
  SaveLayout(Store, IniSaveSection());
  // Written here, so that a failure reaches the caller; freeing reports nothing.
  Ini->UpdateFile();
}

void TCustomzvDBGrid::LoadFromRegistry(const std::string& AKey) {
  const std::string Key = WithoutTrailingBackslash(AKey);
  if (Key.empty()) return;
  auto Registry = MakeOwned<TRegIniFile>("");
  // Only tests that the key exists: the INI calls address sections below the base key whatever it opened.
  if (!Registry->OpenKey(Key, false)) return;
  TRegIniWrapper Store(Registry.get());
  LoadLayout(Store, Key);
}

void TCustomzvDBGrid::SaveToRegistry(const std::string& AKey) {
  const std::string Key = WithoutTrailingBackslash(AKey);
  if (Key.empty()) return;
  auto Registry = MakeOwned<TRegIniFile>("");
  TRegIniWrapper Store(Registry.get());
  SaveLayout(Store, Key);
  Registry->Flush();
}

// ---- automatic use ----

void TCustomzvDBGrid::LoadStoredLayout() {
  if (ComponentState().Contains(csDesigning)) return;
  if (FOptions.Contains(egoStoreToRegistry) && !FRegistryPath.empty()) LoadFromRegistry(FRegistryPath);
  if (FOptions.Contains(egoStoreToIniFile) && !FIniFileName.empty()) LoadFromIniFile(FIniFileName);
}

void TCustomzvDBGrid::SaveStoredLayout() noexcept {
  if (ComponentState().Contains(csDesigning)) return;
  // Both stores are tried; the first failure alone goes to the application, and the grid is freed anyway.
  std::exception_ptr First;
  auto Attempt = [&](auto Save) {
    try {
      Save();
    } catch (...) {
      if (!First) First = std::current_exception();
    }
  };
  if (FOptions.Contains(egoStoreToRegistry) && !FRegistryPath.empty())
    Attempt([this] { SaveToRegistry(FRegistryPath); });
  if (FOptions.Contains(egoStoreToIniFile) && !FIniFileName.empty()) Attempt([this] { SaveToIniFile(FIniFileName); });
  if (!First || !Application) return;
  try {
    std::rethrow_exception(First);
  } catch (...) {
    try {
      Application->HandleException(this);
    } catch (...) {
    }
  }
}
