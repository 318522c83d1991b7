#pragma once
// The edit control's text model: the text, the anchor/caret selection, moves by characters and words,
// and the one-step undo that toggles (undoing twice gives the edit back). No windows, no pixels.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace zv::detail {

class TEditText {
 public:
  // What a replacement was, for merging consecutive keystrokes into one undo step.
  enum class TKind { Other, Typing, DeleteBack, DeleteForward };
  // The bytes [Start, OldEnd) of the last change became [Start, NewEnd).
  struct TChange {
    std::size_t Start = 0;
    std::size_t OldEnd = 0;
    std::size_t NewEnd = 0;
  };

  const std::string& Text() const noexcept { return FText; }
  std::size_t Size() const noexcept { return FText.size(); }
  // Replaces everything: selection at the start, undo forgotten.
  void SetText(std::string Value);

  std::size_t Anchor() const noexcept { return FAnchor; }
  std::size_t Caret() const noexcept { return FCaret; }
  std::size_t SelStart() const noexcept { return FAnchor < FCaret ? FAnchor : FCaret; }
  std::size_t SelEnd() const noexcept { return FAnchor < FCaret ? FCaret : FAnchor; }
  bool HasSel() const noexcept { return FAnchor != FCaret; }
  std::string SelText() const { return FText.substr(SelStart(), SelEnd() - SelStart()); }
  // Both ends are clamped and snapped to character boundaries.
  void SetSel(std::size_t Anchor, std::size_t Caret);

  // A position clamped to the text, moved back to the start of its character and out of a CR LF pair.
  std::size_t Snap(std::size_t Pos) const noexcept;
  std::size_t NextChar(std::size_t Pos) const noexcept;
  std::size_t PrevChar(std::size_t Pos) const noexcept;
  // Word moves: words are runs of anything but blanks and line breaks; a line break is a stop.
  std::size_t NextWord(std::size_t Pos) const noexcept;
  std::size_t PrevWord(std::size_t Pos) const noexcept;
  // The run of word characters (or of blanks) at Pos.
  std::pair<std::size_t, std::size_t> WordAt(std::size_t Pos) const noexcept;

  // Replaces the selection with Value and puts the caret after it.
  void Replace(std::string_view Value, bool Undoable, TKind Kind = TKind::Other);
  const TChange& LastChange() const noexcept { return FLastChange; }
  bool CanUndo() const noexcept { return FUndoValid; }
  // Swaps the last step back (the restored text selected); the step becomes undoable in turn.
  bool Undo();
  void EmptyUndo() noexcept;

 private:
  bool IsBlank(std::size_t Pos) const noexcept;
  bool IsBreak(std::size_t Pos) const noexcept;

  std::string FText;
  TChange FLastChange;
  std::size_t FAnchor = 0;
  std::size_t FCaret = 0;
  // The last step: [FUndoPos, FUndoPos + FUndoInserted) replaced FUndoRemoved.
  bool FUndoValid = false;
  std::size_t FUndoPos = 0;
  std::size_t FUndoInserted = 0;
  std::string FUndoRemoved;
  TKind FUndoKind = TKind::Other;
};

}  // namespace zv::detail
