// Which printable ASCII a font's shaping leaves alone. What can move or replace a glyph of such a text:
// the font pango falls back to, substitution rules (GSUB), positioning rules (GPOS), the old kerning
// table ('kern') and the AAT tables. A character is plain when its glyph comes from the font every
// language pango may ask for picks, is a base glyph, and appears in no GSUB rule and in no GPOS rule
// but pair kerning; pair kerning makes the pairs it names (any value, either side) kerned. Every table
// is read with each offset checked against its size; what cannot be read makes nothing plain.

#include "platform/gdi/PlainRuns.h"

#include <hb-aat.h>
#include <hb-ot.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <bit>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zv::detail {

namespace {

// A font table's bytes, read big-endian with every read checked.
class TTableBytes {
 public:
  TTableBytes(hb_face_t* Face, hb_tag_t Tag) : FBlob(hb_face_reference_table(Face, Tag)) {
    unsigned Length = 0;
    FData = reinterpret_cast<const std::uint8_t*>(hb_blob_get_data(FBlob, &Length));
    FSize = FData ? Length : 0;
  }
  ~TTableBytes() { hb_blob_destroy(FBlob); }
  TTableBytes(const TTableBytes&) = delete;
  TTableBytes& operator=(const TTableBytes&) = delete;

  std::size_t Size() const noexcept { return FSize; }
  bool Has(std::size_t At, std::size_t Bytes) const noexcept { return At <= FSize && Bytes <= FSize - At; }
  bool U16(std::size_t At, unsigned& V) const noexcept {
    if (!Has(At, 2)) return false;
    V = unsigned(FData[At]) << 8 | FData[At + 1];
    return true;
  }
  bool U32(std::size_t At, std::uint32_t& V) const noexcept {
    unsigned Hi = 0, Lo = 0;
    if (!U16(At, Hi) || !U16(At + 2, Lo)) return false;
    V = std::uint32_t(Hi) << 16 | Lo;
    return true;
  }
  // Whether any of Bytes bytes at At is not zero (false when they cannot be read: the caller checked).
  bool AnyNonZero(std::size_t At, std::size_t Bytes) const noexcept {
    for (std::size_t I = 0; I < Bytes; ++I)
      if (FData[At + I]) return true;
    return false;
  }

