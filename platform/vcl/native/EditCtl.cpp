// The "EDIT" window class: layout of the text into lines, painting, the caret, keys, mouse, the clipboard,
// the context menu and the EM_ messages.

#include "platform/vcl/native/EditCtl.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/base/SysUtilsUtf8.h"
#include "platform/vcl/native/EditCtlText.h"
#include "platform/vcl/native/MenuCtl.h"
#include "platform/win/Windows.h"

namespace {

using zv::detail::TEditText;
using TKind = TEditText::TKind;

constexpr std::size_t DefaultLimit = 32767;
constexpr std::size_t MaxCapacity = 0x7FFFFFFE;
std::size_t Capacity = MaxCapacity;

// One line on the screen: [Start, End) is its text, Next where the following line starts (after a hard
// break, or End itself for a line wrapped at a word).
struct TLine {
  std::size_t Start = 0;
  std::size_t End = 0;
  std::size_t Next = 0;
};

// Where each character of a line starts: Offs[k] in the text, Xs[k] in pixels from the line's start;
// the last entries are the line's end. Display is what is drawn (password characters, no tabs); Pieces
// holds the index of each piece's first character, and the count last.
struct TGeometry {
  std::vector<std::size_t> Pieces;
  std::vector<std::size_t> Offs;
  std::vector<int> Xs;
  std::vector<std::size_t> DisplayOffs;
  std::string Display;
  int Width() const { return Xs.back(); }
  std::size_t Count() const { return Offs.size() - 1; }
};

// A piece's measure: Xs()[k] where its character k starts, from its start, the last its width. One block
// holds the extents and, after them, the piece's text, which the cache's key views.
struct TMeasuredPiece {
  std::unique_ptr<int[]> Block;
  std::uint32_t Count = 0;
  std::uint32_t Bytes = 0;
  const int* Xs() const { return Block.get(); }
  int Width() const { return Block[Count]; }
  std::string_view Text() const { return {reinterpret_cast<const char*>(Block.get() + Count + 1), Bytes}; }
};

// What a scroll bar was last given.
struct TScrollState {
  int Max = 0;
  int Page = 0;
  int Pos = 0;
  bool Valid = true;
};

struct TEditData {
  HWND Wnd = nullptr;
  TEditText T;
  bool Multiline = false;
  // What the user may bring the text to, in characters; 0 means the capacity.
  std::size_t Limit = DefaultLimit;
  bool Modified = false;
  HFONT Font = nullptr;
  HDC Measure = nullptr;
  HGDIOBJ MeasureOldFont = nullptr;
  int LineHeight = 13;
  int AveWidth = 6;
  int LeftMargin = 1;
  int RightMargin = 1;
  bool ExplicitRect = false;
  TRect Format{};
  std::vector<TLine> Lines;
  // Beside each line: the character index of its start (messages count characters, the text is UTF-8)
  // and its width, so that an edit lays out and measures again only the paragraphs it touched.
  std::vector<std::size_t> LineChars;
  std::vector<int> LineWidths;
  std::size_t Chars = 0;
  int MaxWidth = 0;
  int TopLine = 0;
  int XOffset = 0;
  int DesiredX = -1;
  bool CaretAtEnd = false;
  bool Focused = false;
  bool Tracking = false;
  char32_t PasswordChar = '*';
  TScrollState VertScroll{0, 0, 0, false};
  TScrollState HorzScroll{0, 0, 0, false};
  // Measured pieces of lines, by their text: an edit measures only the pieces it changed. Pieces of
  // texts long gone stay until the bytes held pass a budget that follows the text's size.
  mutable std::unordered_map<std::string_view, TMeasuredPiece> Measured;
  mutable std::size_t MeasuredBytes = 0;
};

TEditData* Get(HWND Wnd) { return reinterpret_cast<TEditData*>(GetWindowLongPtr(Wnd, 0)); }
DWORD Style(const TEditData& E) { return DWORD(GetWindowLongPtr(E.Wnd, GWL_STYLE)); }
bool ReadOnly(const TEditData& E) { return Style(E) & ES_READONLY; }
bool Password(const TEditData& E) { return (Style(E) & ES_PASSWORD) && E.PasswordChar; }
bool Wraps(const TEditData& E) { return E.Multiline && !(Style(E) & (ES_AUTOHSCROLL | WS_HSCROLL)); }
int VisibleLines(const TEditData& E) { return E.Multiline ? std::max(1, E.Format.Height() / E.LineHeight) : 1; }

std::size_t EffectiveLimit(const TEditData& E) { return E.Limit == 0 || E.Limit > Capacity ? Capacity : E.Limit; }

void Notify(HWND Wnd, WORD Code) {
  HWND Parent = GetParent(Wnd);
  if (Parent) SendMessage(Parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(Wnd)), Code), reinterpret_cast<LPARAM>(Wnd));
}

// ---- characters ----

// Every byte but a continuation byte starts a character; CR LF counts as two.
bool IsLead(char C) noexcept { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; }

std::size_t CountChars(std::string_view S) noexcept {
  std::size_t N = 0;
  for (char C : S) N += IsLead(C);
  return N;
}

std::size_t CountChars(const std::string& S, std::size_t From, std::size_t To) noexcept {
  return CountChars(std::string_view(S).substr(From, To - From));
}

// ---- text filters ----

std::string Filtered(const TEditData& E, std::string S, bool UserInput) {
  const DWORD St = Style(E);
  if (St & ES_UPPERCASE)
    S = AnsiUpperCase(S);
  else if (St & ES_LOWERCASE)
    S = AnsiLowerCase(S);
  if (UserInput && !E.Multiline) S = S.substr(0, S.find_first_of("\r\n"));
  return S;
}

// The longest prefix of S of at most Room characters; a CR LF pair is not split.
std::string FitPrefix(const std::string& S, std::size_t Room) {
  std::size_t N = 0;
  for (std::size_t Count = 0; N < S.size(); ++N) {
    if (IsLead(S[N]) && Count++ == Room) break;
  }
  if (N > 0 && N < S.size() && S[N - 1] == '\r' && S[N] == '\n') --N;
  return S.substr(0, N);
}

// Cuts a user's insertion to what the limit leaves beside the text kept; true when it had to be cut.
bool FitToLimit(const TEditData& E, std::string& Value);

// ---- measuring and layout ----

void ForgetMeasured(const TEditData& E) {
  E.Measured.clear();
  E.MeasuredBytes = 0;
}

// Drops the measured pieces once they hold far more than the text needs: typing that keeps making new
// texts must not grow the cache without end. Called only where no piece is referenced.
void TrimMeasured(const TEditData& E) {
  constexpr std::size_t Floor = 16 * 1024, PerTextByte = 48;
  if (E.MeasuredBytes > Floor + PerTextByte * E.T.Text().size()) ForgetMeasured(E);
}

void ApplyFont(TEditData& E, HFONT Font) {
  ForgetMeasured(E);
  E.Font = Font ? Font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  if (!E.Measure) E.Measure = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(E.Measure, E.Font);
  if (!E.MeasureOldFont) E.MeasureOldFont = Old;
  TEXTMETRIC TM;
  GetTextMetrics(E.Measure, &TM);
  E.LineHeight = std::max<int>(1, TM.tmHeight);
  E.AveWidth = std::max<int>(1, TM.tmAveCharWidth);
}

// ---- pieces ----
// A line is measured and drawn in pieces: a tab alone, or a run of characters that ends after a blank
// once it holds PieceMin characters, and at PieceMax characters anyway. Each piece is measured once per
// distinct text and drawn from its own start, so a keystroke in a long line measures and repaints only
// the pieces it touched. Pieces split only between two ASCII characters; a short line, and a line holding
// characters from U+0580 on (right-to-left and complex scripts), stays whole, shaped in one go.
constexpr std::size_t PieceMin = 8, PieceMax = 16, ShortLine = 32;

bool IsAscii(char C) noexcept { return static_cast<unsigned char>(C) < 0x80; }

bool IsTabAt(const TEditData& E, std::size_t P) { return E.T.Text()[P] == '\t' && !Password(E); }

// Calls Piece(From, To) for each piece of [Start, End), a stretch of one line, while it answers true.
template <class TFunction>
void ForEachPiece(const TEditData& E, std::size_t Start, std::size_t End, TFunction&& Piece) {
  const std::string& S = E.T.Text();
  bool Whole = CountChars(S, Start, End) <= ShortLine;
  for (std::size_t P = Start; P < End && !Whole; ++P) Whole = static_cast<unsigned char>(S[P]) >= 0xD6;
  std::size_t P = Start;
  while (P < End) {
    if (IsTabAt(E, P)) {
      if (!Piece(P, P + 1)) return;
      ++P;
      continue;
    }
    std::size_t Q = P, Count = 0;
    while (Q < End && !IsTabAt(E, Q)) {
      if (!Whole && Count > 0 && IsAscii(S[Q]) && IsAscii(S[Q - 1]) &&
          (Count >= PieceMax || (Count >= PieceMin && S[Q - 1] == ' ' && S[Q] != ' ')))
        break;
      ++Q;
      while (Q < End && !IsLead(S[Q])) ++Q;
      ++Count;
    }
    if (!Piece(P, Q)) return;
    P = Q;
  }
}

