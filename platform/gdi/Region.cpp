#include "platform/gdi/Region.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Internal.h"

using namespace zv::detail;

namespace {

bool ApplyOp(int Mode, bool A, bool B) {
  switch (Mode) {
    case RGN_AND: return A && B;
    case RGN_OR: return A || B;
    case RGN_XOR: return A != B;
    case RGN_DIFF: return A && !B;
    default: return A;
  }
}

// Both lists sorted, disjoint and not touching; so is the result.
std::vector<int> CombineSpans(const std::vector<int>& A, const std::vector<int>& B, int Mode) {
  std::vector<int> R;
  size_t I = 0, J = 0;
  bool InA = false, InB = false, InR = false;
  while (I < A.size() || J < B.size()) {
    int X;
    if (I < A.size() && J < B.size())
      X = std::min(A[I], B[J]);
    else
      X = I < A.size() ? A[I] : B[J];
    if (I < A.size() && A[I] == X) InA = !InA, ++I;
    if (J < B.size() && B[J] == X) InB = !InB, ++J;
    const bool Now = ApplyOp(Mode, InA, InB);
    if (Now != InR) R.push_back(X), InR = Now;
  }
  return R;
}

// Sorts spans (pairs) and merges overlapping or touching ones.
void NormalizeSpans(std::vector<int>& Xs) {
  const size_t N = Xs.size() / 2;
  std::vector<std::pair<int, int>> P;
  P.reserve(N);
  for (size_t I = 0; I < N; ++I)
    if (Xs[2 * I] < Xs[2 * I + 1]) P.emplace_back(Xs[2 * I], Xs[2 * I + 1]);
  std::sort(P.begin(), P.end());
  Xs.clear();
  for (auto& [L, R] : P) {
    if (!Xs.empty() && L <= Xs.back())
      Xs.back() = std::max(Xs.back(), R);
    else
      Xs.push_back(L), Xs.push_back(R);
  }
}

// Pixel centres inside [A, B] on a row: the first pixel and one past the last.
void CentreSpan(double A, double B, int& X0, int& X1) {
  X0 = int(std::ceil(A - 0.5));
  X1 = int(std::floor(B - 0.5)) + 1;
}

}  // namespace

TRegionData::TRegionData(const TRect& R) {
  if (!IsRectEmpty(&R)) FBands.push_back({R.Top, R.Bottom, {R.Left, R.Right}});
}

void TRegionData::Append(int Top, int Bottom, std::vector<int>&& Xs) {
  if (Xs.empty() || Top >= Bottom) return;
  if (!FBands.empty() && FBands.back().Bottom == Top && FBands.back().Xs == Xs) {
    FBands.back().Bottom = Bottom;
    return;
  }
  FBands.push_back({Top, Bottom, std::move(Xs)});
}

TRegionData TRegionData::FromRows(int Top, const std::vector<std::vector<int>>& Rows) {
  TRegionData R;
  for (size_t I = 0; I < Rows.size(); ++I) {
    std::vector<int> Xs = Rows[I];
    NormalizeSpans(Xs);
    R.Append(Top + int(I), Top + int(I) + 1, std::move(Xs));
  }
  return R;
}

TRegionData TRegionData::FromRects(const std::vector<TRect>& Rects) {
  std::vector<int> Ys;
  for (const auto& R : Rects)
    if (!IsRectEmpty(&R)) Ys.push_back(R.Top), Ys.push_back(R.Bottom);
  std::sort(Ys.begin(), Ys.end());
  Ys.erase(std::unique(Ys.begin(), Ys.end()), Ys.end());
  TRegionData Out;
  for (size_t I = 0; I + 1 < Ys.size(); ++I) {
    std::vector<int> Xs;
    for (const auto& R : Rects)
      if (!IsRectEmpty(&R) && R.Top <= Ys[I] && R.Bottom >= Ys[I + 1]) Xs.push_back(R.Left), Xs.push_back(R.Right);
    NormalizeSpans(Xs);
    Out.Append(Ys[I], Ys[I + 1], std::move(Xs));
  }
  return Out;
}

