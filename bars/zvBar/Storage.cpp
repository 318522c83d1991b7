// The manager's layout storage: bars, their links with the user's overrides, the links of named sub items,
// the usage data and a few options, kept under a registry key or in sections of an INI file. Every value
// read back is checked before it is trusted: enumerations out of range count as missing, and the counts
// never run past the keys or sections that exist.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <unordered_map>

#include "bars/zvBar.h"
#include "platform/base/Guards.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"

namespace {

// A stored value the layout cannot use; the reader treats it as missing.
class EBadLayoutValue : public Exception {
  ZV_CLASS(EBadLayoutValue, Exception)
  EBadLayoutValue() : Exception("bad layout value") {}
};

// Accepts every int from 0 to int(Last) and casts it to E; anything else throws EBadLayoutValue,
// which the readers' catch blocks treat as a missing value. For example, -1 or int(Last) + 1
// throws.
template <class E>
E CheckedEnum(int Value, E Last) {
  if (Value < 0 || Value > int(Last)) throw EBadLayoutValue();
  return E(Value);
}

// The number after Prefix when Name is Prefix followed by decimal digits alone; -1 otherwise.
int IndexAfter(const std::string& Name, const std::string& Prefix, bool IgnoreCase) {
  // Rejects a name with nothing after the prefix, and one with more than 9 characters after it, so
  // the number always fits in an int: 9 digits reach at most 999999999.
  if (Name.size() <= Prefix.size() || Name.size() - Prefix.size() > 9) return -1;
  std::string Head = Name.substr(0, Prefix.size());
  // With IgnoreCase the prefix is compared through CompareText, so "itemlink3" still matches the
  // prefix "ItemLink".
  if (IgnoreCase ? CompareText(Head, Prefix) != 0 : Head != Prefix) return -1;
  int Value = -1;
  const char* First = Name.data() + Prefix.size();
  const char* Last = Name.data() + Name.size();
  // A sign, a space or a letter anywhere after the prefix gives -1, as in "Bar2a" or "Bar-1".
  if (!std::all_of(First, Last, [](char C) { return C >= '0' && C <= '9'; })) return -1;
  // This cannot fail here because the text is 1 to 9 digits. Leading zeros are accepted, so
  // "Bar007" yields 7.
  std::from_chars(First, Last, Value);
  return Value;
}

// One more than the highest index of a name Prefix<n> in Names (0 when there is none).
int IndexLimit(const TStrings* Names, const std::string& Prefix, bool IgnoreCase) {
  int Limit = 0;
  // A name that does not match gives -1 and so adds 0. The names "ItemLink0" and "ItemLink4" give
  // 5.
  for (int I = 0; I < Names->Count(); ++I) Limit = std::max(Limit, IndexAfter(Names->Strings(I), Prefix, IgnoreCase) + 1);
  return Limit;
}

// Upper-cases byte by byte; the unsigned char cast keeps toupper defined for bytes above 127.
std::string UpperName(std::string S) {
  for (char& C : S) C = char(std::toupper(static_cast<unsigned char>(C)));
  return S;
}

// The manager's items by name, ignoring case, the first of equal names winning (as a search would).
class TItemsByName {
 public:
  // emplace leaves an existing key alone, which is what makes the first of equal names win.
  explicit TItemsByName(TzvBarManager* M) {
    for (int I = 0; I < M->ItemCount(); ++I) FMap.emplace(UpperName(M->GetItem(I)->Name()), M->GetItem(I));
  }
  TzvBarItem* Find(const std::string& Name) const {
    auto It = FMap.find(UpperName(Name));
    return It == FMap.end() ? nullptr : It->second;
  }