// What a piece draws: the text itself, or as many password characters.
std::string PieceDisplay(const TEditData& E, std::string_view Text) {
  if (!Password(E)) return std::string(Text);
  std::string One, D;
  zv::detail::AppendUtf8(One, E.PasswordChar);
  for (char C : Text)
    if (IsLead(C)) D += One;
  return D;
}

TMeasuredPiece MeasurePiece(const TEditData& E, std::string_view Text) {
  const std::string Display = PieceDisplay(E, Text);
  const std::size_t N = CountChars(Text);
  TMeasuredPiece M;
  M.Count = std::uint32_t(N);
  M.Bytes = std::uint32_t(Text.size());
  M.Block.reset(new int[N + 1 + (Text.size() + sizeof(int) - 1) / sizeof(int)]);
  int* Xs = M.Block.get();
  std::memcpy(Xs + N + 1, Text.data(), Text.size());
  Xs[0] = 0;
  std::vector<int> Dx(N + 8, 0);
  int Fit = 0;
  TSize Size;
  GetTextExtentExPoint(E.Measure, Display.data(), int(Display.size()), INT_MAX, &Fit, Dx.data(), &Size);
  if (std::size_t(Fit) == N) {
    for (std::size_t I = 1; I <= N; ++I) Xs[I] = Dx[I - 1];
    Xs[N] = Size.cx;
  } else {
    // The font counted characters differently: measure one by one.
    std::size_t From = 0;
    for (std::size_t I = 0; I < N; ++I) {
      std::size_t To = From + 1;
      while (To < Display.size() && !IsLead(Display[To])) ++To;
      TSize One;
      GetTextExtentPoint32(E.Measure, Display.data() + From, int(To - From), &One);
      Xs[I + 1] = Xs[I] + One.cx;
      From = To;
    }
  }
  return M;
}

// The measure of a piece without tabs, taken once per distinct text.
const TMeasuredPiece& PieceMeasure(const TEditData& E, std::string_view Text) {
  auto It = E.Measured.find(Text);
  if (It == E.Measured.end()) {
    if (E.Measured.size() >= 65536) ForgetMeasured(E);
    TMeasuredPiece M = MeasurePiece(E, Text);
    E.MeasuredBytes += 64 + M.Bytes + (M.Count + 1) * sizeof(int);
    const std::string_view Key = M.Text();
    It = E.Measured.emplace(Key, std::move(M)).first;
  }
  return It->second;
}

int TabStop(const TEditData& E, int X) {
  const int TabWidth = 8 * E.AveWidth;
  return (X / TabWidth + 1) * TabWidth;
}

// Calls Piece(From, To, X0, X1, Measure) for each piece of [Start, End) with its extent from Start and
// its measure (none for a tab), while it answers true.
template <class TFunction>
void ForEachPlacedPiece(const TEditData& E, std::size_t Start, std::size_t End, TFunction&& Piece) {
  int X = 0;
  ForEachPiece(E, Start, End, [&](std::size_t From, std::size_t To) {
    const int X0 = X;
    const TMeasuredPiece* M = nullptr;
    if (IsTabAt(E, From)) {
      X = TabStop(E, X);
    } else {
      M = &PieceMeasure(E, std::string_view(E.T.Text()).substr(From, To - From));
      X += M->Width();
    }
    return Piece(From, To, X0, X, M);
  });
}

int Width(const TEditData& E, std::size_t Start, std::size_t End) {
  int W = 0;
  ForEachPlacedPiece(E, Start, End, [&](std::size_t, std::size_t, int, int X1, const TMeasuredPiece*) {
    W = X1;
    return true;
  });
  return W;
}

// Where each character of [Start, End) starts, and what is drawn for it.
TGeometry Geometry(const TEditData& E, std::size_t Start, std::size_t End) {
  TGeometry G;
  const std::string& S = E.T.Text();
  const bool Pw = Password(E);
  std::string PwChar;
  if (Pw) zv::detail::AppendUtf8(PwChar, E.PasswordChar);
  int Right = 0;
  ForEachPlacedPiece(E, Start, End, [&](std::size_t From, std::size_t To, int X0, int X1, const TMeasuredPiece* M) {
    Right = X1;
    G.Pieces.push_back(G.Offs.size());
    if (!M) {
      G.Offs.push_back(From);
      G.DisplayOffs.push_back(G.Display.size());
      G.Xs.push_back(X0);
      return true;
    }
    const int* Xs = M->Xs();
    std::size_t K = 0;
    for (std::size_t P = From; P < To; ++K) {
      std::size_t Next = P + 1;
      while (Next < To && !IsLead(S[Next])) ++Next;
      G.Offs.push_back(P);
      G.DisplayOffs.push_back(G.Display.size());
      G.Xs.push_back(X0 + Xs[std::min<std::size_t>(K, M->Count)]);
      if (Pw)
        G.Display += PwChar;
      else
        G.Display.append(S, P, Next - P);
      P = Next;
    }
    return true;
  });
  G.Offs.push_back(End);
  G.DisplayOffs.push_back(G.Display.size());
  G.Xs.push_back(Right);
  G.Pieces.push_back(G.Count());
  return G;
}

bool BlankAt(const std::string& S, std::size_t P) { return P < S.size() && (S[P] == ' ' || S[P] == '\t'); }

// Lines laid out, with their widths.
struct TLaidOut {
  std::vector<TLine> Lines;
  std::vector<int> Widths;
  void Add(TLine L, int Width) {
    Lines.push_back(L);
    Widths.push_back(Width);
  }
};

void WrapParagraph(const TEditData& E, std::size_t Start, std::size_t End, std::size_t Next, TLaidOut& Out) {
  const std::string& S = E.T.Text();
  const int Width = std::max(1, E.Format.Width());
  const TGeometry G = Geometry(E, Start, End);
  const std::size_t N = G.Count();
  std::size_t A = 0;
  while (true) {
    if (G.Xs[N] - G.Xs[A] <= Width) break;
    std::size_t K = A + 1;
    while (K < N && G.Xs[K + 1] - G.Xs[A] <= Width) ++K;
    std::size_t Break = K;
    if (BlankAt(S, G.Offs[K])) {
      // Blanks may hang past the edge.
      while (Break < N && BlankAt(S, G.Offs[Break])) ++Break;
    } else {
      std::size_t J = K;
      while (J > A && !BlankAt(S, G.Offs[J - 1])) --J;
      if (J > A) Break = J;
    }
    if (Break >= N) break;
    Out.Add({G.Offs[A], G.Offs[Break], G.Offs[Break]}, G.Xs[Break] - G.Xs[A]);
    A = Break;
  }
  Out.Add({G.Offs[A], End, Next}, G.Xs[N] - G.Xs[A]);
}

void DefaultFormatRect(TEditData& E) {
  TRect Client;
  GetClientRect(E.Wnd, &Client);
  E.Format = Client;
  E.Format.Left += E.LeftMargin;
  E.Format.Right = std::max(E.Format.Left, E.Format.Right - E.RightMargin);
  if (!E.Multiline && Client.Height() >= E.LineHeight + 2) E.Format.Top += 1;
}

// Lays out the paragraphs of a memo from From, a paragraph start, up to Until, another one (npos: to the
// end of the text, with the empty line after a final break). Answers where it stopped.
std::size_t LayoutParagraphs(const TEditData& E, std::size_t From, std::size_t Until, TLaidOut& Out) {
  const std::string& S = E.T.Text();
  const bool Wrap = Wraps(E);
  std::size_t P = From;
  while (true) {
    std::size_t End = S.find_first_of("\r\n", P);
    std::size_t Next;
    if (End == std::string::npos) {
      End = Next = S.size();
    } else {
      Next = End + ((S[End] == '\r' && End + 1 < S.size() && S[End + 1] == '\n') ? 2 : 1);
    }
    if (Wrap)
      WrapParagraph(E, P, End, Next, Out);
    else
      Out.Add({P, End, Next}, Width(E, P, End));
    if (End == S.size()) return End;
    P = Next;
    if (P >= Until) return P;
    if (P == S.size()) {
      Out.Add({P, P, P}, 0);
      return P;
    }
  }
}

void UpdateMaxWidth(TEditData& E) {
  E.MaxWidth = E.LineWidths.empty() ? 0 : *std::max_element(E.LineWidths.begin(), E.LineWidths.end());
}

void Layout(TEditData& E) {
  const std::string& S = E.T.Text();
  TLaidOut Out;
  if (E.Multiline)
    LayoutParagraphs(E, 0, std::string::npos, Out);
  else
    Out.Add({0, S.size(), S.size()}, Width(E, 0, S.size()));
  E.Lines = std::move(Out.Lines);
  E.LineWidths = std::move(Out.Widths);
  // A long text keeps its lines for long: no room left over from growing.
  E.Lines.shrink_to_fit();
  E.LineWidths.shrink_to_fit();
  E.LineChars.resize(E.Lines.size());
  std::size_t Chars = 0;
  for (std::size_t K = 0; K < E.Lines.size(); ++K) {
    E.LineChars[K] = Chars;
    Chars += CountChars(S, E.Lines[K].Start, E.Lines[K].Next);
  }
  E.Chars = Chars;
  UpdateMaxWidth(E);
}

// The line holding byte P, by the line starts alone (valid while the text and the lines disagree).
std::size_t LineAt(const TEditData& E, std::size_t P) {
  auto It = std::upper_bound(E.Lines.begin(), E.Lines.end(), P,
                             [](std::size_t V, const TLine& L) { return V < L.Start; });
  return std::size_t(std::max<std::ptrdiff_t>(0, (It - E.Lines.begin()) - 1));
}

