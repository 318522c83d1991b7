// DrawText: accelerator prefixes, tabs, line and word breaks, ellipses, alignment and DT_CALCRECT, on
// top of the DC's text output and measurement.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/Internal.h"
#include "platform/gdi/Text.h"

using namespace zv::detail;

namespace {

size_t NextChar(const std::string& S, size_t I) {
  ++I;
  while (I < S.size() && (static_cast<unsigned char>(S[I]) & 0xC0) == 0x80) ++I;
  return I;
}

size_t PrevChar(const std::string& S, size_t I) {
  if (I == 0) return 0;
  --I;
  while (I > 0 && (static_cast<unsigned char>(S[I]) & 0xC0) == 0x80) --I;
  return I;
}

// One line to draw: its text and where its underlined accelerator is (byte offset, or npos).
struct Line {
  std::string Text;
  size_t Prefix = std::string::npos;
};

class Layouter {
 public:
  Layouter(HDC DC, UINT Format) : FDC(DC), FFormat(Format) {
    GetTextMetrics(DC, &FMetric);
    const int TabChars = (Format & DT_TABSTOP) ? int((Format >> 8) & 0xFF) : 8;
    FTab = std::max(1, (TabChars ? TabChars : 8) * std::max(1, int(FMetric.tmAveCharWidth)));
  }

  int LineHeight() const { return FMetric.tmHeight + ((FFormat & DT_EXTERNALLEADING) ? FMetric.tmExternalLeading : 0); }
  const TEXTMETRIC& Metric() const { return FMetric; }

  bool ExpandTabs() const { return FFormat & DT_EXPANDTABS; }

  // Width of a run of text, tabs at the tab stops when they are expanded.
  int Width(const std::string& S) const { return Extent(S, S.size()); }

  // Width of the first Bytes of S.
  int Extent(const std::string& S, size_t Bytes) const {
    int X = 0;
    size_t Start = 0;
    while (true) {
      const size_t Tab = ExpandTabs() ? S.find('\t', Start) : std::string::npos;
      const size_t End = std::min(Tab, Bytes);
      if (End > Start) X += Measure(S.substr(Start, End - Start));
      if (Tab == std::string::npos || Tab >= Bytes) break;
      X = (X / FTab + 1) * FTab;
      Start = Tab + 1;
    }
    return X;
  }

  // Draws S with its left edge at X and top at Y (logical), tabs at the tab stops.
  void Draw(int X, int Y, const std::string& S) const {
    size_t Start = 0;
    int Pos = 0;
    while (Start <= S.size()) {
      const size_t Tab = ExpandTabs() ? S.find('\t', Start) : std::string::npos;
      const size_t End = Tab == std::string::npos ? S.size() : Tab;
      if (End > Start) {
        ExtTextOut(FDC, X + Pos, Y, 0, nullptr, S.data() + Start, UINT(End - Start), nullptr);
        if (Tab == std::string::npos) break;  // the last run: nothing follows it to place
        Pos += Measure(S.substr(Start, End - Start));
      }
      if (Tab == std::string::npos) break;
      Pos = (Pos / FTab + 1) * FTab;
      Start = Tab + 1;
    }
  }

 private:
  int Measure(const std::string& S) const {
    TSize Sz{};
    GetTextExtentPoint32(FDC, S.data(), int(S.size()), &Sz);
    return Sz.cx;
  }

  HDC FDC;
  UINT FFormat;
  TEXTMETRIC FMetric{};
  int FTab = 64;
};

// "&x" marks x as the accelerator, "&&" is a literal "&".
Line StripPrefixes(const std::string& S, UINT Format) {
  Line L;
  if (Format & DT_NOPREFIX) {
    L.Text = S;
    return L;
  }
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] != '&') {
      L.Text += S[I];
      continue;
    }
    if (I + 1 < S.size() && S[I + 1] == '&') {
      L.Text += '&';
      ++I;
    } else if (I + 1 < S.size() && L.Prefix == std::string::npos && !(Format & DT_HIDEPREFIX)) {
      L.Prefix = L.Text.size();
    }
  }
  return L;
}