 private:
  std::unordered_map<std::string, TzvBarItem*> FMap;
};

// Links are written for named items of this manager only: items merged in from another form's manager
// would not be found again.
bool IsStoredLink(TzvBarManager* M, TzvBarItemLink* Link, const std::vector<TzvBarItem*>& Own) {
  // Own must be sorted by pointer, as ItemsOf returns it, because binary_search depends on that
  // order.
  TzvBarItem* Item = Link->Item();
  return Item && !Item->Name().empty() && Item->BarManager() == M && std::binary_search(Own.begin(), Own.end(), Item);
}

// The manager's items, sorted for the search above.
std::vector<TzvBarItem*> ItemsOf(TzvBarManager* M) {
  std::vector<TzvBarItem*> Items;
  for (int I = 0; I < M->ItemCount(); ++I) Items.push_back(M->GetItem(I));
  // Sorted by address, the order binary_search in IsStoredLink needs; the order has no other
  // meaning.
  std::sort(Items.begin(), Items.end());
  return Items;
}

// The writers and the readers both ask this, so use counts and recent indexes are written and read
// back under the same condition.
bool StoresUsage(TzvBarManager* M, TzvBarItemLinks* Links) {
  return M->Style() == bmsEnhanced && Links->UseRecentItems();
}

// Sub items without a name are left out, because their key or section name is built from the name.
std::vector<TCustomzvBarSubItem*> NamedSubItems(TzvBarManager* M) {
  std::vector<TCustomzvBarSubItem*> Result;
  for (int I = 0; I < M->ItemCount(); ++I)
    if (auto* Sub = dynamic_cast<TCustomzvBarSubItem*>(M->GetItem(I)); Sub && !Sub->Name().empty())
      Result.push_back(Sub);
  return Result;
}

// Only the four dock sides are relaid, and a side without a dock control is skipped.
void RelayoutDocks(TzvBarManager* M) {
  for (TzvBarDockingStyle S : {dsLeft, dsTop, dsRight, dsBottom})
    if (TzvDockControl* D = M->Bars()->DockControls(S)) D->Relayout();
}

// Every bar hidden before a stored layout names the ones it shows.
void HideAllBars(TzvBarManager* M) {
  for (int I = 0; I < M->Bars()->Count(); ++I) M->Bars()->Items(I)->SetVisible(false);
}

// The bar of stored index I: the existing one, or a new one when it is the next; nullptr beyond that.
TzvBar* StoredBar(TzvBarManager* M, int I) {
  // When a reader skips an index, a later index can exceed the count. For example, with 3 bars, if
  // Bar3 is skipped then Bar4 meets a count of 3 and gets nullptr.
  if (I < M->Bars()->Count()) return M->Bars()->Items(I);
  if (I == M->Bars()->Count()) return M->Bars()->Add();
  return nullptr;
}

// Sets a bar's update lock and gives it its earlier state back on every path.
class TBarLock {
 public:
  // FWas is read before the lock is set, so a nested lock gives back the outer lock's state.
  explicit TBarLock(TzvBar* Bar) : FBar(Bar), FWas(Bar->LockUpdate()) { Bar->SetLockUpdate(true); }
  ~TBarLock() { FBar->SetLockUpdate(FWas); }
  TBarLock(const TBarLock&) = delete;
  TBarLock& operator=(const TBarLock&) = delete;

 private:
  TzvBar* FBar;
  bool FWas;
};

// A bar's stored place, each value taken when it lies in what its property accepts and ignored (the bar
// keeps its present value) otherwise, as a hand-edited layout may hold anything. A row counts up to the
// number of bars the layout holds, for no dock has more rows than bars.
class TBarPlace {
 public:
  // The bar is held by reference, so this object must not outlive it. The fallback values are read
  // from the bar each time a method is called.
  TBarPlace(const TzvBar& Bar, int RowLimit) : FBar(Bar), FRowLimit(RowLimit) {}
  int DockedLeft(int Value) const { return InRange(Value, 0, TzvBar::PlaceLimit, FBar.DockedLeft()); }
  int DockedTop(int Value) const { return InRange(Value, 0, TzvBar::PlaceLimit, FBar.DockedTop()); }
  // Rows run from 0 to RowLimit - 1. The readers pass the number of bars read, so with 4 bars a
  // stored row of 4 keeps the bar's present row.
  int Row(int Value) const { return InRange(Value, 0, FRowLimit - 1, FBar.Row()); }
  int FloatLeft(int Value) const {
    return InRange(Value, -TzvBar::PlaceLimit, TzvBar::PlaceLimit, FBar.FloatLeft());
  }
  int FloatTop(int Value) const {
    return InRange(Value, -TzvBar::PlaceLimit, TzvBar::PlaceLimit, FBar.FloatTop());
  }
  int FloatClientWidth(int Value) const {
    return InRange(Value, 0, TzvBar::PlaceLimit, FBar.FloatClientWidth());
  }
  int FloatClientHeight(int Value) const {
    return InRange(Value, 0, TzvBar::PlaceLimit, FBar.FloatClientHeight());
  }