// Lines laid out again: Count lines from First; Moved when the lines after them moved on the screen too.
struct TLineSpan {
  std::size_t First = 0;
  std::size_t Count = 0;
  bool Moved = true;
};

// After the text changed as the text model's last change says: lays out again the paragraphs it touched
// and shifts the lines after them, so a keystroke in a long memo costs what its paragraph costs.
TLineSpan Relayout(TEditData& E) {
  const TEditText::TChange C = E.T.LastChange();
  if (!E.Multiline) {
    Layout(E);
    return {0, 1, false};
  }
  if (E.Lines.empty() || C.OldEnd > E.Lines.back().Next) {
    Layout(E);
    return {};
  }
  auto Soft = [&](std::size_t K) { return K + 1 < E.Lines.size() && E.Lines[K].End == E.Lines[K].Next; };
  std::size_t First = LineAt(E, C.Start);
  while (First > 0 && Soft(First - 1)) --First;
  // A change at a paragraph's start may join a CR before it with an LF it brings: take that one too.
  if (First > 0 && E.Lines[First].Start == C.Start) {
    --First;
    while (First > 0 && Soft(First - 1)) --First;
  }
  std::size_t Last = LineAt(E, C.OldEnd);
  while (Soft(Last)) ++Last;
  const bool ToEnd = Last + 1 >= E.Lines.size();
  const std::ptrdiff_t Delta = std::ptrdiff_t(C.NewEnd) - std::ptrdiff_t(C.OldEnd);
  const std::size_t Until = ToEnd ? std::string::npos : std::size_t(std::ptrdiff_t(E.Lines[Last].Next) + Delta);
  TLaidOut Out;
  const std::size_t Reached = LayoutParagraphs(E, E.Lines[First].Start, Until, Out);
  if (!ToEnd && Reached != Until) {
    Layout(E);
    return {};
  }
  const std::string& S = E.T.Text();
  std::vector<std::size_t> Chars(Out.Lines.size());
  std::size_t Count = E.LineChars[First];
  for (std::size_t K = 0; K < Out.Lines.size(); ++K) {
    Chars[K] = Count;
    Count += CountChars(S, Out.Lines[K].Start, Out.Lines[K].Next);
  }
  const std::ptrdiff_t CharDelta = std::ptrdiff_t(Count) - std::ptrdiff_t(ToEnd ? E.Chars : E.LineChars[Last + 1]);
  for (std::size_t K = Last + 1; K < E.Lines.size(); ++K) {
    TLine& L = E.Lines[K];
    L.Start = std::size_t(std::ptrdiff_t(L.Start) + Delta);
    L.End = std::size_t(std::ptrdiff_t(L.End) + Delta);
    L.Next = std::size_t(std::ptrdiff_t(L.Next) + Delta);
    E.LineChars[K] = std::size_t(std::ptrdiff_t(E.LineChars[K]) + CharDelta);
  }
  E.Chars = std::size_t(std::ptrdiff_t(E.Chars) + CharDelta);
  auto Splice = [&](auto& V, auto& With) {
    const std::size_t Old = Last + 1 - First;
    if (With.size() == Old) {
      std::copy(With.begin(), With.end(), V.begin() + std::ptrdiff_t(First));
    } else {
      V.erase(V.begin() + std::ptrdiff_t(First), V.begin() + std::ptrdiff_t(Last + 1));
      V.insert(V.begin() + std::ptrdiff_t(First), With.begin(), With.end());
    }
  };
  const bool Moved = Out.Lines.size() != Last + 1 - First;
  Splice(E.Lines, Out.Lines);
  Splice(E.LineWidths, Out.Widths);
  Splice(E.LineChars, Chars);
  UpdateMaxWidth(E);
  return {First, Out.Lines.size(), Moved};
}

// Byte offset <-> character index, through the lines.
std::size_t CharOf(const TEditData& E, std::size_t P) {
  P = std::min(P, E.T.Size());
  const std::size_t K = LineAt(E, P);
  return E.LineChars[K] + CountChars(E.T.Text(), E.Lines[K].Start, P);
}

std::size_t ByteOf(const TEditData& E, std::size_t Char) {
  if (Char >= E.Chars) return E.T.Size();
  auto It = std::upper_bound(E.LineChars.begin(), E.LineChars.end(), Char);
  const std::size_t K = std::size_t(It - E.LineChars.begin()) - 1;
  const TLine& L = E.Lines[K];
  std::size_t N = Char - E.LineChars[K];
  const std::size_t LineChars = (K + 1 < E.Lines.size() ? E.LineChars[K + 1] : E.Chars) - E.LineChars[K];
  if (LineChars == L.Next - L.Start) return E.T.Snap(L.Start + N);
  const std::string& S = E.T.Text();
  std::size_t P = L.Start;
  for (; P < S.size(); ++P) {
    if (IsLead(S[P]) && N-- == 0) break;
  }
  return E.T.Snap(P);
}

int LineCount(const TEditData& E) { return int(E.Lines.size()); }

// The line showing position P; a position where a wrapped line ends belongs to the next line unless the
// caret was put at the end of the earlier one.
int LineOf(const TEditData& E, std::size_t P, bool AtEnd = false) {
  auto It = std::upper_bound(E.Lines.begin(), E.Lines.end(), P,
                             [](std::size_t V, const TLine& L) { return V < L.Start; });
  int I = std::max(0, int(It - E.Lines.begin()) - 1);
  if (AtEnd && I > 0 && E.Lines[std::size_t(I)].Start == P && E.Lines[std::size_t(I) - 1].End == P) --I;
  return I;
}

int AlignShift(const TEditData& E, int Width) {
  const DWORD St = Style(E);
  const int Room = E.Format.Width() - Width;
  if (Room <= 0) return 0;
  if (St & ES_CENTER) return Room / 2;
  if (St & ES_RIGHT) return Room;
  return 0;
}

// Client x of the start of line I.
int LineX(const TEditData& E, const TGeometry& G) { return E.Format.Left - E.XOffset + AlignShift(E, G.Width()); }
int LineY(const TEditData& E, int Line) { return E.Format.Top + (Line - E.TopLine) * E.LineHeight; }

TGeometry LineGeometry(const TEditData& E, int Line) {
  const TLine& L = E.Lines[std::size_t(Line)];
  return Geometry(E, L.Start, L.End);
}

// Walks the pieces only up to P's unless the line's width places it.
TPoint PosToPoint(const TEditData& E, std::size_t P, bool AtEnd) {
  const int Line = LineOf(E, P, AtEnd);
  const TLine& L = E.Lines[std::size_t(Line)];
  const bool Aligned = Style(E) & (ES_CENTER | ES_RIGHT);
  int X = -1, Width = 0;
  ForEachPlacedPiece(E, L.Start, L.End, [&](std::size_t From, std::size_t To, int X0, int X1, const TMeasuredPiece* M) {
    Width = X1;
    if (X >= 0 || P >= To) return true;
    // Stray continuation bytes count as no character.
    const std::size_t K = M ? CountChars(E.T.Text(), From, P + 1) : 0;
    X = X0 + (K ? M->Xs()[std::min<std::size_t>(K - 1, M->Count)] : 0);
    return Aligned;
  });
  if (X < 0) X = Width;
  return {E.Format.Left - E.XOffset + AlignShift(E, Width) + X, LineY(E, Line)};
}

// The position nearest a client point; AtEnd tells that it is the end of a wrapped line.
std::size_t PointToPos(const TEditData& E, TPoint Pt, bool* AtEnd = nullptr) {
  int Line = 0;
  if (E.Multiline) {
    const int Dy = Pt.Y - E.Format.Top;
    Line = E.TopLine + (Dy >= 0 ? Dy / E.LineHeight : -((-Dy + E.LineHeight - 1) / E.LineHeight));
    Line = std::clamp(Line, 0, LineCount(E) - 1);
  }
  TGeometry G = LineGeometry(E, Line);
  const int Rel = Pt.X - LineX(E, G);
  std::size_t K = 0;
  while (K < G.Count() && Rel >= (G.Xs[K] + G.Xs[K + 1] + 1) / 2) ++K;
  const TLine& L = E.Lines[std::size_t(Line)];
  if (AtEnd) *AtEnd = K == G.Count() && L.End == L.Next && std::size_t(Line) + 1 < E.Lines.size();
  return G.Offs[K];
}

bool FitToLimit(const TEditData& E, std::string& Value) {
  const std::size_t Selected = CharOf(E, E.T.SelEnd()) - CharOf(E, E.T.SelStart());
  const std::size_t Kept = E.Chars - Selected;
  const std::size_t Limit = EffectiveLimit(E);
  const std::size_t Room = Limit > Kept ? Limit - Kept : 0;
  if (CountChars(Value) <= Room) return false;
  Value = FitPrefix(Value, Room);
  return true;
}

// ---- scrolling, caret, repainting ----

// Sets a scroll bar only when its range, page or position changed: setting one redraws it at once, which
// would cost more than a change of the selection.
void SetScroll(TEditData& E, int Bar, int Max, int Page, int Pos) {
  TScrollState& Last = Bar == SB_VERT ? E.VertScroll : E.HorzScroll;
  const TScrollState Now{Max, Page, Pos};
  if (Last.Valid && Last.Max == Now.Max && Last.Page == Now.Page && Last.Pos == Now.Pos) return;
  Last = Now;
  SCROLLINFO SI;
  SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  SI.nMin = 0;
  SI.nMax = Max;
  SI.nPage = UINT(Page);
  SI.nPos = Pos;
  SetScrollInfo(E.Wnd, Bar, &SI, TRUE);
}