// Breaks a paragraph into lines no wider than Width at spaces; a word wider than the line is broken
// between characters only in edit-control mode.
std::vector<Line> WrapParagraph(HDC DC, const Layouter& Lay, const Line& P, int Width, bool BreakWords) {
  std::vector<Line> Out;
  const std::string& S = P.Text;
  // Widths of pieces come from the paragraph's character extents, measured once (tabs need the slow way).
  std::vector<size_t> Starts;
  for (size_t I = 0; I < S.size(); I = NextChar(S, I)) Starts.push_back(I);
  Starts.push_back(S.size());
  const bool Tabs = Lay.ExpandTabs() && S.find('\t') != std::string::npos;
  std::vector<int> Ext(Starts.size() - 1);
  if (!Tabs && !S.empty()) GetTextExtentExPoint(DC, S.data(), int(S.size()), 0, nullptr, Ext.data(), nullptr);
  auto CharIndex = [&](size_t Byte) { return size_t(std::lower_bound(Starts.begin(), Starts.end(), Byte) - Starts.begin()); };
  auto PieceWidth = [&](size_t From, size_t To) {
    while (To > From && S[To - 1] == ' ') --To;  // trailing spaces do not count
    if (Tabs) return Lay.Width(S.substr(From, To - From));
    const size_t A = CharIndex(From), B = CharIndex(To);
    return B == 0 ? 0 : Ext[B - 1] - (A ? Ext[A - 1] : 0);
  };
  auto Emit = [&](size_t From, size_t To) {
    Line L;
    size_t End = To;
    while (End > From && S[End - 1] == ' ') --End;
    L.Text = S.substr(From, End - From);
    if (P.Prefix != std::string::npos && P.Prefix >= From && P.Prefix < End) L.Prefix = P.Prefix - From;
    Out.push_back(std::move(L));
  };
  size_t Start = 0;
  if (S.empty()) Emit(0, 0);
  while (Start < S.size()) {
    // Longest run that fits, and the last word boundary inside it.
    size_t Fit = Start, LastBreak = std::string::npos;
    for (size_t I = Start; I < S.size(); I = NextChar(S, I)) {
      const size_t Next = NextChar(S, I);
      if (PieceWidth(Start, Next) > Width && I > Start) break;
      if (S[I] == ' ' || S[I] == '\t') LastBreak = Next;
      Fit = Next;
    }
    if (Fit >= S.size()) {
      Emit(Start, S.size());
      break;
    }
    size_t Cut;
    if (S[Fit] == ' ')
      Cut = Fit;  // the break falls on a space
    else if (LastBreak != std::string::npos && LastBreak > Start)
      Cut = LastBreak;
    else if (BreakWords)
      Cut = Fit;
    else {
      Cut = S.find(' ', Fit);  // the whole word, overflowing
      if (Cut == std::string::npos) Cut = S.size();
    }
    Emit(Start, Cut);
    Start = Cut;
    while (Start < S.size() && S[Start] == ' ') ++Start;  // spaces at a break vanish
  }
  return Out;
}

const std::string Ellipsis = "...";

// Cuts the end of L so that it and "..." fit in Width.
void EndEllipsis(const Layouter& Lay, Line& L, int Width) {
  if (Lay.Width(L.Text) <= Width) return;
  std::string S = L.Text;
  while (!S.empty() && Lay.Width(S + Ellipsis) > Width) S.erase(PrevChar(S, S.size()));
  if (L.Prefix != std::string::npos && L.Prefix >= S.size()) L.Prefix = std::string::npos;
  L.Text = S + Ellipsis;
}

// Keeps the last path component and as much of the start as fits: "C:\dir\...\file.txt".
void PathEllipsis(const Layouter& Lay, Line& L, int Width) {
  if (Lay.Width(L.Text) <= Width) return;
  const size_t Sep = L.Text.find_last_of("\\/");
  if (Sep == std::string::npos) {
    EndEllipsis(Lay, L, Width);
    return;
  }
  const std::string Tail = L.Text.substr(Sep);
  std::string Head = L.Text.substr(0, Sep);
  while (!Head.empty() && Lay.Width(Head + Ellipsis + Tail) > Width) Head.erase(PrevChar(Head, Head.size()));
  L.Prefix = (L.Prefix != std::string::npos && L.Prefix < Head.size()) ? L.Prefix : std::string::npos;
  L.Text = Head + Ellipsis + Tail;
}

