// The edit-mask engine on arbitrary masks, values and key sequences: it must never crash or hang, a
// fitted text always has the mask's length with its literals in place, and every step keeps it so.
//
// Input: mask text, value and keys separated by the byte 0x01.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "editors/zvEditorMask.h"

namespace {

void CheckShape(const TzvEditMask& M, const std::u32string& Text) {
  if (int(Text.size()) != M.MaxChars()) std::abort();
  for (int I = 0; I < M.MaxChars(); ++I)
    if (M.IsLiteral(I) && Text[std::size_t(I)] != M.At(I).Char) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  std::string_view In(reinterpret_cast<const char*>(Data), Size);
  std::size_t A = In.find('\x01');
  std::string_view MaskText = In.substr(0, A);
  std::string_view Rest = A == std::string_view::npos ? std::string_view{} : In.substr(A + 1);
  std::size_t B = Rest.find('\x01');
  std::string_view Value = Rest.substr(0, B);
  std::string_view Keys = B == std::string_view::npos ? std::string_view{} : Rest.substr(B + 1);

  TzvEditMask M(MaskText, U'.', U'-');
  std::u32string Text = M.Fit(MaskTextToChars(Value));
  CheckShape(M, Text);
  std::u32string Extracted = M.Extract(Text);
  CheckShape(M, M.Fit(Extracted));
  int Pos = 0;
  M.Validate(Text, Pos, false);

  // Keys: a byte below 8 is a command, anything else a typed character.
  int Caret = M.NextEditable(0);
  std::u32string Typed = MaskTextToChars(Keys);
  for (std::size_t I = 0; I < Typed.size(); ++I) {
    char32_t K = Typed[I];
    switch (K) {
      case 2: Caret = M.PrevEditable(Caret) < 0 ? M.NextEditable(0) : M.PrevEditable(Caret); break;
      case 3: Caret = M.NextEditable(Caret + 1); break;
      case 4: {  // delete one position
        std::u32string Blank = M.Blanked(Caret, Caret + 1);
        Text.replace(std::size_t(std::min(Caret, M.MaxChars())), Blank.size(), Blank);
        break;
      }
      case 5: {  // paste the rest of the keys
        int End = 0;
        Text = M.Paste(Text, Caret, std::u32string_view(Typed).substr(I + 1), End);
        if (End < 0 || End > M.MaxChars()) std::abort();
        Caret = M.NextEditable(End);
        I = Typed.size();
        break;
      }
      default: {
        char32_t Ch = K;
        if (Caret < M.MaxChars() && M.Accepts(Caret, Ch)) {
          Text[std::size_t(Caret)] = Ch;
          Caret = M.NextEditable(Caret + 1);
        }
      }
    }
    CheckShape(M, Text);
    if (Caret < 0 || Caret > M.MaxChars()) std::abort();
  }
  M.Validate(Text, Pos, true);
  (void)M.Extract(Text);
  return 0;
}