 private:
  hb_blob_t* FBlob;
  const std::uint8_t* FData = nullptr;
  std::size_t FSize = 0;
};

constexpr std::size_t NoCoverage = SIZE_MAX;

// The coverage index of Glyph in the coverage table at At; NoCoverage when absent. False when unreadable.
bool CoverageIndex(const TTableBytes& T, std::size_t At, unsigned Glyph, std::size_t& Index) {
  unsigned Format = 0, Count = 0;
  if (!T.U16(At, Format) || !T.U16(At + 2, Count)) return false;
  Index = NoCoverage;
  if (Format == 1) {
    if (!T.Has(At + 4, 2 * std::size_t(Count))) return false;
    for (unsigned I = 0; I < Count; ++I) {
      unsigned G = 0;
      T.U16(At + 4 + 2 * I, G);
      if (G == Glyph) Index = I;
    }
    return true;
  }
  if (Format == 2) {
    if (!T.Has(At + 4, 6 * std::size_t(Count))) return false;
    for (unsigned I = 0; I < Count; ++I) {
      unsigned Start = 0, End = 0, StartIndex = 0;
      const std::size_t R = At + 4 + 6 * std::size_t(I);
      T.U16(R, Start);
      T.U16(R + 2, End);
      T.U16(R + 4, StartIndex);
      if (Glyph >= Start && Glyph <= End) Index = StartIndex + (Glyph - Start);
    }
    return true;
  }
  return false;
}

// The class of Glyph in the class definition at At (0 for a glyph it does not list). False when unreadable.
bool GlyphClass(const TTableBytes& T, std::size_t At, unsigned Glyph, unsigned& Class) {
  unsigned Format = 0;
  if (!T.U16(At, Format)) return false;
  Class = 0;
  if (Format == 1) {
    unsigned Start = 0, Count = 0;
    if (!T.U16(At + 2, Start) || !T.U16(At + 4, Count) || !T.Has(At + 6, 2 * std::size_t(Count))) return false;
    if (Glyph >= Start && Glyph - Start < Count) T.U16(At + 6 + 2 * std::size_t(Glyph - Start), Class);
    return true;
  }
  if (Format == 2) {
    unsigned Count = 0;
    if (!T.U16(At + 2, Count) || !T.Has(At + 4, 6 * std::size_t(Count))) return false;
    for (unsigned I = 0; I < Count; ++I) {
      unsigned Start = 0, End = 0, C = 0;
      const std::size_t R = At + 4 + 6 * std::size_t(I);
      T.U16(R, Start);
      T.U16(R + 2, End);
      T.U16(R + 4, C);
      if (Glyph >= Start && Glyph <= End) Class = C;
    }
    return true;
  }
  return false;
}

unsigned ValueRecordSize(unsigned Format) { return 2 * unsigned(std::popcount(Format & 0xFFu)); }

// The candidates: glyph of each character (or none), and the kerned pairs found so far.
struct TCandidates {
  std::vector<int> Glyph;  // -1: not a candidate
  std::vector<bool> Kerned;
  std::unordered_multimap<unsigned, std::size_t> ByGlyph;  // made once the glyphs are known
  std::size_t Count() const { return Glyph.size(); }
  void IndexGlyphs() {
    for (std::size_t I = 0; I < Count(); ++I)
      if (Glyph[I] >= 0) ByGlyph.emplace(unsigned(Glyph[I]), I);
  }
  // Marks as kerned every candidate pair whose first glyph is A's and second is glyph Second.
  void Kern(std::size_t A, unsigned Second) {
    auto [From, To] = ByGlyph.equal_range(Second);
    for (auto It = From; It != To; ++It) Kerned[A * Count() + It->second] = true;
  }
  void Kern(unsigned First, unsigned Second) {
    auto [From, To] = ByGlyph.equal_range(First);
    for (auto It = From; It != To; ++It) Kern(It->second, Second);
  }
};

// A pair adjustment subtable at At: marks the candidate pairs it gives any value. False when unreadable.
bool ReadPairSubtable(const TTableBytes& T, std::size_t At, TCandidates& C) {
  unsigned Format = 0, CoverageOffset = 0, Format1 = 0, Format2 = 0;
  if (!T.U16(At, Format) || !T.U16(At + 2, CoverageOffset) || !T.U16(At + 4, Format1) || !T.U16(At + 6, Format2))
    return false;
  const std::size_t Record = ValueRecordSize(Format1) + ValueRecordSize(Format2);
  std::vector<unsigned> Classes2;  // format 2: each candidate's second class, read once
  for (std::size_t A = 0; A < C.Count(); ++A) {
    if (C.Glyph[A] < 0) continue;
    std::size_t Index = NoCoverage;
    if (!CoverageIndex(T, At + CoverageOffset, unsigned(C.Glyph[A]), Index)) return false;
    if (Index == NoCoverage) continue;
    if (Format == 1) {
      unsigned SetCount = 0, SetOffset = 0, PairCount = 0;
      if (!T.U16(At + 8, SetCount) || Index >= SetCount || !T.U16(At + 10 + 2 * Index, SetOffset)) return false;
      const std::size_t Set = At + SetOffset;
      const std::size_t Pair = 2 + Record;
      if (!T.U16(Set, PairCount) || !T.Has(Set + 2, Pair * PairCount)) return false;
      for (unsigned I = 0; I < PairCount; ++I) {
        unsigned Second = 0;
        const std::size_t R = Set + 2 + Pair * I;
        T.U16(R, Second);
        if (T.AnyNonZero(R + 2, Record)) C.Kern(A, Second);
      }
    } else if (Format == 2) {
      unsigned ClassDef1 = 0, ClassDef2 = 0, Count1 = 0, Count2 = 0, Class1 = 0;
      if (!T.U16(At + 8, ClassDef1) || !T.U16(At + 10, ClassDef2) || !T.U16(At + 12, Count1) ||
          !T.U16(At + 14, Count2) || !T.Has(At + 16, Record * Count1 * Count2))
        return false;
      if (!GlyphClass(T, At + ClassDef1, unsigned(C.Glyph[A]), Class1)) return false;
      if (Class1 >= Count1) continue;  // as the shaper does: no record, no adjustment
      if (Classes2.empty()) {
        Classes2.assign(C.Count(), 0);
        for (std::size_t B = 0; B < C.Count(); ++B)
          if (C.Glyph[B] >= 0 && !GlyphClass(T, At + ClassDef2, unsigned(C.Glyph[B]), Classes2[B])) return false;
      }
      for (std::size_t B = 0; B < C.Count(); ++B) {
        if (C.Glyph[B] < 0 || Classes2[B] >= Count2) continue;
        if (T.AnyNonZero(At + 16 + Record * (std::size_t(Class1) * Count2 + Classes2[B]), Record))
          C.Kerned[A * C.Count() + B] = true;
      }
    } else {
      return false;
    }
  }
  return true;
}

// The glyphs any part of a layout rule reads or writes.
void AddLookupGlyphs(hb_face_t* Face, hb_tag_t Table, unsigned Lookup, hb_set_t* Into) {
  hb_ot_layout_lookup_collect_glyphs(Face, Table, Lookup, Into, Into, Into, Into);
}

// GPOS: pair rules mark kerned pairs; every other rule's glyphs go to Touched. False when unreadable.
bool ReadPositioning(hb_face_t* Face, TCandidates& C, hb_set_t* Touched) {
  const TTableBytes T(Face, HB_OT_TAG_GPOS);
  if (T.Size() == 0) return true;
  unsigned ListOffset = 0, Lookups = 0;
  if (!T.U16(8, ListOffset) || !T.U16(ListOffset, Lookups)) return false;
  for (unsigned L = 0; L < Lookups; ++L) {
    unsigned Offset = 0, Type = 0, Flag = 0, Subtables = 0;
    if (!T.U16(ListOffset + 2 + 2 * std::size_t(L), Offset)) return false;
    const std::size_t Lookup = std::size_t(ListOffset) + Offset;
    if (!T.U16(Lookup, Type) || !T.U16(Lookup + 2, Flag) || !T.U16(Lookup + 4, Subtables)) return false;
    // A pair rule that skips base glyphs pairs glyphs that are not neighbours: not a pair rule here.
    bool Pair = (Type == 2 || Type == 9) && !(Flag & 0x0002);
    std::vector<std::size_t> Tables;
    for (unsigned S = 0; S < Subtables && Pair; ++S) {
      unsigned SubOffset = 0;
      if (!T.U16(Lookup + 6 + 2 * std::size_t(S), SubOffset)) return false;
      std::size_t Sub = Lookup + SubOffset;
      if (Type == 9) {
        unsigned ExtFormat = 0, ExtType = 0;
        std::uint32_t ExtOffset = 0;
        if (!T.U16(Sub, ExtFormat) || !T.U16(Sub + 2, ExtType) || !T.U32(Sub + 4, ExtOffset)) return false;
        Pair = ExtFormat == 1 && ExtType == 2;
        Sub += ExtOffset;
      }
      Tables.push_back(Sub);
    }
    if (!Pair) {
      AddLookupGlyphs(Face, HB_OT_TAG_GPOS, L, Touched);
      continue;
    }
    for (std::size_t Sub : Tables)
      if (!ReadPairSubtable(T, Sub, C)) return false;
  }
  return true;
}

// The old kerning table, version 0 with pair lists: marks the candidate pairs it lists with a value.
// False for anything else or unreadable.
bool ReadKerningTable(hb_face_t* Face, TCandidates& C) {
  const TTableBytes T(Face, HB_TAG('k', 'e', 'r', 'n'));
  if (T.Size() == 0) return true;
  unsigned Version = 0, Tables = 0;
  if (!T.U16(0, Version) || Version != 0 || !T.U16(2, Tables)) return false;
  std::size_t At = 4;
  for (unsigned K = 0; K < Tables; ++K) {
    unsigned Length = 0, Coverage = 0, Pairs = 0;
    if (!T.U16(At + 2, Length) || !T.U16(At + 4, Coverage) || (Coverage >> 8) != 0 || !T.U16(At + 6, Pairs)) return false;
    const std::size_t List = At + 14;
    if (!T.Has(List, 6 * std::size_t(Pairs))) return false;
    for (unsigned I = 0; I < Pairs; ++I) {
      unsigned Left = 0, Right = 0, Value = 0;
      const std::size_t R = List + 6 * std::size_t(I);
      T.U16(R, Left);
      T.U16(R + 2, Right);
      T.U16(R + 4, Value);
      if (Value) C.Kern(Left, Right);
    }
    // The length field of a long pair list overflows: only the last subtable may disagree with it.
    const std::size_t End = List + 6 * std::size_t(Pairs);
    if (K + 1 < Tables && At + Length != End) return false;
    At = End;
  }
  return true;
}

// The font pango draws C with for Desc, as itemizing would pick it under each language it may ask for;
// null when they differ. A new reference.
PangoFont* FontFor(const std::vector<PangoFontset*>& Sets, char C) {
  PangoFont* Font = nullptr;
  for (PangoFontset* Set : Sets) {
    PangoFont* F = pango_fontset_get_font(Set, gunichar(C));
    if (!Font) {
      Font = F;
    } else {
      const bool Same = F == Font;
      if (F) g_object_unref(F);
      if (!Same) {
        g_object_unref(Font);
        return nullptr;
      }
    }
  }
  return Font;
}

}  // namespace