void UpdateScrollBars(TEditData& E) {
  const DWORD St = Style(E);
  if (St & WS_VSCROLL) SetScroll(E, SB_VERT, std::max(0, LineCount(E) - 1), VisibleLines(E), E.TopLine);
  if (St & WS_HSCROLL) SetScroll(E, SB_HORZ, E.MaxWidth, std::max(1, E.Format.Width()), E.XOffset);
}

void ClampScroll(TEditData& E) {
  E.TopLine = std::clamp(E.TopLine, 0, std::max(0, LineCount(E) - (E.Multiline ? VisibleLines(E) : 1)));
  if (Wraps(E))
    E.XOffset = 0;
  else
    E.XOffset = std::clamp(E.XOffset, 0, std::max(0, E.MaxWidth + 1 - E.Format.Width()));
}

void UpdateCaret(TEditData& E) {
  if (!E.Focused) return;
  TPoint P = PosToPoint(E, E.T.Caret(), E.CaretAtEnd);
  const int Line = LineOf(E, E.T.Caret(), E.CaretAtEnd);
  if (Line < E.TopLine || Line >= E.TopLine + VisibleLines(E)) P.Y = -2 * E.LineHeight;
  SetCaretPos(P.X, P.Y);
}

void ScrollCaret(TEditData& E) {
  const int Line = LineOf(E, E.T.Caret(), E.CaretAtEnd);
  if (E.Multiline) {
    if (Line < E.TopLine) E.TopLine = Line;
    if (Line >= E.TopLine + VisibleLines(E)) E.TopLine = Line - VisibleLines(E) + 1;
  }
  if (!Wraps(E)) {
    const int Width = std::max(1, E.Format.Width());
    const int X = PosToPoint(E, E.T.Caret(), E.CaretAtEnd).X - E.Format.Left + E.XOffset;
    if (X < E.XOffset) E.XOffset = std::max(0, X - Width / 4);
    if (X + 1 > E.XOffset + Width) E.XOffset = X + 1 - Width + Width / 4;
  }
  ClampScroll(E);
}

// Repaints the whole client area, or only the given lines.
void Repaint(TEditData& E, const TLineSpan* Lines = nullptr) {
  if (Lines) {
    TRect Client;
    GetClientRect(E.Wnd, &Client);
    const TRect R{Client.Left, LineY(E, int(Lines->First)), Client.Right, LineY(E, int(Lines->First + Lines->Count))};
    InvalidateRect(E.Wnd, &R, TRUE);
  } else {
    InvalidateRect(E.Wnd, nullptr, TRUE);
  }
  UpdateScrollBars(E);
  UpdateCaret(E);
}

// ---- repainting what changed ----

// A piece of a line as drawn: its bytes, its extent in client x and the part of it shown selected.
struct TDrawnPiece {
  std::size_t Start = 0;
  std::size_t End = 0;
  int X0 = 0;
  int X1 = 0;
  std::size_t SelFrom = 0;  // from Start; as much as SelTo when nothing of it shows selected
  std::size_t SelTo = 0;
};

// A line as it was drawn, to repaint after a change only the pieces that differ. Not Valid when the
// selection shown reaches past the line.
struct TDrawnLine {
  bool Valid = false;
  int Line = 0;
  int TopLine = 0;
  int XOffset = 0;
  std::size_t Start = 0;
  std::string Text;
  std::vector<TDrawnPiece> Pieces;
};

bool SelectionShown(const TEditData& E) { return E.T.HasSel() && (E.Focused || (Style(E) & ES_NOHIDESEL)); }

TDrawnLine DrawnLine(const TEditData& E, int Line) {
  TDrawnLine D;
  D.Line = Line;
  D.TopLine = E.TopLine;
  D.XOffset = E.XOffset;
  if (Line < 0 || Line >= LineCount(E)) return D;
  const TLine& L = E.Lines[std::size_t(Line)];
  const bool Shown = SelectionShown(E);
  const std::size_t SelStart = E.T.SelStart(), SelEnd = E.T.SelEnd();
  if (Shown && (SelStart < L.Start || SelEnd > L.End)) return D;
  D.Valid = true;
  D.Start = L.Start;
  D.Text = E.T.Text().substr(L.Start, L.End - L.Start);
  int Width = 0;
  ForEachPlacedPiece(E, L.Start, L.End, [&](std::size_t From, std::size_t To, int X0, int X1, const TMeasuredPiece*) {
    TDrawnPiece P{From, To, X0, X1, 0, 0};
    if (Shown && SelStart < To && SelEnd > From) {
      P.SelFrom = std::max(SelStart, From) - From;
      P.SelTo = std::min(SelEnd, To) - From;
    }
    D.Pieces.push_back(P);
    Width = X1;
    return true;
  });
  const int Shift = E.Format.Left - E.XOffset + AlignShift(E, Width);
  for (TDrawnPiece& P : D.Pieces) {
    P.X0 += Shift;
    P.X1 += Shift;
  }
  return D;
}

// The line of the selection's start as drawn now.
TDrawnLine DrawnNow(const TEditData& E) { return DrawnLine(E, LineOf(E, E.T.SelStart())); }

// Repaints the pieces of Before's line that differ from how it was drawn (and the line height beyond
// them that their ink may reach); everything when the line or the scrolling moved.
void RepaintSince(TEditData& E, const TDrawnLine& Before) {
  TDrawnLine Now;
  if (Before.Valid && E.TopLine == Before.TopLine && E.XOffset == Before.XOffset && Before.Line < LineCount(E) &&
      E.Lines[std::size_t(Before.Line)].Start == Before.Start)
    Now = DrawnLine(E, Before.Line);
  if (!Now.Valid) {
    Repaint(E);
    return;
  }
  const std::string& S = E.T.Text();
  auto Same = [&](const TDrawnPiece& A, const TDrawnPiece& B) {
    return A.X0 == B.X0 && A.X1 == B.X1 && A.SelFrom == B.SelFrom && A.SelTo == B.SelTo &&
           A.End - A.Start == B.End - B.Start &&
           std::memcmp(Before.Text.data() + (A.Start - Before.Start), S.data() + B.Start, A.End - A.Start) == 0;
  };
  const std::size_t NB = Before.Pieces.size(), NN = Now.Pieces.size();
  std::size_t Head = 0;
  while (Head < NB && Head < NN && Same(Before.Pieces[Head], Now.Pieces[Head])) ++Head;
  std::size_t Tail = 0;
  while (Tail < NB - Head && Tail < NN - Head && Same(Before.Pieces[NB - 1 - Tail], Now.Pieces[NN - 1 - Tail])) ++Tail;
  int Left = INT_MAX, Right = INT_MIN;
  for (std::size_t K = Head; K + Tail < NB; ++K) {
    Left = std::min(Left, Before.Pieces[K].X0);
    Right = std::max(Right, Before.Pieces[K].X1);
  }
  for (std::size_t K = Head; K + Tail < NN; ++K) {
    Left = std::min(Left, Now.Pieces[K].X0);
    Right = std::max(Right, Now.Pieces[K].X1);
  }
  if (Left <= Right) {
    const int Y = LineY(E, Now.Line);
    const TRect R{Left - E.LineHeight, Y, Right + E.LineHeight, Y + E.LineHeight};
    InvalidateRect(E.Wnd, &R, TRUE);
  }
  UpdateScrollBars(E);
  UpdateCaret(E);
}

// The selection as drawn, to repaint after the selection alone changed only the pieces it reached.
struct TSelectionBefore {
  std::size_t Start = 0;
  std::size_t End = 0;
  bool Shown = false;
  int TopLine = 0;
  int XOffset = 0;
};

TSelectionBefore SelectionNow(const TEditData& E) {
  return {E.T.SelStart(), E.T.SelEnd(), SelectionShown(E), E.TopLine, E.XOffset};
}

// Repaints the pieces that the selection shown before or now reaches (and the line height beyond them);
// nothing when only the caret moved; everything when the scrolling moved or the selections span lines.
void RepaintSelection(TEditData& E, const TSelectionBefore& Before) {
  if (E.TopLine != Before.TopLine || E.XOffset != Before.XOffset) {
    Repaint(E);
    return;
  }
  const bool Shown = SelectionShown(E);
  const std::size_t Start = E.T.SelStart(), End = E.T.SelEnd();
  std::size_t Lo = std::string::npos, Hi = 0;
  auto Add = [&](std::size_t From, std::size_t To) {
    Lo = std::min(Lo, From);
    Hi = std::max(Hi, To);
  };
  if (Before.Shown) Add(Before.Start, Before.End);
  if (Shown) Add(Start, End);
  const bool Same = Before.Shown == Shown && (!Shown || (Before.Start == Start && Before.End == End));
  if (!Same) {
    const int Line = LineOf(E, Lo);
    const TLine& L = E.Lines[std::size_t(Line)];
    if (Hi > L.End) {
      Repaint(E);
      return;
    }
    int Left = INT_MAX, Right = INT_MIN, Width = 0;
    ForEachPlacedPiece(E, L.Start, L.End, [&](std::size_t From, std::size_t To, int X0, int X1, const TMeasuredPiece*) {
      Width = X1;
      if (From < Hi && To > Lo) {
        Left = std::min(Left, X0);
        Right = std::max(Right, X1);
      }
      return true;
    });
    if (Left <= Right) {
      const int Shift = E.Format.Left - E.XOffset + AlignShift(E, Width), Y = LineY(E, Line);
      const TRect R{Shift + Left - E.LineHeight, Y, Shift + Right + E.LineHeight, Y + E.LineHeight};
      InvalidateRect(E.Wnd, &R, TRUE);
    }
  }
  UpdateScrollBars(E);
  UpdateCaret(E);
}

