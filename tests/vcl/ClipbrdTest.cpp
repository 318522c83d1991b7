// The clipboard object: text in UTF-8, the formats on offer, nesting opens, and change listeners told
// from the message loop.

#include "StdCtrlsFixture.h"
#include "platform/vcl/Clipbrd.h"

namespace {

class ClipboardObject : public StdCtrlsTest {};

}  // namespace

TEST_F(ClipboardObject, TextRoundTripsAndFormatsAreListed) {
  TClipboard* C = Clipboard();
  EXPECT_EQ(Clipboard(), C);
  for (const std::string Text : {"plain", "Grüße € 𝄞", "", "line\r\nbreak"}) {
    SCOPED_TRACE(Text);
    C->SetAsText(Text);
    EXPECT_EQ(C->AsText(), Text);
    EXPECT_TRUE(C->HasFormat(CF_TEXT));
    ASSERT_EQ(C->FormatCount(), 1);
    EXPECT_EQ(C->Formats(0), CF_TEXT);
  }
  EXPECT_THROW(C->Formats(1), EListError);
  C->Clear();
  EXPECT_EQ(C->FormatCount(), 0);
  EXPECT_FALSE(C->HasFormat(CF_TEXT));
  EXPECT_EQ(C->AsText(), "");

  // Opens nest: the clipboard stays open until the last Close.
  C->Open();
  C->SetAsText("a");
  EXPECT_NE(GetOpenClipboardWindow(), nullptr);
  C->Close();
  EXPECT_EQ(GetOpenClipboardWindow(), nullptr);

  // Another window holding it open keeps the object out.
  HWND Other = AllocateHWnd([](TMessage&) {});
  ASSERT_TRUE(OpenClipboard(Other));
  try {
    C->Open();
    ADD_FAILURE() << "opened a clipboard another window holds";
  } catch (const EClipboardException& E) {
    EXPECT_STREQ(E.what(), "Cannot open clipboard");
  }
  EXPECT_THROW(C->SetAsText("b"), EClipboardException);
  CloseClipboard();
  DeallocateHWnd(Other);
  EXPECT_EQ(C->AsText(), "a");
}

TEST_F(ClipboardObject, ListenersHearEachChangeOnceFromTheLoop) {
  auto* Source = Add<TEdit>(10, 10, 150, 24);
  auto* Target = Add<TEdit>(10, 50, 150, 24);
  ShowForm();
  int Calls = 0, Others = 0;
  auto Id = Clipboard()->AddChangeListener([&] { ++Calls; });
  auto OtherId = Clipboard()->AddChangeListener([&] { ++Others; });

  Clipboard()->SetAsText("x");
  EXPECT_EQ(Calls, 0);  // told from the message loop, not inside the change
  Pump();
  EXPECT_EQ(Calls, 1);

  // Several changes inside one open are one change.
  Clipboard()->Open();
  Clipboard()->SetAsText("y");
  Clipboard()->Clear();
  Clipboard()->SetAsText("z");
  Clipboard()->Close();
  Pump();
  EXPECT_EQ(Calls, 2);
  // Reading changes nothing.
  Clipboard()->AsText();
  Pump();
  EXPECT_EQ(Calls, 2);

  // A user copies from one edit and pastes into the other.
  Source->SetText("Grüße 𝄞");
  Source->SetFocus();
  Key(VK_HOME);
  Key(VK_END, THeadless::Shift);
  Key('C', THeadless::Ctrl);
  EXPECT_EQ(Calls, 3);
  Target->SetFocus();
  Key('V', THeadless::Ctrl);
  EXPECT_EQ(Target->Text(), "Grüße 𝄞");
  EXPECT_EQ(Calls, 3);

  Clipboard()->RemoveChangeListener(Id);
  Clipboard()->SetAsText("gone");
  Pump();
  EXPECT_EQ(Calls, 3);
  EXPECT_EQ(Others, 4);
  Clipboard()->RemoveChangeListener(OtherId);
  Clipboard()->SetAsText("quiet");
  Pump();
  EXPECT_EQ(Others, 4);
}