namespace {

// Rows of a rectangle with elliptic corners of size W x H (an ellipse when they span the rectangle).
std::vector<std::vector<int>> RoundRectRows(const TRect& B, int W, int H) {
  std::vector<std::vector<int>> Rows;
  if (B.Right <= B.Left || B.Bottom <= B.Top) return Rows;
  W = std::clamp(W, 0, B.Right - B.Left);
  H = std::clamp(H, 0, B.Bottom - B.Top);
  const double Rx = W / 2.0, Ry = H / 2.0;
  const double TopCy = B.Top + Ry, BottomCy = B.Bottom - Ry;
  Rows.resize(size_t(B.Bottom - B.Top));
  for (int Y = B.Top; Y < B.Bottom; ++Y) {
    const double Yc = Y + 0.5;
    double Inset = 0;
    if (Ry > 0 && (Yc < TopCy || Yc > BottomCy)) {
      const double Dy = (Yc < TopCy ? TopCy - Yc : Yc - BottomCy) / Ry;
      if (Dy >= 1) continue;
      Inset = Rx - Rx * std::sqrt(1 - Dy * Dy);
    }
    int X0, X1;
    CentreSpan(B.Left + Inset, B.Right - Inset, X0, X1);
    if (X0 < X1) Rows[size_t(Y - B.Top)] = {X0, X1};
  }
  return Rows;
}

}  // namespace

TRegionData TRegionData::Ellipse(const TRect& B) {
  return FromRows(B.Top, RoundRectRows(B, B.Right - B.Left, B.Bottom - B.Top));
}

TRegionData TRegionData::RoundRect(const TRect& B, int W, int H) { return FromRows(B.Top, RoundRectRows(B, W, H)); }

TRegionData TRegionData::Polygon(const TPoint* Points, int Count, int FillMode) {
  return PolyPolygon(Points, &Count, 1, FillMode);
}

TRegionData TRegionData::PolyPolygon(const TPoint* Points, const int* Counts, int PolyCount, int FillMode) {
  struct Edge {
    double X0, Y0, X1, Y1;
    int Dir;
  };
  std::vector<Edge> Edges;
  if (!Points || !Counts || PolyCount <= 0) return {};
  int MinY = 0, MaxY = 0;
  bool Any = false;
  const TPoint* P = Points;
  for (int K = 0; K < PolyCount; ++K) {
    const int N = Counts[K];
    if (N < 0 || N > 1 << 20) return {};
    for (int I = 0; I < N; ++I) {
      const TPoint A = P[I], B = P[(I + 1) % N];
      if (!Any) MinY = MaxY = A.Y, Any = true;
      MinY = std::min(MinY, A.Y), MaxY = std::max(MaxY, A.Y);
      if (A.Y == B.Y) continue;
      if (A.Y < B.Y)
        Edges.push_back({double(A.X), double(A.Y), double(B.X), double(B.Y), 1});
      else
        Edges.push_back({double(B.X), double(B.Y), double(A.X), double(A.Y), -1});
    }
    P += N;
  }
  if (Edges.empty() || MaxY - MinY > TSurface::MaxSide * 4) return {};
  std::vector<std::vector<int>> Rows(size_t(MaxY - MinY));
  std::vector<std::pair<double, int>> Hits;
  for (int Y = MinY; Y < MaxY; ++Y) {
    const double Yc = Y + 0.5;
    Hits.clear();
    for (const auto& E : Edges)
      if (Yc >= E.Y0 && Yc < E.Y1) Hits.emplace_back(E.X0 + (Yc - E.Y0) * (E.X1 - E.X0) / (E.Y1 - E.Y0), E.Dir);
    std::sort(Hits.begin(), Hits.end());
    auto& Row = Rows[size_t(Y - MinY)];
    int Wind = 0;
    for (size_t I = 0; I + 1 < Hits.size(); ++I) {
      Wind += Hits[I].second;
      const bool Inside = FillMode == WINDING ? Wind != 0 : (I % 2) == 0;
      if (!Inside) continue;
      // Pixel centres in [A, B): the right edge belongs to the next span.
      const int X0 = int(std::ceil(Hits[I].first - 0.5)), X1 = int(std::ceil(Hits[I + 1].first - 0.5));
      if (X0 < X1) Row.push_back(X0), Row.push_back(X1);
    }
  }
  return FromRows(MinY, Rows);
}