// How the lines follow a change of the text.
enum class TLayout { Changed, Whole, Done };

// After a change of the text: layout, scrolling, and the notifications (which may destroy the window).
// Before, when given, is the changed line as drawn before: within it only what differs is repainted.
void TextChanged(HWND Wnd, bool Scroll, bool MaxText = false, TLayout How = TLayout::Changed,
                 const TDrawnLine* Before = nullptr) {
  TEditData* E = Get(Wnd);
  if (!E) return;
  TrimMeasured(*E);
  TLineSpan Span;
  if (How == TLayout::Changed)
    Span = Relayout(*E);
  else if (How == TLayout::Whole)
    Layout(*E);
  const int OldTop = E->TopLine, OldX = E->XOffset;
  if (Scroll)
    ScrollCaret(*E);
  else
    ClampScroll(*E);
  // A change within lines that stay where they were repaints only those lines.
  const bool Still = !Span.Moved && E->TopLine == OldTop && E->XOffset == OldX;
  if (Still && Before && Span.Count == 1 && int(Span.First) == Before->Line)
    RepaintSince(*E, *Before);
  else
    Repaint(*E, Still ? &Span : nullptr);
  if (MaxText) Notify(Wnd, EN_MAXTEXT);
  if (!IsWindow(Wnd)) return;
  Notify(Wnd, EN_UPDATE);
  if (!IsWindow(Wnd)) return;
  Notify(Wnd, EN_CHANGE);
}

void SelectionChanged(TEditData& E, bool Scroll, const TSelectionBefore* Before = nullptr) {
  if (Scroll) ScrollCaret(E);
  if (Before)
    RepaintSelection(E, *Before);
  else
    Repaint(E);
}

void MoveCaret(TEditData& E, std::size_t P, bool Extend, bool AtEnd = false) {
  const TSelectionBefore Before = SelectionNow(E);
  E.T.SetSel(Extend ? E.T.Anchor() : P, P);
  E.CaretAtEnd = AtEnd && E.T.Caret() == P;
  SelectionChanged(E, true, &Before);
}

// ---- editing ----

// A user edit: the selection replaced by Value, refused on read-only edits, cut to the limit, and taken
// back when the text would no longer fit an edit that may not scroll. Shown is the line as drawn when the
// caller moved the selection first.
bool UserReplace(HWND Wnd, std::string Value, TKind Kind, const TDrawnLine* Shown = nullptr) {
  TEditData* E = Get(Wnd);
  if (!E) return false;
  if (ReadOnly(*E)) {
    MessageBeep(0);
    return false;
  }
  Value = Filtered(*E, std::move(Value), true);
  const bool MaxText = FitToLimit(*E, Value);
  if (MaxText) {
    if (Value.empty()) {
      MessageBeep(0);
      Notify(Wnd, EN_MAXTEXT);
      return false;
    }
  }
  const DWORD St = Style(*E);
  const bool Bounded = E->Multiline ? !(St & ES_AUTOVSCROLL) : !(St & ES_AUTOHSCROLL);
  TEditText Before;
  int OldLines = 0, OldWidth = 0;
  if (Bounded) {
    Before = E->T;
    OldLines = LineCount(*E);
    OldWidth = E->MaxWidth;
  }
  const TDrawnLine Drawn = Shown ? *Shown : DrawnNow(*E);
  E->T.Replace(Value, true, Kind);
  E->CaretAtEnd = false;
  E->DesiredX = -1;
  if (Bounded) {
    Relayout(*E);
    const bool Overflow = E->Multiline ? LineCount(*E) > VisibleLines(*E) && LineCount(*E) > OldLines
                                       : E->MaxWidth >= E->Format.Width() && E->MaxWidth > OldWidth;
    if (Overflow) {
      E->T = std::move(Before);
      Layout(*E);
      MessageBeep(0);
      Notify(Wnd, EN_MAXTEXT);
      return false;
    }
  }
  E->Modified = true;
  TextChanged(Wnd, true, MaxText, Bounded ? TLayout::Done : TLayout::Changed, &Drawn);
  return true;
}

void Copy(TEditData& E) {
  if (!E.T.HasSel() || Password(E)) return;
  if (!OpenClipboard(E.Wnd)) return;
  EmptyClipboard();
  const std::string S = E.T.SelText();
  HGLOBAL Mem = GlobalAlloc(GMEM_MOVEABLE, S.size() + 1);
  if (auto* P = static_cast<char*>(GlobalLock(Mem))) {
    std::memcpy(P, S.c_str(), S.size() + 1);
    GlobalUnlock(Mem);
    SetClipboardData(CF_TEXT, Mem);
  } else if (Mem) {
    GlobalFree(Mem);
  }
  CloseClipboard();
}

void Paste(HWND Wnd) {
  TEditData* E = Get(Wnd);
  if (!E || ReadOnly(*E) || !OpenClipboard(Wnd)) return;
  std::string S;
  if (HANDLE Data = GetClipboardData(CF_TEXT)) {
    if (const char* P = static_cast<const char*>(GlobalLock(Data))) {
      S.assign(P, strnlen(P, GlobalSize(Data)));
      GlobalUnlock(Data);
    }
  }
  CloseClipboard();
  if (!S.empty()) UserReplace(Wnd, S, TKind::Other);
}

void Clear(HWND Wnd) {
  TEditData* E = Get(Wnd);
  if (E && !ReadOnly(*E) && E->T.HasSel()) UserReplace(Wnd, std::string(), TKind::Other);
}

void Cut(HWND Wnd) {
  TEditData* E = Get(Wnd);
  if (!E || ReadOnly(*E) || Password(*E) || !E->T.HasSel()) return;
  Copy(*E);
  Clear(Wnd);
}

bool Undo(HWND Wnd) {
  TEditData* E = Get(Wnd);
  if (!E || ReadOnly(*E) || !E->T.CanUndo()) return false;
  E->T.Undo();
  E->Modified = true;
  E->CaretAtEnd = false;
  TextChanged(Wnd, true);
  return true;
}

// ---- keys ----

void MoveLines(TEditData& E, int Delta, bool Extend) {
  const int Line = LineOf(E, E.T.Caret(), E.CaretAtEnd);
  if (E.DesiredX < 0) E.DesiredX = PosToPoint(E, E.T.Caret(), E.CaretAtEnd).X + E.XOffset;
  const int Target = std::clamp(Line + Delta, 0, LineCount(E) - 1);
  const int DesiredX = E.DesiredX;
  bool AtEnd = false;
  // Scroll a page along with PgUp/PgDn.
  if (Delta <= -VisibleLines(E) || Delta >= VisibleLines(E)) {
    E.TopLine += Target - Line;
    ClampScroll(E);
  }
  std::size_t P = PointToPos(E, {DesiredX - E.XOffset, LineY(E, Target) + E.LineHeight / 2}, &AtEnd);
  MoveCaret(E, P, Extend, AtEnd);
  E.DesiredX = DesiredX;
}

void KeyDown(HWND Wnd, UINT Key) {
  TEditData* E = Get(Wnd);
  if (!E) return;
  const bool Shift = GetKeyState(VK_SHIFT) < 0;
  const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
  const std::size_t Caret = E->T.Caret();
  const bool Vertical = Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT;
  if (!Vertical || !E->Multiline) E->DesiredX = -1;
  if (!E->Multiline && Key == VK_UP) Key = VK_LEFT;
  if (!E->Multiline && Key == VK_DOWN) Key = VK_RIGHT;
  switch (Key) {
    case VK_LEFT:
      if (!Shift && !Ctrl && E->T.HasSel())
        MoveCaret(*E, E->T.SelStart(), false);
      else
        MoveCaret(*E, Ctrl ? E->T.PrevWord(Caret) : E->T.PrevChar(Caret), Shift);
      return;
    case VK_RIGHT:
      if (!Shift && !Ctrl && E->T.HasSel())
        MoveCaret(*E, E->T.SelEnd(), false);
      else
        MoveCaret(*E, Ctrl ? E->T.NextWord(Caret) : E->T.NextChar(Caret), Shift);
      return;
    case VK_UP: MoveLines(*E, -1, Shift); return;
    case VK_DOWN: MoveLines(*E, 1, Shift); return;
    case VK_PRIOR:
      if (E->Multiline) MoveLines(*E, -VisibleLines(*E), Shift);
      return;
    case VK_NEXT:
      if (E->Multiline) MoveLines(*E, VisibleLines(*E), Shift);
      return;
    case VK_HOME:
      if (Ctrl)
        MoveCaret(*E, 0, Shift);
      else
        MoveCaret(*E, E->Lines[std::size_t(LineOf(*E, Caret, E->CaretAtEnd))].Start, Shift);
      return;
    case VK_END: {
      if (Ctrl) {
        MoveCaret(*E, E->T.Size(), Shift);
        return;
      }
      const TLine& L = E->Lines[std::size_t(LineOf(*E, Caret, E->CaretAtEnd))];
      MoveCaret(*E, L.End, Shift, L.End == L.Next && L.End != E->T.Size());
      return;
    }
    case VK_DELETE:
      if (Shift) {
        SendMessage(Wnd, WM_CUT, 0, 0);
      } else if (!Ctrl) {
        if (ReadOnly(*E)) {
          MessageBeep(0);
        } else if (E->T.HasSel()) {
          UserReplace(Wnd, std::string(), TKind::Other);
        } else if (Caret < E->T.Size()) {
          const TDrawnLine Shown = DrawnNow(*E);
          E->T.SetSel(Caret, E->T.NextChar(Caret));
          UserReplace(Wnd, std::string(), TKind::DeleteForward, &Shown);
        }
      }
      return;
    case VK_INSERT:
      if (Ctrl)
        SendMessage(Wnd, WM_COPY, 0, 0);
      else if (Shift)
        SendMessage(Wnd, WM_PASTE, 0, 0);
      return;
    default: return;
  }
}

