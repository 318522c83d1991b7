// Horizontal scrolling that snaps to column edges, and the form designer's hit test.

#include <vector>

#include "grid/zvDBGrid.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "platform/win/Paint.h"

namespace {
// Left is inclusive and Right exclusive, both in the coordinates of the scrolling bands.
struct TColumnSpan {
  int Left;
  int Right;
};
}  // namespace

// The left edge to scroll to from Coord: the column after (or, Backwards, before) the one holding Coord,
// among the header-row-0 columns of the scrolling bands.
int TCustomzvDBGrid::SnapColumnLeft(int Coord, bool Backwards) {
  // Spans run left to right over the bands that are not fixed; each band starts at its own offset
  // and its columns lie side by side at their display widths; empty header slots are skipped.
  std::vector<TColumnSpan> Spans;
  int LeftFixed = GetLeftFixedBandIndex(), RightFixed = GetRightFixedBandIndex();
  for (int V = 0; V < GetVisibleBandCount(); ++V) {
    if (V == LeftFixed || V == RightFixed) continue;
    int Left = GetBandOffset(V);
    for (int P = 0, N = GetHeaderRowColumnCount(V, 0); P < N; ++P) {
      int Column = GetHeaderRowColumn(V, 0, P);
      if (Column < 0) continue;
      int Width = GetColumnDisplayWidth(Column);
      Spans.push_back({Left, Left + Width});
      Left += Width;
    }
  }
  if (Spans.empty()) return 0;
  // A Coord in no span leaves C at the span count, so both directions clamp to the last span.
  // Example: spans [0,50) [50,120) [120,200): Coord 60 forward gives 1+1=2, left 120; backwards
  // gives 0, left 0.
  int C = int(Spans.size());
  for (int I = 0; I < int(Spans.size()); ++I)
    if (Coord >= Spans[size_t(I)].Left && Coord < Spans[size_t(I)].Right) {
      C = I;
      break;
    }
  C = Backwards ? C - 1 : C + 1;
  C = std::clamp(C, 0, int(Spans.size()) - 1);
  return Spans[size_t(C)].Left;
}

void TCustomzvDBGrid::WMHScroll(TMessage& Message) {
  int Code = LOWORD(Message.WParam);
  bool Line = Code == SB_LINELEFT || Code == SB_LINERIGHT;
  bool Thumb = Code == SB_THUMBTRACK || Code == SB_THUMBPOSITION;
  if (!Line && !Thumb) {
    TCustomzvDBTreeListControl::WMHScroll(Message);
    return;
  }
  if (!AcquireFocus() || GetVisibleColumnCount() == 0) return;
  int Start = LeftCoord();
  bool Backwards = Code == SB_LINELEFT;
  if (Thumb) {
    SCROLLINFO Info{};
    Info.fMask = SIF_TRACKPOS;
    GetScrollInfo(Handle(), SB_HORZ, &Info);
    int T = Info.nTrackPos, BandsWidth = GetScrollableBandsWidth();
    if (T < 1) {
      SetLeftCoord(0);
      return;
    }
    if (T >= BandsWidth) {
      SetLeftCoord(BandsWidth);
      return;
    }
    if (T == LeftCoord()) return;
    // A dragged thumb snaps backwards when the visible width plus T lies in the first half.
    // Example: width 300, bands 1000, T 100: 400 < 500.
    Backwards = GetScrollableAreaWidth() + T < BandsWidth / 2;
    Start = T;
  }
  SetLeftCoord(SnapColumnLeft(Start, Backwards));
}

void TCustomzvDBGrid::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_DESIGNHITTEST) {
    CMDesignHitTest(Message);
    return;
  }
  TCustomzvDBTreeListControl::Dispatch(Message);
}

void TCustomzvDBGrid::CMDesignHitTest(TMessage& Message) {
  TCustomzvDBTreeListControl::Dispatch(Message);
  // Only a point the inherited dispatch did not claim is tested.
  if (Message.Result || !FShowGroupPanel || FGroupColumns.empty()) return;
  // The short casts keep negative coordinates negative.
  int X = short(LOWORD(Message.LParam)), Y = short(HIWORD(Message.LParam));
  if (GetHitTestAt(X, Y) != thtTopPanel) return;
  // The boxes of the group panel, stepped to the right and down.
  int H = HeaderRowHeight();
  for (int I = 0; I < GroupColumnCount(); ++I) {
    // Boxes are 100 wide, 104 apart from x 8, each half a header row lower. Example: H 20, I 1: x
    // 112 to 208, y 18 to 38.
    TRect Box{I * 104 + 8, I * (H / 2) + 8, I * 104 + 108, I * (H / 2) + 8 + H};
    if (X >= Box.Left && X < Box.Right && Y >= Box.Top && Y < Box.Bottom) {
      Message.Result = 1;
      return;
    }
  }
}