TRect TRegionData::Box() const noexcept {
  if (FBands.empty()) return {};
  TRect R{FBands.front().Xs.front(), FBands.front().Top, FBands.front().Xs.back(), FBands.back().Bottom};
  for (const auto& B : FBands) R.Left = std::min(R.Left, B.Xs.front()), R.Right = std::max(R.Right, B.Xs.back());
  return R;
}

int TRegionData::Kind() const noexcept {
  if (FBands.empty()) return NULLREGION;
  return FBands.size() == 1 && FBands[0].Xs.size() == 2 ? SIMPLEREGION : COMPLEXREGION;
}

std::vector<TRect> TRegionData::Rects() const {
  std::vector<TRect> R;
  for (const auto& B : FBands)
    for (size_t I = 0; I + 1 < B.Xs.size(); I += 2) R.push_back({B.Xs[I], B.Top, B.Xs[I + 1], B.Bottom});
  return R;
}

int TRegionData::RectCount() const noexcept {
  size_t N = 0;
  for (const auto& B : FBands) N += B.Xs.size() / 2;
  return int(N);
}

bool TRegionData::Contains(int X, int Y) const noexcept {
  auto It = std::upper_bound(FBands.begin(), FBands.end(), Y, [](int V, const Band& B) { return V < B.Bottom; });
  if (It == FBands.end() || It->Top > Y) return false;
  const auto& Xs = It->Xs;
  auto Xi = std::upper_bound(Xs.begin(), Xs.end(), X);
  return ((Xi - Xs.begin()) & 1) != 0;
}

bool TRegionData::Intersects(const TRect& R) const noexcept {
  if (IsRectEmpty(&R)) return false;
  for (const auto& B : FBands) {
    if (B.Bottom <= R.Top) continue;
    if (B.Top >= R.Bottom) break;
    for (size_t I = 0; I + 1 < B.Xs.size(); I += 2)
      if (B.Xs[I] < R.Right && B.Xs[I + 1] > R.Left) return true;
  }
  return false;
}

bool TRegionData::ContainsRect(const TRect& R) const noexcept {
  return !IsRectEmpty(&R) && TRegionData(R).Subtract(*this).IsEmpty();
}

void TRegionData::Offset(int Dx, int Dy) noexcept {
  for (auto& B : FBands) {
    B.Top += Dy, B.Bottom += Dy;
    for (auto& X : B.Xs) X += Dx;
  }
}

TRegionData TRegionData::Combine(const TRegionData& Other, int Mode) const {
  if (Mode == RGN_COPY) return *this;
  std::vector<int> Ys;
  Ys.reserve((FBands.size() + Other.FBands.size()) * 2);
  for (const auto& B : FBands) Ys.push_back(B.Top), Ys.push_back(B.Bottom);
  for (const auto& B : Other.FBands) Ys.push_back(B.Top), Ys.push_back(B.Bottom);
  std::sort(Ys.begin(), Ys.end());
  Ys.erase(std::unique(Ys.begin(), Ys.end()), Ys.end());
  TRegionData Out;
  static const std::vector<int> None;
  size_t IA = 0, IB = 0;
  for (size_t I = 0; I + 1 < Ys.size(); ++I) {
    const int Y0 = Ys[I], Y1 = Ys[I + 1];
    while (IA < FBands.size() && FBands[IA].Bottom <= Y0) ++IA;
    while (IB < Other.FBands.size() && Other.FBands[IB].Bottom <= Y0) ++IB;
    const auto& A = IA < FBands.size() && FBands[IA].Top <= Y0 ? FBands[IA].Xs : None;
    const auto& B = IB < Other.FBands.size() && Other.FBands[IB].Top <= Y0 ? Other.FBands[IB].Xs : None;
    Out.Append(Y0, Y1, CombineSpans(A, B, Mode));
  }
  return Out;
}

