// The edit control's text model.

#include "platform/vcl/native/EditCtlText.h"

#include <algorithm>

namespace zv::detail {

namespace {
bool IsContinuation(char C) noexcept { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }
}  // namespace

void TEditText::SetText(std::string Value) {
  // The last change covers the whole old text, [0, old size), turned into [0, new size); it is
  // computed before the move leaves Value empty.
  FLastChange = {0, FText.size(), Value.size()};
  FText = std::move(Value);
  FAnchor = FCaret = 0;
  EmptyUndo();
}

std::size_t TEditText::Snap(std::size_t Pos) const noexcept {
  // Example: in "a\r\nb", Pos 2 sits between CR and LF and comes back to 1. A three-byte character
  // at bytes 1 to 3 turns Pos 3 into 1. The end of the text is a boundary and is left as it is.
  Pos = std::min(Pos, FText.size());
  // Back over at most three continuation bytes of a well-formed sequence.
  for (int K = 0; K < 3 && Pos > 0 && Pos < FText.size() && IsContinuation(FText[Pos]); ++K) --Pos;
  if (Pos > 0 && Pos < FText.size() && FText[Pos - 1] == '\r' && FText[Pos] == '\n') --Pos;
  return Pos;
}

std::size_t TEditText::NextChar(std::size_t Pos) const noexcept {
  Pos = Snap(Pos);
  if (Pos >= FText.size()) return FText.size();
  // A CR LF pair is one step of two bytes, so the caret never lands between the two.
  if (FText[Pos] == '\r' && Pos + 1 < FText.size() && FText[Pos + 1] == '\n') return Pos + 2;
  ++Pos;
  while (Pos < FText.size() && IsContinuation(FText[Pos])) ++Pos;
  return Pos;
}

std::size_t TEditText::PrevChar(std::size_t Pos) const noexcept {
  Pos = Snap(Pos);
  if (Pos == 0) return 0;
  // Snap on Pos - 1 finds the start of the previous character. For a CR LF pair, Pos - 1 is the
  // LF, which Snap moves back to the CR.
  return Snap(Pos - 1);
}

bool TEditText::IsBlank(std::size_t Pos) const noexcept {
  return Pos < FText.size() && (FText[Pos] == ' ' || FText[Pos] == '\t');
}

bool TEditText::IsBreak(std::size_t Pos) const noexcept {
  return Pos < FText.size() && (FText[Pos] == '\r' || FText[Pos] == '\n');
}

std::size_t TEditText::NextWord(std::size_t Pos) const noexcept {
  Pos = Snap(Pos);
  if (Pos >= FText.size()) return FText.size();
  // A line break is a word stop of its own: from a CR or LF the move goes one character past it,
  // then over any blanks. Example: in "ab  cd", 0 goes to 4.
  if (IsBreak(Pos)) {
    Pos = NextChar(Pos);
  } else {
    while (Pos < FText.size() && !IsBlank(Pos) && !IsBreak(Pos)) Pos = NextChar(Pos);
  }
  while (IsBlank(Pos)) Pos = NextChar(Pos);
  return Pos;
}

std::size_t TEditText::PrevWord(std::size_t Pos) const noexcept {
  Pos = Snap(Pos);
  std::size_t Q = Pos;
  while (Q > 0 && IsBlank(PrevChar(Q))) Q = PrevChar(Q);
  // If blanks were skipped on the way to a break, the move stops at the start of the line. If none
  // were skipped, it steps back over the break itself.
  if (Q > 0 && IsBreak(PrevChar(Q))) return Q == Pos ? PrevChar(Q) : Q;
  while (Q > 0 && !IsBlank(PrevChar(Q)) && !IsBreak(PrevChar(Q))) Q = PrevChar(Q);
  return Q;
}

std::pair<std::size_t, std::size_t> TEditText::WordAt(std::size_t Pos) const noexcept {
  Pos = Snap(Pos);
  if (Pos >= FText.size() || IsBreak(Pos)) {
    // Past the end of a line: the word before it.
    if (Pos == 0 || IsBreak(PrevChar(Pos)) || IsBlank(PrevChar(Pos))) return {Pos, Pos};
    Pos = PrevChar(Pos);
  }
  const bool Blank = IsBlank(Pos);
  // A run holds either blanks or non-blanks, and line breaks belong to neither.
  auto Same = [&](std::size_t P) { return !IsBreak(P) && IsBlank(P) == Blank; };
  std::size_t Start = Pos, End = Pos;
  while (Start > 0 && Same(PrevChar(Start))) Start = PrevChar(Start);
  while (End < FText.size() && Same(End)) End = NextChar(End);
  return {Start, End};
}

void TEditText::SetSel(std::size_t Anchor, std::size_t Caret) {
  FAnchor = Snap(Anchor);
  FCaret = Snap(Caret);
}

void TEditText::Replace(std::string_view Value, bool Undoable, TKind Kind) {
  const std::size_t Start = SelStart(), End = SelEnd();
  // The removed bytes are copied before FText.replace overwrites them, both for the undo record
  // and for merging.
  std::string Removed = FText.substr(Start, End - Start);
  if (Undoable) {
    const bool Merge = FUndoValid && Kind != TKind::Other && Kind == FUndoKind;
    // Typing merges while each insertion continues where the last one ended. Example: "a" typed at
    // 5, then "b" at 6, gives FUndoPos 5 and FUndoInserted 2.
    if (Merge && Kind == TKind::Typing && Removed.empty() && Start == FUndoPos + FUndoInserted) {
      FUndoInserted += Value.size();
    } else if (Merge && Kind == TKind::DeleteBack && Value.empty() && FUndoInserted == 0 && End == FUndoPos) {
      FUndoRemoved.insert(0, Removed);
      FUndoPos = Start;
    } else if (Merge && Kind == TKind::DeleteForward && Value.empty() && FUndoInserted == 0 && Start == FUndoPos) {
      FUndoRemoved += Removed;
    } else {
      FUndoValid = true;
      FUndoPos = Start;
      FUndoInserted = Value.size();
      FUndoRemoved = std::move(Removed);
    }
    FUndoKind = Kind;
  }
  FText.replace(Start, End - Start, Value);
  FLastChange = {Start, End, Start + Value.size()};
  FAnchor = FCaret = Start + Value.size();
}

bool TEditText::Undo() {
  if (!FUndoValid) return false;
  // The step is clamped to the current text, so Pos and Len always give a valid range for substr
  // and replace.
  const std::size_t Pos = std::min(FUndoPos, FText.size());
  const std::size_t Len = std::min(FUndoInserted, FText.size() - Pos);
  std::string Inserted = FText.substr(Pos, Len);
  FText.replace(Pos, Len, FUndoRemoved);
  FLastChange = {Pos, Pos + Len, Pos + FUndoRemoved.size()};
  FAnchor = Pos;
  FCaret = Pos + FUndoRemoved.size();
  // The step is swapped for its inverse, so a second Undo gives the edit back. TKind::Other keeps
  // the next keystroke from merging into it.
  FUndoInserted = FUndoRemoved.size();
  FUndoRemoved = std::move(Inserted);
  FUndoKind = TKind::Other;
  return true;
}

void TEditText::EmptyUndo() noexcept {
  FUndoValid = false;
  FUndoPos = FUndoInserted = 0;
  FUndoRemoved.clear();
  FUndoKind = TKind::Other;
}

}  // namespace zv::detail