 private:
  static int InRange(int Value, int Min, int Max, int Present) {
    // Falls back to Present, the bar's value at the moment of the call, so an earlier setter's
    // effect is what a bad value keeps.
    return Value >= Min && Value <= Max ? Value : Present;
  }
  const TzvBar& FBar;
  int FRowLimit;
};

// ---- the registry ----

std::string RegistryKey(std::string Path) {
  // Ensures one leading backslash and no trailing one: "Software\App\" becomes "\Software\App",
  // and an empty path becomes "\".
  if (Path.empty() || Path.front() != '\\') Path.insert(Path.begin(), '\\');
  while (Path.size() > 1 && Path.back() == '\\') Path.pop_back();
  return Path;
}

// A value the registry holds with the wrong type counts as missing.
template <class F>
bool TryRead(const TRegistry& R, const std::string& Name, F Read) {
  // A missing value returns false without calling Read, so the caller keeps its present setting.
  // Only ERegistryException is caught; any other exception passes through.
  if (!R.ValueExists(Name)) return false;
  try {
    Read();
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

void WriteRegistryLink(TRegistry& R, TzvBarItemLink* Link, bool OfBar, bool Usage) {
  TzvBarUserDefines Defines = Link->UserDefine();
  R.WriteString("ItemName", Link->Item()->Name());
  R.WriteBool("BeginGroup", Link->BeginGroup());
  // The user-define bits are narrowed to one byte, and the reader keeps only the low four bits of
  // it.
  auto Byte = static_cast<uint8_t>(Defines.Bits());
  R.WriteBinaryData("UserDefine", &Byte, 1);
  if (Defines.Contains(udCaption)) R.WriteString("UserCaption", Link->UserCaption());
  if (Defines.Contains(udGlyph)) {
    // The glyph is saved to a string stream and written as raw binary data of the stream's full
    // length.
    auto Stream = MakeOwned<TStringStream>();
    Link->UserGlyph()->SaveToStream(Stream.get());
    const std::string& Data = Stream->DataString();
    R.WriteBinaryData("UserGlyph", Data.data(), int(Data.size()));
  }
  if (Defines.Contains(udPaintStyle)) R.WriteInteger("UserPaintStyle", int(Link->UserPaintStyle()));
  if (Defines.Contains(udWidth)) R.WriteInteger("UserWidth", Link->UserWidth());
  // Visible is stored only for bar links; sub item links carry none.
  if (OfBar) R.WriteBool("Visible", Link->Visible());
  if (Usage) {
    R.WriteInteger("UseCount", Link->UseCount());
    R.WriteInteger("RecentIndex", Link->RecentIndex());
  }
}

void WriteRegistryLinks(TzvBarManager* M, TRegistry& R, const std::string& Key, TzvBarItemLinks* Links, bool OfBar,
                        const std::vector<TzvBarItem*>& Own) {
  // The count written covers all links, stored or not, so the link keys may have gaps; the reader
  // skips any index without a key.
  R.WriteInteger("ItemLinkCount", Links->Count());
  // Closes the parent key: each link is written in its own subkey opened by full path, and the
  // caller's key is left closed afterwards.
  R.CloseKey();
  bool Usage = StoresUsage(M, Links);
  for (int J = 0; J < Links->Count(); ++J) {
    TzvBarItemLink* Link = Links->Items(J);
    if (!IsStoredLink(M, Link, Own)) continue;
    // The key name keeps the link's own index J, so skipped links leave gaps. A key that cannot be
    // created is skipped.
    if (!R.OpenKey(Key + "\\ItemLink" + std::to_string(J), true)) continue;
    WriteRegistryLink(R, Link, OfBar, Usage);
    R.CloseKey();
  }
}

void ReadRegistryLink(TRegistry& R, TzvBarItemLink* Link, const TItemsByName& Items, bool OfBar,
                      bool Usage) {
  // An unknown item name throws, which lets the caller drop the link it has just added.
  TzvBarItem* Item = Items.Find(R.ReadString("ItemName"));
  if (!Item) throw EBadLayoutValue();
  Link->SetItem(Item);
  Link->SetBeginGroup(R.ReadBool("BeginGroup"));
  uint8_t Byte = 0;
  if (R.ReadBinaryData("UserDefine", &Byte, 1) != 1) throw EBadLayoutValue();
  // Only the low four bits are kept, so any higher bits in the stored byte are dropped.
  TzvBarUserDefines Defines = TzvBarUserDefines::FromBits(Byte & 0x0F);
  Link->SetUserDefine(Defines);
  if (Defines.Contains(udCaption)) Link->SetUserCaption(R.ReadString("UserCaption"));
  if (Defines.Contains(udGlyph)) {
    int Size = R.GetDataSize("UserGlyph");
    // A negative size counts as damaged; a size of 0 gives the bitmap an empty stream.
    if (Size < 0) throw EBadLayoutValue();
    std::string Data(size_t(Size), '\0');
    R.ReadBinaryData("UserGlyph", Data.data(), Size);
    auto Stream = MakeOwned<TStringStream>(std::move(Data));
    auto Glyph = MakeOwned<TBitmap>();
    Glyph->LoadFromStream(Stream.get());
    Link->SetUserGlyph(Glyph.get());
  }
  if (Defines.Contains(udPaintStyle))
    Link->SetUserPaintStyle(CheckedEnum(R.ReadInteger("UserPaintStyle"), psCaptionGlyph));
  if (Defines.Contains(udWidth)) Link->SetUserWidth(R.ReadInteger("UserWidth"));
  // Visible, UseCount and RecentIndex are optional: a missing value leaves the link's loaded state
  // as it is.
  if (OfBar && R.ValueExists("Visible")) Link->SetLoadedVisible(R.ReadBool("Visible"));
  if (Usage) {
    if (R.ValueExists("UseCount")) Link->SetLoadedUseCount(R.ReadInteger("UseCount"));
    if (R.ValueExists("RecentIndex")) Link->SetLoadedRecentIndex(R.ReadInteger("RecentIndex"));
  }
}

void ReadRegistryLinks(TzvBarManager* M, TRegistry& R, const std::string& Key, TzvBarItemLinks* Links, bool OfBar,
                       const TItemsByName& Items) {
  // The old links are cleared first, even when nothing can be read afterwards.
  Links->Clear();
  int N = 0;
  // A count stored with the wrong type reads as 0.
  if (!TryRead(R, "ItemLinkCount", [&] { N = R.ReadInteger("ItemLinkCount"); })) N = 0;
  // Only the link keys that exist can be read: a damaged count runs no further.
  auto Names = MakeOwned<TStringList>();
  R.GetKeyNames(Names.get());
  // For example, an ItemLinkCount of 50 with subkeys ItemLink0 to ItemLink4 reads only 5 indexes.
  N = std::min(N, IndexLimit(Names.get(), "ItemLink", true));
  // Closes the parent key; from here on each link key is opened by full path, and the parent stays
  // closed.
  R.CloseKey();
  // RestoreLoadedState(true) runs on every exit, including a throw, after all links have been
  // added.
  TScopeExit Restore([Links] { Links->RestoreLoadedState(true); });
  bool Usage = StoresUsage(M, Links);
  for (int J = 0; J < N; ++J) {
    if (!R.OpenKey(Key + "\\ItemLink" + std::to_string(J), false)) continue;
    // The link is added before its values are read, so the reads have a target.
    TzvBarItemLink* Link = Links->Add();
    try {
      ReadRegistryLink(R, Link, Items, OfBar, Usage);
    } catch (const Exception&) {
      // A failure before SetItem leaves a link without an item, and that link is freed. A failure
      // after SetItem keeps the link with what was read so far.
      if (!Link->Item()) Link->Free();
    }
    R.CloseKey();
  }
}

// CheckedEnum throws on an out-of-range docking style. The caller catches the throw and shows the
// bar, and the values set before it stay.
void ReadRegistryBarValues(TRegistry& R, TzvBar* Bar, int RowLimit) {
  Bar->SetCaption(R.ReadString("Caption"));
  Bar->SetDockedDockingStyle(CheckedEnum(R.ReadInteger("DockedDockingStyle"), dsBottom));
  // Built after the docked docking style is set, so each fallback reads the bar's value at that
  // moment.
  const TBarPlace Place(*Bar, RowLimit);
  Bar->SetDockedLeft(Place.DockedLeft(R.ReadInteger("DockedLeft")));
  Bar->SetDockedTop(Place.DockedTop(R.ReadInteger("DockedTop")));
  Bar->SetOneOnRow(R.ReadBool("OneOnRow"));
  Bar->SetRow(Place.Row(R.ReadInteger("Row")));
  Bar->SetFloatLeft(Place.FloatLeft(R.ReadInteger("FloatLeft")));
  Bar->SetFloatTop(Place.FloatTop(R.ReadInteger("FloatTop")));
  Bar->SetFloatClientWidth(Place.FloatClientWidth(R.ReadInteger("FloatClientWidth")));
  Bar->SetFloatClientHeight(Place.FloatClientHeight(R.ReadInteger("FloatClientHeight")));
  Bar->SetDockingStyle(CheckedEnum(R.ReadInteger("DockingStyle"), dsBottom));
  // Visible is read before the flag changes, so a failing read leaves ReadingLayout untouched.
  bool Visible = R.ReadBool("Visible");
  TzvBars* Bars = Bar->Bars();
  bool Was = Bars->ReadingLayout();
  Bars->SetReadingLayout(true);
  // The guard restores ReadingLayout to its earlier value even when SetVisible throws.
  TScopeExit Restore([Bars, Was] { Bars->SetReadingLayout(Was); });
  Bar->SetVisible(Visible);
}

// ---- the INI file ----

std::string IniPrefix(TzvBarManager* M) {
  // Sections are prefixed by the owner form's name and the manager's name, as in "Form1.Mgr.".
  // Without an owner form the prefix starts with a dot.
  return (M->OwnerForm() ? M->OwnerForm()->Name() : std::string()) + "." + M->Name() + ".";
}

void WriteIniLinks(TzvBarManager* M, TIniFile& Ini, const std::string& Section, TzvBarItemLinks* Links, bool OfBar,
                   const std::vector<TzvBarItem*>& Own) {
  // The count covers all links, but only stored links get a section, so the indexes may have gaps.
  Ini.WriteInteger(Section, "ItemLinkCount", Links->Count());
  bool Usage = StoresUsage(M, Links);
  for (int J = 0; J < Links->Count(); ++J) {
    TzvBarItemLink* Link = Links->Items(J);
    if (!IsStoredLink(M, Link, Own)) continue;
    std::string S = Section + ".ItemLink" + std::to_string(J);
    TzvBarUserDefines Defines = Link->UserDefine();
    Ini.WriteString(S, "ItemName", Link->Item()->Name());
    Ini.WriteBool(S, "BeginGroup", Link->BeginGroup());
    // INI link sections carry no glyph, even when udGlyph is set.
    Ini.WriteInteger(S, "UserDefine", int(Defines.Bits()));
    if (Defines.Contains(udCaption)) Ini.WriteString(S, "UserCaption", Link->UserCaption());
    if (Defines.Contains(udPaintStyle)) Ini.WriteInteger(S, "UserPaintStyle", int(Link->UserPaintStyle()));
    if (Defines.Contains(udWidth)) Ini.WriteInteger(S, "UserWidth", Link->UserWidth());
    if (OfBar) Ini.WriteBool(S, "Visible", Link->Visible());
    if (Usage) {
      Ini.WriteInteger(S, "UseCount", Link->UseCount());
      Ini.WriteInteger(S, "RecentIndex", Link->RecentIndex());
    }
  }
}

// The sections of one INI layout, indexed once: the link limit of each bar and sub item section.
class TIniLayout {
 public:
  // Scans the section names once, so each ReadIniLinks call looks up its limit instead of
  // rescanning the file.
  TIniLayout(const TIniFile& Ini, const std::string& Prefix) : FPrefix(Prefix) {
    auto Names = MakeOwned<TStringList>();
    Ini.ReadSections(Names.get());
    for (int I = 0; I < Names->Count(); ++I) {
      const std::string& S = Names->Strings(I);
      // rfind takes the last ".ItemLink", so a sub item name that contains that text still splits
      // at the final occurrence.
      size_t Dot = S.rfind(".ItemLink");
      if (Dot == std::string::npos || Dot < Prefix.size()) continue;
      int J = IndexAfter(S.substr(Dot), ".ItemLink", true);
      if (J < 0) continue;
      // Keyed by the upper-cased owning section: "F.M.Bar0.ItemLink3" raises the limit of
      // "F.M.BAR0" to at least 4.
      int& Limit = FLinkLimits[UpperName(S.substr(0, Dot))];
      Limit = std::max(Limit, J + 1);
    }
    // Bar sections are the prefix, then "Bar", then digits only. A link section such as
    // "F.M.Bar0.ItemLink1" fails the digits test and is not counted.
    for (int I = 0; I < Names->Count(); ++I)
      FBarLimit = std::max(FBarLimit, IndexAfter(Names->Strings(I), Prefix + "Bar", true) + 1);
  }
  int BarLimit() const noexcept { return FBarLimit; }
  // The lookup ignores case. A section with no link sections gives 0, so ReadIniLinks reads none.
  int LinkLimit(const std::string& Section) const {
    auto It = FLinkLimits.find(UpperName(Section));
    return It == FLinkLimits.end() ? 0 : It->second;
  }

 private:
  std::string FPrefix;
  int FBarLimit = 0;
  std::map<std::string, int> FLinkLimits;
};

void ReadIniLinks(TzvBarManager* M, TIniFile& Ini, const TIniLayout& Layout, const std::string& Section,
                  TzvBarItemLinks* Links, bool OfBar, const TItemsByName& Items) {
  Links->Clear();
  // The stored count is capped by the link sections that exist: a count of 20 with only ItemLink0
  // to ItemLink2 present reads 3.
  int N = std::min(Ini.ReadInteger(Section, "ItemLinkCount", 0), Layout.LinkLimit(Section));
  TScopeExit Restore([Links] { Links->RestoreLoadedState(true); });
  bool Usage = StoresUsage(M, Links);
  for (int J = 0; J < N; ++J) {
    std::string S = Section + ".ItemLink" + std::to_string(J);
    std::string Name = Ini.ReadString(S, "ItemName", "");
    // An empty or missing ItemName skips the index without adding a link, just like a gap left by
    // the writer.
    if (Name.empty()) continue;
    TzvBarItemLink* Link = Links->Add();
    try {
      TzvBarItem* Item = Items.Find(Name);
      if (!Item) throw EBadLayoutValue();
      Link->SetItem(Item);
      Link->SetBeginGroup(Ini.ReadBool(S, "BeginGroup", false));
      // A negative UserDefine becomes a large unsigned value, and the mask still keeps only its
      // low four bits.
      TzvBarUserDefines Defines = TzvBarUserDefines::FromBits(uint64_t(Ini.ReadInteger(S, "UserDefine", 0)) & 0x0F);
      Link->SetUserDefine(Defines);
      if (Defines.Contains(udCaption)) Link->SetUserCaption(Ini.ReadString(S, "UserCaption", ""));
      if (Defines.Contains(udPaintStyle))
        Link->SetUserPaintStyle(CheckedEnum(Ini.ReadInteger(S, "UserPaintStyle", 0), psCaptionGlyph));
      // A missing width defaults to 100.
      if (Defines.Contains(udWidth)) Link->SetUserWidth(Ini.ReadInteger(S, "UserWidth", 100));
      if (OfBar) Link->SetLoadedVisible(Ini.ReadBool(S, "Visible", true));
      if (Usage) {
        // Missing usage values default to a use count of 0 and a recent index of -1.
        Link->SetLoadedUseCount(Ini.ReadInteger(S, "UseCount", 0));
        Link->SetLoadedRecentIndex(Ini.ReadInteger(S, "RecentIndex", -1));
      }
    } catch (const Exception&) {
      if (!Link->Item()) Link->Free();
    }
  }
}

void ReadIniBarValues(TIniFile& Ini, const std::string& S, TzvBar* Bar, int RowLimit) {
  // Each read falls back to the bar's present value, so a missing key leaves that property as it
  // is.
  Bar->SetCaption(Ini.ReadString(S, "Caption", Bar->Caption()));
  Bar->SetDockedDockingStyle(
      CheckedEnum(Ini.ReadInteger(S, "DockedDockingStyle", int(Bar->DockedDockingStyle())), dsBottom));
  const TBarPlace Place(*Bar, RowLimit);
  Bar->SetDockedLeft(Place.DockedLeft(Ini.ReadInteger(S, "DockedLeft", Bar->DockedLeft())));
  Bar->SetDockedTop(Place.DockedTop(Ini.ReadInteger(S, "DockedTop", Bar->DockedTop())));
  Bar->SetOneOnRow(Ini.ReadBool(S, "OneOnRow", Bar->OneOnRow()));
  Bar->SetRow(Place.Row(Ini.ReadInteger(S, "Row", Bar->Row())));
  Bar->SetFloatLeft(Place.FloatLeft(Ini.ReadInteger(S, "FloatLeft", Bar->FloatLeft())));
  Bar->SetFloatTop(Place.FloatTop(Ini.ReadInteger(S, "FloatTop", Bar->FloatTop())));
  Bar->SetFloatClientWidth(
      Place.FloatClientWidth(Ini.ReadInteger(S, "FloatClientWidth", Bar->FloatClientWidth())));
  Bar->SetFloatClientHeight(
      Place.FloatClientHeight(Ini.ReadInteger(S, "FloatClientHeight", Bar->FloatClientHeight())));
  Bar->SetDockingStyle(CheckedEnum(Ini.ReadInteger(S, "DockingStyle", int(Bar->DockingStyle())), dsBottom));
  // Unlike the other values, a missing Visible leaves the bar hidden instead of keeping its
  // present state.
  bool Visible = Ini.ReadBool(S, "Visible", false);
  TzvBars* Bars = Bar->Bars();
  bool Was = Bars->ReadingLayout();
  Bars->SetReadingLayout(true);
  TScopeExit Restore([Bars, Was] { Bars->SetReadingLayout(Was); });
  Bar->SetVisible(Visible);
}

}  // namespace

// ---- the registry ----

void TzvBarManager::SaveToRegistry(const std::string& ARegistryPath) {
  if (ARegistryPath.empty()) return;
  const std::string K = RegistryKey(ARegistryPath);
  auto R = MakeOwned<TRegistry>();
  // A key that can be neither opened nor created stores nothing.
  if (!R->OpenKey(K, true)) return;
  auto Names = MakeOwned<TStringList>();
  R->GetKeyNames(Names.get());
  // Every subkey of the layout key is deleted first, so bars and sub items that no longer exist
  // leave no keys behind. Values of the key itself are overwritten, not deleted.
  for (int I = 0; I < Names->Count(); ++I) R->DeleteKey(K + "\\" + Names->Strings(I));
  if (FStyle == bmsEnhanced) {
    R->WriteBool("MenusShowRecentItemsFirst", FMenusShowRecentItemsFirst);
    R->WriteBool("ShowFullMenusAfterDelay", FShowFullMenusAfterDelay);
  }
  R->WriteBool("LargeIcons", FLargeIcons);
  R->WriteInteger("MenuAnimations", int(FMenuAnimations));
  R->WriteBool("ShowHint", FShowHint);
  R->WriteBool("ShowShortCutInHint", FShowShortCutInHint);
  R->WriteInteger("BarCount", FBars->Count());
  // Closed so that each bar key can be opened by full path.
  R->CloseKey();
  const std::vector<TzvBarItem*> Own = ItemsOf(this);
  for (int I = 0; I < FBars->Count(); ++I) {
    TzvBar* Bar = FBars->Items(I);
    const std::string BarKey = K + "\\Bar" + std::to_string(I);
    // A bar key that cannot be created is skipped, but BarCount still counts that bar.
    if (!R->OpenKey(BarKey, true)) continue;
    R->WriteString("Caption", Bar->Caption());
    R->WriteInteger("DockedDockingStyle", int(Bar->DockedDockingStyle()));
    R->WriteInteger("DockedLeft", Bar->DockedLeft());
    R->WriteInteger("DockedTop", Bar->DockedTop());
    R->WriteBool("OneOnRow", Bar->OneOnRow());
    R->WriteInteger("Row", Bar->Row());
    R->WriteInteger("FloatLeft", Bar->FloatLeft());
    R->WriteInteger("FloatTop", Bar->FloatTop());
    R->WriteInteger("FloatClientWidth", Bar->FloatClientWidth());
    R->WriteInteger("FloatClientHeight", Bar->FloatClientHeight());
    R->WriteInteger("DockingStyle", int(Bar->DockingStyle()));
    R->WriteBool("Visible", Bar->Visible());
    // Writes the links while the bar key is still open; WriteRegistryLinks closes it.
    WriteRegistryLinks(this, *R, BarKey, Bar->ItemLinks(), true, Own);
  }
  for (TCustomzvBarSubItem* Sub : NamedSubItems(this)) {
    // Sub item keys are named after the item, so a layout is read back only into a sub item with
    // the same name.
    const std::string SubKey = K + "\\SubItem_" + Sub->Name();
    if (!R->OpenKey(SubKey, true)) continue;
    WriteRegistryLinks(this, *R, SubKey, Sub->ItemLinks(), false, Own);
  }
  R->Flush();
}

void TzvBarManager::LoadFromRegistry(const std::string& ARegistryPath) {
  if (ARegistryPath.empty()) return;
  const std::string K = RegistryKey(ARegistryPath);
  auto R = MakeOwned<TRegistry>();
  // Opens without creating, so a missing layout key leaves everything as it is.
  if (!R->OpenKey(K, false)) return;
  bool B = false;
  int N = 0;
  if (FStyle == bmsEnhanced) {
    // Each option is applied only when it is present and stored with the right type.
    if (TryRead(*R, "MenusShowRecentItemsFirst", [&] { B = R->ReadBool("MenusShowRecentItemsFirst"); }))
      SetMenusShowRecentItemsFirst(B);
    if (TryRead(*R, "ShowFullMenusAfterDelay", [&] { B = R->ReadBool("ShowFullMenusAfterDelay"); }))
      SetShowFullMenusAfterDelay(B);
  }
  if (TryRead(*R, "LargeIcons", [&] { B = R->ReadBool("LargeIcons"); })) SetLargeIcons(B);
  // A MenuAnimations value outside 0 to maSlide is ignored.
  if (TryRead(*R, "MenuAnimations", [&] { N = R->ReadInteger("MenuAnimations"); }) && N >= 0 && N <= int(maSlide))
    SetMenuAnimations(TzvBarMenuAnimations(N));
  if (TryRead(*R, "ShowHint", [&] { B = R->ReadBool("ShowHint"); })) SetShowHint(B);
  if (TryRead(*R, "ShowShortCutInHint", [&] { B = R->ReadBool("ShowShortCutInHint"); })) SetShowShortCutInHint(B);
  const TItemsByName Items(this);
  // Without a readable BarCount the bars stay as they are, and only the sub items are read.
  if (TryRead(*R, "BarCount", [&] { N = R->ReadInteger("BarCount"); })) {
    auto Names = MakeOwned<TStringList>();
    R->GetKeyNames(Names.get());
    // For example, a BarCount of 10 with keys Bar0 to Bar2 reads 3 bars. With only Bar0 and Bar2,
    // index 1 fails to open and is skipped.
    N = std::min(N, IndexLimit(Names.get(), "Bar", true));
    // Bars that the layout does not name stay hidden.
    HideAllBars(this);
    for (int I = 0; I < N; ++I) {
      const std::string BarKey = K + "\\Bar" + std::to_string(I);
      if (!R->OpenKey(BarKey, false)) continue;
      TzvBar* Bar = StoredBar(this, I);
      // The bar key is open at this point, so it is closed before skipping.
      if (!Bar) {
        R->CloseKey();
        continue;
      }
      // The lock is held across the links and the values, and the bar's earlier state comes back
      // at the end of each pass.
      TBarLock Lock(Bar);
      // ReadRegistryLinks leaves the key closed, so it is opened again for the bar's own values.
      ReadRegistryLinks(this, *R, BarKey, Bar->ItemLinks(), true, Items);
      // If the reopen fails, the bar keeps its new links but stays hidden.
      if (!R->OpenKey(BarKey, false)) continue;
      try {
        // N, the number of bars read, bounds the stored row.
        ReadRegistryBarValues(*R, Bar, N);
      } catch (const Exception&) {
        // A bad value shows the bar, keeping the values set before the throw.
        Bar->SetVisible(true);
      }
      R->CloseKey();
    }
  }
  // Sub item links are read whether or not BarCount was present; a sub item without a key keeps
  // its links.
  for (TCustomzvBarSubItem* Sub : NamedSubItems(this)) {
    const std::string SubKey = K + "\\SubItem_" + Sub->Name();
    if (R->OpenKey(SubKey, false)) ReadRegistryLinks(this, *R, SubKey, Sub->ItemLinks(), false, Items);
  }
  // A floating bar the layout put off the screen comes back where the user can reach it.
  CheckBarsInWorkArea();
  RelayoutDocks(this);
}

// ---- the INI file ----

void TzvBarManager::SaveToIniFile(const std::string& AFileName) {
  if (AFileName.empty()) return;
  const std::string P = IniPrefix(this);
  auto Ini = MakeOwned<TIniFile>(AFileName);
  auto Sections = MakeOwned<TStringList>();
  Ini->ReadSections(Sections.get());
  for (int I = 0; I < Sections->Count(); ++I)
    if (Sections->Strings(I).compare(0, P.size(), P) == 0) Ini->EraseSection(Sections->Strings(I));
  const std::string Main = P + "Main";
  if (FStyle == bmsEnhanced) {
    Ini->WriteBool(Main, "MenusShowRecentItemsFirst", FMenusShowRecentItemsFirst);
    Ini->WriteBool(Main, "ShowFullMenusAfterDelay", FShowFullMenusAfterDelay);
  }
  Ini->WriteBool(Main, "LargeIcons", FLargeIcons);
  Ini->WriteInteger(Main, "MenuAnimations", int(FMenuAnimations));
  Ini->WriteBool(Main, "ShowHint", FShowHint);
  Ini->WriteBool(Main, "ShowShortCutInHint", FShowShortCutInHint);
  Ini->WriteInteger(Main, "BarCount", FBars->Count());
  const std::vector<TzvBarItem*> Own = ItemsOf(this);
  for (int I = 0; I < FBars->Count(); ++I) {
    TzvBar* Bar = FBars->Items(I);
    const std::string S = P + "Bar" + std::to_string(I);
    Ini->WriteString(S, "Caption", Bar->Caption());
    Ini->WriteInteger(S, "DockedDockingStyle", int(Bar->DockedDockingStyle()));
    Ini->WriteInteger(S, "DockedLeft", Bar->DockedLeft());
    Ini->WriteInteger(S, "DockedTop", Bar->DockedTop());
    Ini->WriteBool(S, "OneOnRow", Bar->OneOnRow());
    Ini->WriteInteger(S, "Row", Bar->Row());
    Ini->WriteInteger(S, "FloatLeft", Bar->FloatLeft());
    Ini->WriteInteger(S, "FloatTop", Bar->FloatTop());
    Ini->WriteInteger(S, "FloatClientWidth", Bar->FloatClientWidth());
    Ini->WriteInteger(S, "FloatClientHeight", Bar->FloatClientHeight());
    Ini->WriteInteger(S, "DockingStyle", int(Bar->DockingStyle()));
    Ini->WriteBool(S, "Visible", Bar->Visible());
    WriteIniLinks(this, *Ini, S, Bar->ItemLinks(), true, Own);
  }
  for (TCustomzvBarSubItem* Sub : NamedSubItems(this))
    WriteIniLinks(this, *Ini, P + "SubItem_" + Sub->Name(), Sub->ItemLinks(), false, Own);
  Ini->UpdateFile();
}

void TzvBarManager::LoadFromIniFile(const std::string& AFileName) {
  if (AFileName.empty()) return;
  const std::string P = IniPrefix(this);
  auto Ini = MakeOwned<TIniFile>(AFileName);
  // The guard runs on every exit from the load, including a throw.
  TScopeExit Relayout([this] {
    // A floating bar the layout put off the screen comes back where the user can reach it.
    CheckBarsInWorkArea();
    RelayoutDocks(this);
  });
  const std::string Main = P + "Main";
  if (FStyle == bmsEnhanced) {
    // Each option falls back to its present value when the key is missing.
    SetMenusShowRecentItemsFirst(Ini->ReadBool(Main, "MenusShowRecentItemsFirst", FMenusShowRecentItemsFirst));
    SetShowFullMenusAfterDelay(Ini->ReadBool(Main, "ShowFullMenusAfterDelay", FShowFullMenusAfterDelay));
  }
  SetLargeIcons(Ini->ReadBool(Main, "LargeIcons", FLargeIcons));
  if (int N = Ini->ReadInteger(Main, "MenuAnimations", int(FMenuAnimations)); N >= 0 && N <= int(maSlide))
    SetMenuAnimations(TzvBarMenuAnimations(N));
  SetShowHint(Ini->ReadBool(Main, "ShowHint", FShowHint));
  SetShowShortCutInHint(Ini->ReadBool(Main, "ShowShortCutInHint", FShowShortCutInHint));
  const TIniLayout Layout(*Ini, P);
  const TItemsByName Items(this);
  // -1 marks a missing BarCount, and then the bars are left as they are.
  int N = Ini->ReadInteger(Main, "BarCount", -1);
  if (N >= 0) {
    N = std::min(N, Layout.BarLimit());
    HideAllBars(this);
    for (int I = 0; I < N; ++I) {
      const std::string S = P + "Bar" + std::to_string(I);
      // Only the default of -1000 or a stored value below -999 lands here, so a section without a
      // Row key skips that bar index.
      if (Ini->ReadInteger(S, "Row", -1000) < -999) continue;
      TzvBar* Bar = StoredBar(this, I);
      if (!Bar) continue;
      TBarLock Lock(Bar);
      ReadIniLinks(this, *Ini, Layout, S, Bar->ItemLinks(), true, Items);
      try {
        // N, the number of bars read, bounds the stored row.
        ReadIniBarValues(*Ini, S, Bar, N);
      } catch (const Exception&) {
        Bar->SetVisible(true);
      }
    }
  }
  for (TCustomzvBarSubItem* Sub : NamedSubItems(this)) {
    const std::string S = P + "SubItem_" + Sub->Name();
    // Only sub items with a stored ItemLinkCount are read; the others keep their links.
    if (Ini->ReadInteger(S, "ItemLinkCount", -1) >= 0)
      ReadIniLinks(this, *Ini, Layout, S, Sub->ItemLinks(), false, Items);
  }
}

void TzvBarManager::SaveLayoutOnFormDestroy() {
  // A window re-created for a form that lives on saves nothing.
  if (!FOwnerForm || !FOwnerForm->ComponentState().Contains(csDestroying) || FDesigning) return;
  // Each store has its own flag, so both the registry and the INI file may be written.
  if (FStoreInRegistry) SaveToRegistry(FRegistryPath);
  if (FStoreInIniFile) SaveToIniFile(FIniFileName);
}