// Handles.

HRGN CreateRegion(const TRegionData& Data) {
  auto R = std::make_unique<RegionObject>();
  R->Data = Data;
  return static_cast<HRGN>(AddObject(std::move(R)));
}

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom) {
  return CreateRegion(TRegionData(TRect{std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
                                        std::max(Top, Bottom)}));
}

HRGN CreateRectRgnIndirect(const TRect* R) { return R ? CreateRectRgn(R->Left, R->Top, R->Right, R->Bottom) : nullptr; }

HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom) {
  return CreateRegion(TRegionData::Ellipse({std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
                                            std::max(Top, Bottom)}));
}

HRGN CreateEllipticRgnIndirect(const TRect* R) {
  return R ? CreateEllipticRgn(R->Left, R->Top, R->Right, R->Bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int Width, int Height) {
  return CreateRegion(TRegionData::RoundRect({std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
                                              std::max(Top, Bottom)},
                                             Width, Height));
}

HRGN CreatePolygonRgn(const TPoint* Points, int Count, int FillMode) {
  if (!Points || Count < 0) return nullptr;
  return CreateRegion(TRegionData::Polygon(Points, Count, FillMode));
}

HRGN CreatePolyPolygonRgn(const TPoint* Points, const int* Counts, int PolyCount, int FillMode) {
  if (!Points || !Counts || PolyCount < 0) return nullptr;
  return CreateRegion(TRegionData::PolyPolygon(Points, Counts, PolyCount, FillMode));
}

int CombineRgn(HRGN Dst, HRGN Src1, HRGN Src2, int Mode) {
  auto* D = FindRegion(Dst);
  auto* A = FindRegion(Src1);
  if (!D || !A || Mode < RGN_AND || Mode > RGN_COPY) return ERROR;
  if (Mode == RGN_COPY) {
    D->Data = A->Data;
  } else {
    auto* B = FindRegion(Src2);
    if (!B) return ERROR;
    D->Data = A->Data.Combine(B->Data, Mode);
  }
  return D->Data.Kind();
}

int OffsetRgn(HRGN Rgn, int Dx, int Dy) {
  auto* R = FindRegion(Rgn);
  if (!R) return ERROR;
  R->Data.Offset(Dx, Dy);
  return R->Data.Kind();
}

BOOL SetRectRgn(HRGN Rgn, int Left, int Top, int Right, int Bottom) {
  auto* R = FindRegion(Rgn);
  if (!R) return FALSE;
  R->Data = TRegionData(TRect{std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
                              std::max(Top, Bottom)});
  return TRUE;
}

BOOL PtInRegion(HRGN Rgn, int X, int Y) {
  auto* R = FindRegion(Rgn);
  return R && R->Data.Contains(X, Y);
}

BOOL RectInRegion(HRGN Rgn, const TRect* Rc) {
  auto* R = FindRegion(Rgn);
  if (!R || !Rc) return FALSE;
  const TRect N{std::min(Rc->Left, Rc->Right), std::min(Rc->Top, Rc->Bottom), std::max(Rc->Left, Rc->Right),
                std::max(Rc->Top, Rc->Bottom)};
  return R->Data.Intersects(N);
}

int GetRgnBox(HRGN Rgn, TRect* Box) {
  auto* R = FindRegion(Rgn);
  if (!R || !Box) return ERROR;
  *Box = R->Data.Box();
  return R->Data.Kind();
}

BOOL EqualRgn(HRGN A, HRGN B) {
  auto* RA = FindRegion(A);
  auto* RB = FindRegion(B);
  return RA && RB && RA->Data == RB->Data;
}

bool GetRegionData(HRGN Rgn, TRegionData& Data) {
  auto* R = FindRegion(Rgn);
  if (!R) return false;
  Data = R->Data;
  return true;
}

bool SetRegionData(HRGN Rgn, const TRegionData& Data) {
  auto* R = FindRegion(Rgn);
  if (!R) return false;
  R->Data = Data;
  return true;
}