void Char(HWND Wnd, char32_t Ch) {
  TEditData* E = Get(Wnd);
  if (!E) return;
  switch (Ch) {
    // The clipboard keys go through the messages, as a subclass that watches them expects.
    case 0x03: SendMessage(Wnd, WM_COPY, 0, 0); return;
    case 0x16: SendMessage(Wnd, WM_PASTE, 0, 0); return;
    case 0x18: SendMessage(Wnd, WM_CUT, 0, 0); return;
    case 0x1A: Undo(Wnd); return;
    case 0x08:
      if (ReadOnly(*E)) {
        MessageBeep(0);
      } else if (E->T.HasSel()) {
        UserReplace(Wnd, std::string(), TKind::Other);
      } else if (E->T.Caret() > 0) {
        const TDrawnLine Shown = DrawnNow(*E);
        E->T.SetSel(E->T.PrevChar(E->T.Caret()), E->T.Caret());
        UserReplace(Wnd, std::string(), TKind::DeleteBack, &Shown);
      }
      return;
    case '\r':
      if (E->Multiline)
        UserReplace(Wnd, "\r\n", TKind::Other);
      else
        MessageBeep(0);
      return;
    case '\t':
      if (E->Multiline) UserReplace(Wnd, "\t", TKind::Typing);
      return;
    default:
      if (Ch < 0x20 || Ch == 0x7F || Ch > 0x10FFFF || (Ch >= 0xD800 && Ch <= 0xDFFF)) return;
      std::string S;
      zv::detail::AppendUtf8(S, Ch);
      UserReplace(Wnd, S, TKind::Typing);
      return;
  }
}

// ---- mouse and the context menu ----