TPlainRuns::TPlainRuns(PangoContext* Context, const PangoFontDescription* Desc, std::function<int(char)> Advance)
    : FMeasure(std::move(Advance)) {
  // Itemizing asks the font map under the context's language, or else under the sample language of the
  // text's script: Latin's, or for a text of digits and punctuation alone the stand-in "xx".
  std::vector<PangoFontset*> Sets;
  for (PangoLanguage* Language : {pango_context_get_language(Context),
                                  pango_script_get_sample_language(PANGO_SCRIPT_LATIN), pango_language_from_string("xx")}) {
    if (PangoFontset* Set = Language ? pango_context_load_fontset(Context, Desc, Language) : nullptr) Sets.push_back(Set);
  }
  // A run of blanks alone takes the font the description loads.
  PangoFont* Base = pango_context_load_font(Context, Desc);
  TCandidates C;
  C.Glyph.assign(Count, -1);
  C.Kerned.assign(std::size_t(Count) * Count, false);
  PangoFont* Main = Sets.empty() ? nullptr : FontFor(Sets, 'x');
  hb_font_t* Hb = Main ? pango_font_get_hb_font(Main) : nullptr;
  hb_face_t* Face = Hb ? hb_font_get_face(Hb) : nullptr;
  bool Readable = Face && !hb_aat_layout_has_substitution(Face) && !hb_aat_layout_has_positioning(Face) &&
                  !hb_aat_layout_has_tracking(Face);
  if (Readable) {
    for (int I = 0; I < Count; ++I) {
      PangoFont* F = FontFor(Sets, char(First + I));
      hb_codepoint_t G = 0;
      const bool Blank = First + I == ' ';
      if (F == Main && (!Blank || Base == Main) && hb_font_get_nominal_glyph(Hb, hb_codepoint_t(First + I), &G)) {
        const hb_ot_layout_glyph_class_t Class = hb_ot_layout_get_glyph_class(Face, G);
        if (Class == HB_OT_LAYOUT_GLYPH_CLASS_UNCLASSIFIED || Class == HB_OT_LAYOUT_GLYPH_CLASS_BASE_GLYPH)
          C.Glyph[std::size_t(I)] = int(G);
      }
      if (F) g_object_unref(F);
    }
    C.IndexGlyphs();
    hb_set_t* Touched = hb_set_create();
    const unsigned Substitutions = hb_ot_layout_table_get_lookup_count(Face, HB_OT_TAG_GSUB);
    for (unsigned L = 0; L < Substitutions; ++L) AddLookupGlyphs(Face, HB_OT_TAG_GSUB, L, Touched);
    Readable = ReadPositioning(Face, C, Touched) && ReadKerningTable(Face, C);
    for (int& G : C.Glyph)
      if (G >= 0 && hb_set_has(Touched, hb_codepoint_t(G))) G = -1;
    hb_set_destroy(Touched);
  }
  if (Main) g_object_unref(Main);
  if (Base) g_object_unref(Base);
  for (PangoFontset* Set : Sets) g_object_unref(Set);
  if (!Readable) return;
  for (std::size_t I = 0; I < C.Count(); ++I) FPlain[I] = C.Glyph[I] >= 0;
  for (std::size_t I = 0; I < C.Kerned.size(); ++I) FKerned[I] = C.Kerned[I];
}

bool TPlainRuns::IsPlain(std::string_view S) const noexcept {
  for (std::size_t I = 0; I < S.size(); ++I) {
    if (!IsPlainChar(S[I])) return false;
    if (I > 0 && FKerned[std::size_t(Index(S[I - 1])) * Count + std::size_t(Index(S[I]))]) return false;
  }
  return true;
}

int TPlainRuns::AdvanceOf(char C) {
  const std::size_t I = std::size_t(Index(C));
  if (!FKnown[I]) {
    FAdvance[I] = FMeasure(C);
    FKnown[I] = true;
  }
  return FAdvance[I];
}

void TPlainRuns::RightEdges(std::string_view S, int* Right) {
  int X = 0;
  for (std::size_t I = 0; I < S.size(); ++I) Right[I] = X += AdvanceOf(S[I]);
}

int TPlainRuns::Width(std::string_view S) {
  int X = 0;
  for (char C : S) X += AdvanceOf(C);
  return X;
}

}  // namespace zv::detail