std::vector<Line> LayoutLines(HDC DC, const Layouter& Lay, const std::string& Text, UINT Format, int Width) {
  std::vector<Line> Lines;
  if (Text.empty()) return Lines;
  std::vector<std::string> Paragraphs;
  if (Format & DT_SINGLELINE) {
    std::string S;
    for (char C : Text)
      if (C != '\r' && C != '\n') S += C;
    Paragraphs.push_back(S);
  } else {
    size_t Start = 0;
    for (size_t I = 0; I <= Text.size(); ++I) {
      if (I == Text.size() || Text[I] == '\n' || Text[I] == '\r') {
        Paragraphs.push_back(Text.substr(Start, I - Start));
        if (I < Text.size() && Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
        Start = I + 1;
      }
    }
  }
  for (const auto& P : Paragraphs) {
    const Line Stripped = StripPrefixes(P, Format);
    if ((Format & DT_WORDBREAK) && !(Format & DT_SINGLELINE)) {
      for (auto& L : WrapParagraph(DC, Lay, Stripped, Width, Format & DT_EDITCONTROL)) Lines.push_back(std::move(L));
    } else {
      Lines.push_back(Stripped);
    }
  }
  for (auto& L : Lines) {
    if (Format & DT_PATH_ELLIPSIS)
      PathEllipsis(Lay, L, Width);
    else if (Format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
      EndEllipsis(Lay, L, Width);
  }
  return Lines;
}

void UnderlinePrefix(HDC DC, const Layouter& Lay, int X, int Y, const Line& L) {
  if (L.Prefix == std::string::npos || L.Prefix >= L.Text.size()) return;
  const int X0 = Lay.Extent(L.Text, L.Prefix), X1 = Lay.Extent(L.Text, NextChar(L.Text, L.Prefix));
  if (X1 <= X0) return;
  DCObject* D = FindDC(DC);
  BrushSampler Ink;
  Ink.Type = BrushSampler::Kind::Solid;
  Ink.Solid = D->IsMono() ? MonoPixel(ColorToPixel(D->State.TextColor)) : ColorToPixel(D->State.TextColor);
  const int Row = Y + Lay.Metric().tmAscent + 1;
  FillRegionWith(D, TRegionData(D->ToSurface(TRect{X + X0, Row, X + X1, Row + 1})), Ink, R2_COPYPEN);
}

int DrawTextImpl(HDC DC, std::string& Text, TRect* Rect, UINT Format) {
  DCObject* D = FindDC(DC);
  if (!D || !Rect) return 0;
  const Layouter Lay(DC, Format);
  const int Width = Rect->Right - Rect->Left;
  std::vector<Line> Lines = LayoutLines(DC, Lay, Text, Format, Width);
  const int LineH = Lay.LineHeight();
  const int Height = int(Lines.size()) * LineH;

  if (Format & DT_MODIFYSTRING && (Format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))) {
    std::string Joined;
    for (size_t I = 0; I < Lines.size(); ++I) Joined += (I ? "\r\n" : "") + Lines[I].Text;
    Text = Joined;
  }
  if (Format & DT_CALCRECT) {
    int MaxWidth = 0;
    for (const auto& L : Lines) MaxWidth = std::max(MaxWidth, Lay.Width(L.Text));
    Rect->Right = Rect->Left + MaxWidth;
    Rect->Bottom = Rect->Top + Height;
    return Height;
  }

  int Y = Rect->Top;
  if (Format & DT_SINGLELINE) {
    if (Format & DT_VCENTER)
      Y = Rect->Top + (Rect->Bottom - Rect->Top - LineH) / 2;
    else if (Format & DT_BOTTOM)
      Y = Rect->Bottom - LineH;
  }
  const int Saved = SaveDC(DC);
  if (!(Format & DT_NOCLIP)) IntersectClipRect(DC, Rect->Left, Rect->Top, Rect->Right, Rect->Bottom);
  SetTextAlign(DC, TA_LEFT | TA_TOP);
  for (size_t I = 0; I < Lines.size(); ++I) {
    const int LineY = Y + int(I) * LineH;
    if ((Format & DT_EDITCONTROL) && I > 0 && LineY + LineH > Rect->Bottom) break;  // no partial last line
    // Only a centred or right-aligned line needs its width.
    int X = Rect->Left;
    if (Format & DT_CENTER)
      X = Rect->Left + (Width - Lay.Width(Lines[I].Text)) / 2;
    else if (Format & DT_RIGHT)
      X = Rect->Right - Lay.Width(Lines[I].Text);
    Lay.Draw(X, LineY, Lines[I].Text);
    UnderlinePrefix(DC, Lay, X, LineY, Lines[I]);
  }
  RestoreDC(DC, Saved);
  if ((Format & DT_SINGLELINE) && (Format & (DT_VCENTER | DT_BOTTOM))) return Y - Rect->Top + Height;
  return Height;
}

}  // namespace

int DrawText(HDC DC, std::string& Text, TRect* Rect, UINT Format) { return DrawTextImpl(DC, Text, Rect, Format); }

int DrawText(HDC DC, const char* Text, int Count, TRect* Rect, UINT Format) {
  if (!Text) return 0;
  std::string S(Text, Count < 0 ? std::strlen(Text) : size_t(Count));
  return DrawTextImpl(DC, S, Rect, Format & ~UINT(DT_MODIFYSTRING));
}

int DrawText(HDC DC, char* Text, int Count, TRect* Rect, UINT Format) {
  if (!Text) return 0;
  const size_t Length = Count < 0 ? std::strlen(Text) : size_t(Count);
  std::string S(Text, Length);
  const int R = DrawTextImpl(DC, S, Rect, Format);
  if (Format & DT_MODIFYSTRING) {
    // The caller's buffer holds Count + 4 bytes, as the call's contract says.
    const size_t N = std::min(S.size(), Length + 3);
    std::memcpy(Text, S.data(), N);
    Text[N] = 0;
  }
  return R;
}