void ContextMenu(HWND Wnd, LPARAM ScreenPos) {
  TEditData* E = Get(Wnd);
  if (!E) return;
  if (GetFocus() != Wnd) SetFocus(Wnd);
  if (!(E = Get(Wnd))) return;
  TPoint Pt = LParamToPoint(ScreenPos);
  if (ScreenPos == -1) {
    Pt = PosToPoint(*E, E->T.Caret(), E->CaretAtEnd);
    Pt.Y += E->LineHeight;
    ClientToScreen(Wnd, &Pt);
  }
  const bool RO = ReadOnly(*E), Pw = Password(*E), Sel = E->T.HasSel();
  const bool All = E->T.SelStart() == 0 && E->T.SelEnd() == E->T.Size();
  auto Flag = [](bool On) { return On ? MF_ENABLED : MF_GRAYED; };
  HMENU Menu = CreatePopupMenu();
  AppendMenu(Menu, Flag(E->T.CanUndo() && !RO), WM_UNDO, "&Undo");
  AppendMenu(Menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(Menu, Flag(Sel && !RO && !Pw), WM_CUT, "Cu&t");
  AppendMenu(Menu, Flag(Sel && !Pw), WM_COPY, "&Copy");
  AppendMenu(Menu, Flag(!RO && IsClipboardFormatAvailable(CF_TEXT)), WM_PASTE, "&Paste");
  AppendMenu(Menu, Flag(Sel && !RO), WM_CLEAR, "&Delete");
  AppendMenu(Menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(Menu, Flag(E->T.Size() > 0 && !All), EM_SETSEL, "Select &All");
  const UINT Command = UINT(TrackPopupMenu(Menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, Pt.X, Pt.Y, 0, Wnd, nullptr));
  DestroyMenu(Menu);
  if (!IsWindow(Wnd) || !Command) return;
  if (Command == EM_SETSEL)
    SendMessage(Wnd, EM_SETSEL, 0, -1);
  else
    SendMessage(Wnd, Command, 0, 0);
}

void LButtonDown(HWND Wnd, WPARAM Keys, TPoint Pt) {
  if (GetFocus() != Wnd) SetFocus(Wnd);
  TEditData* E = Get(Wnd);
  if (!E) return;
  E->DesiredX = -1;
  bool AtEnd = false;
  std::size_t P = PointToPos(*E, Pt, &AtEnd);
  MoveCaret(*E, P, (Keys & MK_SHIFT) != 0, AtEnd);
  E->Tracking = true;
  SetCapture(Wnd);
}

void MouseMove(TEditData& E, WPARAM Keys, TPoint Pt) {
  if (!E.Tracking || !(Keys & MK_LBUTTON)) return;
  bool AtEnd = false;
  std::size_t P = PointToPos(E, Pt, &AtEnd);
  if (E.Multiline && Pt.Y < E.Format.Top && E.TopLine > 0) --E.TopLine;
  if (E.Multiline && Pt.Y >= E.Format.Top + VisibleLines(E) * E.LineHeight) ++E.TopLine;
  ClampScroll(E);
  if (P == E.T.Caret() && AtEnd == E.CaretAtEnd) {
    Repaint(E);
    return;
  }
  MoveCaret(E, P, true, AtEnd);
}

void DoubleClick(TEditData& E, TPoint Pt) {
  std::size_t P = PointToPos(E, Pt);
  auto [Start, End] = E.T.WordAt(P);
  E.T.SetSel(Start, End);
  E.CaretAtEnd = false;
  SelectionChanged(E, true);
  E.Tracking = false;
}

// ---- painting ----

HBRUSH CtlColor(const TEditData& E, HDC DC) {
  const UINT Msg = (ReadOnly(E) || !IsWindowEnabled(E.Wnd)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HWND Parent = GetParent(E.Wnd);
  LRESULT R = Parent ? SendMessage(Parent, Msg, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(E.Wnd)) : 0;
  if (!R) R = DefWindowProc(E.Wnd, Msg, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(E.Wnd));
  return reinterpret_cast<HBRUSH>(R);
}

// Draws the pieces of a line that Box reaches (ink may stand out a line height past a piece), each from
// its own start and split where the selection starts and ends.
void PaintLine(const TEditData& E, HDC DC, int Line, COLORREF Text, COLORREF Back, bool ShowSel, const TRect& Box) {
  const TGeometry G = LineGeometry(E, Line);
  const int X0 = LineX(E, G), Y = LineY(E, Line);
  const std::string& S = E.T.Text();
  const bool Pw = Password(E);
  const std::size_t SelStart = E.T.SelStart(), SelEnd = E.T.SelEnd();
  auto Selected = [&](std::size_t K) { return ShowSel && G.Offs[K] >= SelStart && G.Offs[K] < SelEnd; };
  auto IsTab = [&](std::size_t K) { return !Pw && S[G.Offs[K]] == '\t'; };
  for (std::size_t Piece = 0; Piece + 1 < G.Pieces.size(); ++Piece) {
    const std::size_t From = G.Pieces[Piece], To = G.Pieces[Piece + 1];
    if (X0 + G.Xs[To] + E.LineHeight <= Box.Left || X0 + G.Xs[From] - E.LineHeight >= Box.Right) continue;
    std::size_t K = From;
    while (K < To) {
      const bool Sel = Selected(K);
      const bool Tab = IsTab(K);
      std::size_t J = K + 1;
      while (J < To && Selected(J) == Sel && IsTab(J) == Tab) ++J;
      TRect R{X0 + G.Xs[K], Y, X0 + G.Xs[J], Y + E.LineHeight};
      if (Sel) {
        SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(DC, GetSysColor(COLOR_HIGHLIGHT));
      } else {
        SetTextColor(DC, Text);
        SetBkColor(DC, Back);
      }
      if (Tab) {
        if (Sel) ExtTextOut(DC, R.Left, Y, ETO_OPAQUE, &R, "", 0, nullptr);
      } else {
        ExtTextOut(DC, R.Left, Y, Sel ? UINT(ETO_OPAQUE) : 0u, &R, G.Display.data() + G.DisplayOffs[K],
                   UINT(G.DisplayOffs[J] - G.DisplayOffs[K]), nullptr);
      }
      K = J;
    }
  }
}

// Paints into Given when the message brings a context (a parent painting us), else between
// BeginPaint and EndPaint.
void Paint(HWND Wnd, HDC Given) {
  PAINTSTRUCT PS;
  HDC DC = Given ? Given : BeginPaint(Wnd, &PS);
  const int SavedGiven = Given ? SaveDC(Given) : 0;
  TEditData* E = Get(Wnd);
  if (E) {
    TRect Client;
    GetClientRect(Wnd, &Client);
    HGDIOBJ OldFont = SelectObject(DC, E->Font);
    HBRUSH Brush = CtlColor(*E, DC);
    if (!Brush) Brush = GetSysColorBrush(COLOR_WINDOW);
    FillRect(DC, &Client, Brush);
    COLORREF Text = IsWindowEnabled(Wnd) ? GetTextColor(DC) : GetSysColor(COLOR_GRAYTEXT);
    COLORREF Back = GetBkColor(DC);
    SetBkMode(DC, TRANSPARENT);
    TRect Clip;
    IntersectRect(&Clip, &Client, &E->Format);
    int Saved = SaveDC(DC);
    IntersectClipRect(DC, Clip.Left, Clip.Top, Clip.Right, Clip.Bottom);
    const bool ShowSel = SelectionShown(*E);
    // Only the lines and pieces the area being painted reaches.
    TRect Box;
    if (GetClipBox(DC, &Box) == ERROR) Box = Clip;
    int First = E->TopLine, Last = std::min(LineCount(*E), E->TopLine + VisibleLines(*E) + 1);
    while (First < Last && LineY(*E, First) + E->LineHeight <= Box.Top) ++First;
    while (Last > First && LineY(*E, Last - 1) >= Box.Bottom) --Last;
    for (int Line = First; Line < Last; ++Line) PaintLine(*E, DC, Line, Text, Back, ShowSel, Box);
    RestoreDC(DC, Saved);
    SelectObject(DC, OldFont);
  }
  if (Given)
    RestoreDC(Given, SavedGiven);
  else
    EndPaint(Wnd, &PS);
}

// ---- scroll bars ----

void Scroll(TEditData& E, bool Vertical, WORD Code) {
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  GetScrollInfo(E.Wnd, Vertical ? SB_VERT : SB_HORZ, &SI);
  int& Pos = Vertical ? E.TopLine : E.XOffset;
  const int Line = Vertical ? 1 : E.AveWidth;
  const int Page = Vertical ? VisibleLines(E) : std::max(1, E.Format.Width());
  switch (Code) {
    case SB_LINEUP: Pos -= Line; break;
    case SB_LINEDOWN: Pos += Line; break;
    case SB_PAGEUP: Pos -= Page; break;
    case SB_PAGEDOWN: Pos += Page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: Pos = SI.nTrackPos; break;
    case SB_TOP: Pos = 0; break;
    case SB_BOTTOM: Pos = INT_MAX / 2; break;
    default: return;
  }
  ClampScroll(E);
  Repaint(E);
}

// ---- messages ----

// Start and End count characters; -1 as Start deselects, a negative End means the end of the text.
void SetSel(TEditData& E, INT_PTR Start, INT_PTR End) {
  const TSelectionBefore Before = SelectionNow(E);
  if (Start == -1) {
    E.T.SetSel(E.T.Caret(), E.T.Caret());
  } else {
    const std::size_t Anchor = Start < 0 ? E.T.Size() : ByteOf(E, std::size_t(Start));
    E.T.SetSel(Anchor, End < 0 ? E.T.Size() : ByteOf(E, std::size_t(End)));
  }
  E.CaretAtEnd = false;
  E.DesiredX = -1;
  RepaintSelection(E, Before);
}

LRESULT SetText(HWND Wnd, const char* Text) {
  TEditData* E = Get(Wnd);
  std::string S = Filtered(*E, Text ? Text : "", false);
  // The limit binds the user only; a program may set any text the control can hold.
  if (CountChars(S) > Capacity) return FALSE;
  E->T.SetText(std::move(S));
  E->Modified = false;
  E->CaretAtEnd = false;
  E->TopLine = 0;
  E->XOffset = 0;
  TextChanged(Wnd, false, false, TLayout::Whole);
  return TRUE;
}

LRESULT GetLine(const TEditData& E, WPARAM Line, LPARAM Buffer) {
  auto* P = reinterpret_cast<char*>(Buffer);
  if (!P) return 0;
  WORD Size;
  std::memcpy(&Size, P, sizeof(Size));
  std::size_t Index = E.Multiline ? std::size_t(Line) : 0;
  if (Index >= E.Lines.size()) return 0;
  const TLine& L = E.Lines[Index];
  const std::size_t N = std::min<std::size_t>(Size, L.End - L.Start);
  std::memcpy(P, E.T.Text().data() + L.Start, N);
  if (N < Size) P[N] = 0;
  return LRESULT(N);
}

// In characters; Index is a character index, -1 asks for what the selection leaves of its lines.
LRESULT LineLength(const TEditData& E, INT_PTR Index) {
  const std::string& S = E.T.Text();
  const std::size_t SelStart = E.T.SelStart(), SelEnd = E.T.SelEnd();
  if (Index < 0) {
    if (!E.Multiline) return LRESULT(E.Chars - CountChars(S, SelStart, SelEnd));
    const TLine& First = E.Lines[std::size_t(LineOf(E, SelStart))];
    const TLine& Last = E.Lines[std::size_t(LineOf(E, SelEnd))];
    return LRESULT(CountChars(S, First.Start, SelStart) + CountChars(S, std::min(Last.End, SelEnd), Last.End));
  }
  if (!E.Multiline) return LRESULT(E.Chars);
  const TLine& L = E.Lines[std::size_t(LineOf(E, ByteOf(E, std::size_t(Index))))];
  return LRESULT(CountChars(S, L.Start, L.End));
}

void SetMargins(TEditData& E, WPARAM Which, LPARAM Value) {
  WORD Left = LOWORD(DWORD_PTR(Value)), Right = HIWORD(DWORD_PTR(Value));
  if (Which == EC_USEFONTINFO) {
    Left = Right = WORD(std::max(1, (E.AveWidth + 2) / 3));
    Which = EC_LEFTMARGIN | EC_RIGHTMARGIN;
  }
  if (Which & EC_LEFTMARGIN) E.LeftMargin = Left;
  if (Which & EC_RIGHTMARGIN) E.RightMargin = Right;
  E.ExplicitRect = false;
  DefaultFormatRect(E);
}

void Create(HWND Wnd, const CREATESTRUCT* CS) {
  auto* E = new TEditData;
  E->Wnd = Wnd;
  E->Multiline = CS && (CS->style & ES_MULTILINE);
  if (E->Multiline) E->LeftMargin = E->RightMargin = 1;
  SetWindowLongPtr(Wnd, 0, reinterpret_cast<LONG_PTR>(E));
  ApplyFont(*E, nullptr);
  DefaultFormatRect(*E);
  std::string Initial = (CS && CS->lpszName && !IS_INTRESOURCE(CS->lpszName)) ? CS->lpszName : "";
  E->T.SetText(Filtered(*E, Initial, false));
  Layout(*E);
}

void Destroy(HWND Wnd) {
  TEditData* E = Get(Wnd);
  if (!E) return;
  SetWindowLongPtr(Wnd, 0, 0);
  if (E->Measure) {
    SelectObject(E->Measure, E->MeasureOldFont);
    DeleteDC(E->Measure);
  }
  delete E;
}

LRESULT EditWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_NCCREATE) {
    Create(Wnd, reinterpret_cast<const CREATESTRUCT*>(LParam));
    return DefWindowProc(Wnd, Msg, WParam, LParam);
  }
  TEditData* E = Get(Wnd);
  if (!E) return DefWindowProc(Wnd, Msg, WParam, LParam);
  switch (Msg) {
    case WM_NCDESTROY:
      Destroy(Wnd);
      return DefWindowProc(Wnd, Msg, WParam, LParam);
    case WM_DESTROY:
      if (E->Focused) DestroyCaret();
      E->Focused = false;
      return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT: Paint(Wnd, reinterpret_cast<HDC>(WParam)); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      if (!E->ExplicitRect) DefaultFormatRect(*E);
      Layout(*E);
      ClampScroll(*E);
      Repaint(*E);
      return 0;
    case WM_STYLECHANGED:
    case WM_ENABLE:
      ForgetMeasured(*E);  // a password style draws other characters
      E->VertScroll.Valid = E->HorzScroll.Valid = false;
      Layout(*E);
      ClampScroll(*E);
      Repaint(*E);
      return 0;
    case WM_SETFONT:
      ApplyFont(*E, reinterpret_cast<HFONT>(WParam));
      if (!E->ExplicitRect) DefaultFormatRect(*E);
      Layout(*E);
      ClampScroll(*E);
      if (E->Focused) {
        DestroyCaret();
        CreateCaret(Wnd, nullptr, 1, E->LineHeight);
        ShowCaret(Wnd);
      }
      if (LParam) Repaint(*E);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(E->Font == GetStockObject(SYSTEM_FONT) ? nullptr : E->Font);
    case WM_SETTEXT: return SetText(Wnd, reinterpret_cast<const char*>(LParam));
    case WM_GETTEXT: {
      auto* Buffer = reinterpret_cast<char*>(LParam);
      if (!Buffer || WParam == 0) return 0;
      const std::size_t N = std::min<std::size_t>(E->T.Size(), WParam - 1);
      std::memcpy(Buffer, E->T.Text().data(), N);
      Buffer[N] = 0;
      return LRESULT(N);
    }
    case WM_GETTEXTLENGTH: return LRESULT(E->T.Size());
    case WM_GETDLGCODE: {
      LRESULT Code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (E->Multiline) Code |= DLGC_WANTALLKEYS;
      // Esc stays with the dialog even in a memo.
      const auto* Asked = reinterpret_cast<const MSG*>(LParam);
      if (Asked && Asked->message == WM_KEYDOWN && Asked->wParam == VK_ESCAPE) Code &= ~DLGC_WANTALLKEYS;
      return Code;
    }
    case WM_SETFOCUS:
      E->Focused = true;
      CreateCaret(Wnd, nullptr, 1, E->LineHeight);
      UpdateCaret(*E);
      ShowCaret(Wnd);
      InvalidateRect(Wnd, nullptr, TRUE);
      Notify(Wnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      E->Focused = false;
      E->Tracking = false;
      DestroyCaret();
      InvalidateRect(Wnd, nullptr, TRUE);
      Notify(Wnd, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN: KeyDown(Wnd, UINT(WParam)); return 0;
    case WM_CHAR: Char(Wnd, char32_t(WParam)); return 0;
    case WM_LBUTTONDOWN: LButtonDown(Wnd, WParam, LParamToPoint(LParam)); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(*E, LParamToPoint(LParam)); return 0;
    case WM_MOUSEMOVE: MouseMove(*E, WParam, LParamToPoint(LParam)); return 0;
    case WM_LBUTTONUP:
      if (E->Tracking) {
        E->Tracking = false;
        if (GetCapture() == Wnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: E->Tracking = false; return 0;
    case WM_RBUTTONDOWN:
      if (GetFocus() != Wnd) SetFocus(Wnd);
      return 0;
    case WM_CONTEXTMENU: ContextMenu(Wnd, LParam); return 0;
    case WM_MOUSEWHEEL:
      if (!E->Multiline) return DefWindowProc(Wnd, Msg, WParam, LParam);
      E->TopLine -= GET_WHEEL_DELTA_WPARAM(WParam) / WHEEL_DELTA * 3;
      ClampScroll(*E);
      Repaint(*E);
      return 0;
    case WM_VSCROLL: Scroll(*E, true, LOWORD(WParam)); return 0;
    case WM_HSCROLL: Scroll(*E, false, LOWORD(WParam)); return 0;
    case WM_CUT: Cut(Wnd); return 0;
    case WM_COPY: Copy(*E); return 0;
    case WM_PASTE: Paste(Wnd); return 0;
    case WM_CLEAR: Clear(Wnd); return 0;
    case WM_UNDO:
    case EM_UNDO: return Undo(Wnd) ? TRUE : FALSE;
    case EM_CANUNDO: return E->T.CanUndo() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: E->T.EmptyUndo(); return 0;
    case EM_GETSEL: {
      const DWORD Start = DWORD(CharOf(*E, E->T.SelStart())), End = DWORD(CharOf(*E, E->T.SelEnd()));
      if (WParam) *reinterpret_cast<DWORD*>(WParam) = Start;
      if (LParam) *reinterpret_cast<DWORD*>(LParam) = End;
      if (Start > 0xFFFF || End > 0xFFFF) return -1;
      return LRESULT(MAKELONG(WORD(Start), WORD(End)));
    }
    case EM_SETSEL: SetSel(*E, INT_PTR(WParam), INT_PTR(LParam)); return 0;
    case EM_REPLACESEL: {
      std::string S = Filtered(*E, LParam ? reinterpret_cast<const char*>(LParam) : "", false);
      const bool MaxText = FitToLimit(*E, S);
      const TDrawnLine Before = DrawnNow(*E);
      E->T.Replace(S, WParam != 0);
      E->Modified = true;
      E->CaretAtEnd = false;
      TextChanged(Wnd, true, MaxText, TLayout::Changed, &Before);
      return 0;
    }
    case EM_SCROLLCARET:
      ScrollCaret(*E);
      Repaint(*E);
      return TRUE;
    case EM_LINESCROLL:
      if (!E->Multiline) return FALSE;
      E->XOffset += int(INT_PTR(WParam)) * E->AveWidth;
      E->TopLine += int(LParam);
      ClampScroll(*E);
      Repaint(*E);
      return TRUE;
    case EM_SCROLL: {
      if (!E->Multiline) return FALSE;
      const int Old = E->TopLine;
      Scroll(*E, true, WORD(WParam));
      return LRESULT(MAKELONG(WORD(SHORT(E->TopLine - Old)), TRUE));
    }
    case EM_GETFIRSTVISIBLELINE:
      if (E->Multiline) return E->TopLine;
      return LRESULT(CharOf(*E, PointToPos(*E, {E->Format.Left, E->Format.Top})));
    case EM_GETMODIFY: return E->Modified ? TRUE : FALSE;
    case EM_SETMODIFY: E->Modified = WParam != 0; return 0;
    case EM_LIMITTEXT: E->Limit = std::size_t(WParam); return 0;
    case EM_GETLIMITTEXT: return LRESULT(EffectiveLimit(*E));
    case EM_SETREADONLY: {
      LONG_PTR St = GetWindowLongPtr(Wnd, GWL_STYLE);
      SetWindowLongPtr(Wnd, GWL_STYLE, WParam ? (St | LONG_PTR(ES_READONLY)) : (St & ~LONG_PTR(ES_READONLY)));
      InvalidateRect(Wnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      E->PasswordChar = char32_t(WParam);
      ForgetMeasured(*E);
      LONG_PTR St = GetWindowLongPtr(Wnd, GWL_STYLE);
      SetWindowLongPtr(Wnd, GWL_STYLE, WParam ? (St | LONG_PTR(ES_PASSWORD)) : (St & ~LONG_PTR(ES_PASSWORD)));
      if ((E = Get(Wnd))) {
        Layout(*E);
        ClampScroll(*E);
        Repaint(*E);
      }
      return 0;
    }
    case EM_GETPASSWORDCHAR: return Password(*E) ? LRESULT(E->PasswordChar) : 0;
    case EM_GETLINECOUNT: return LineCount(*E);
    case EM_LINEINDEX: {
      const INT_PTR Line = INT_PTR(WParam) < 0 ? LineOf(*E, E->T.Caret(), E->CaretAtEnd) : INT_PTR(WParam);
      if (Line >= LineCount(*E)) return -1;
      return LRESULT(E->LineChars[std::size_t(Line)]);
    }
    case EM_LINELENGTH: return LineLength(*E, INT_PTR(WParam));
    case EM_LINEFROMCHAR: {
      const INT_PTR Index = INT_PTR(WParam);
      if (Index < 0) return LineOf(*E, E->T.HasSel() ? E->T.SelStart() : E->T.Caret(), !E->T.HasSel() && E->CaretAtEnd);
      return LineOf(*E, ByteOf(*E, std::size_t(Index)));
    }
    case EM_GETLINE: return GetLine(*E, WParam, LParam);
    case EM_GETRECT:
      if (LParam) *reinterpret_cast<TRect*>(LParam) = E->Format;
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (LParam) {
        E->Format = *reinterpret_cast<const TRect*>(LParam);
        E->ExplicitRect = true;
      } else {
        E->ExplicitRect = false;
        DefaultFormatRect(*E);
      }
      Layout(*E);
      ClampScroll(*E);
      if (Msg == EM_SETRECT) Repaint(*E);
      return 0;
    case EM_SETMARGINS:
      SetMargins(*E, WParam, LParam);
      Layout(*E);
      ClampScroll(*E);
      Repaint(*E);
      return 0;
    case EM_GETMARGINS: return LRESULT(MAKELONG(WORD(E->LeftMargin), WORD(E->RightMargin)));
    case EM_POSFROMCHAR: {
      if (WParam > E->Chars) return -1;
      TPoint P = PosToPoint(*E, ByteOf(*E, WParam), false);
      return LRESULT(MAKELONG(WORD(SHORT(P.X)), WORD(SHORT(P.Y))));
    }
    case EM_CHARFROMPOS: {
      const std::size_t P = PointToPos(*E, LParamToPoint(LParam));
      return LRESULT(MAKELONG(WORD(std::min<std::size_t>(CharOf(*E, P), 0xFFFF)), WORD(LineOf(*E, P))));
    }
    default: return DefWindowProc(Wnd, Msg, WParam, LParam);
  }
}

}  // namespace

void SetEditCapacity(std::size_t Characters) { Capacity = std::min(Characters, MaxCapacity); }
std::size_t EditCapacity() { return Capacity; }

TEditLineMemory EditLineMemory(HWND Wnd) {
  TEditLineMemory M;
  if (!IsWindow(Wnd) || GetClassLongPtr(Wnd, GCW_ATOM) != RegisterEditClass()) return M;
  if (const TEditData* E = Get(Wnd)) {
    M.PositionIndex = E->LineChars.capacity() * sizeof(std::size_t);
    M.LineTable = E->Lines.capacity() * sizeof(TLine) + M.PositionIndex + E->LineWidths.capacity() * sizeof(int);
  }
  return M;
}

std::size_t EditCharToByte(std::string_view Text, std::size_t Char) {
  std::size_t P = 0;
  for (; P < Text.size(); ++P) {
    if (IsLead(Text[P]) && Char-- == 0) break;
  }
  return P;
}

ATOM RegisterEditClass() {
  static ATOM Atom = [] {
    WNDCLASS WC;
    WC.style = CS_DBLCLKS;
    WC.lpfnWndProc = EditWndProc;
    WC.cbWndExtra = sizeof(void*);
    WC.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    WC.lpszClassName = EditClassName;
    return RegisterClass(&WC);
  }();
  return Atom;
}
