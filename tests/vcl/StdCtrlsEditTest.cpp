// TEdit and TMemo over the edit window class.

#include <string>
#include <vector>

#include "StdCtrlsFixture.h"
#include "platform/vcl/native/EditCtl.h"

namespace {

// An edit that records the reflected notifications and text changes it gets.
class TRecordingEdit : public TEdit {
  ZV_CLASS(TRecordingEdit, TEdit)
  using TEdit::TEdit;
  std::vector<std::string> Log;

 protected:
  void Dispatch(TMessage& M) override {
    if (M.Msg == CN_COMMAND) Log.push_back("CN_COMMAND " + std::to_string(HIWORD(M.WParam)));
    if (M.Msg == CM_TEXTCHANGED) Log.push_back("CM_TEXTCHANGED");
    TEdit::Dispatch(M);
  }
  void Change() override {
    Log.push_back("Change");
    TEdit::Change();
  }
};

class EditControl : public StdCtrlsTest {};

TEST_F(EditControl, ChangeNotificationsAreReflectedToTheControl) {
  auto* E = Add<TRecordingEdit>(10, 10, 150, 21);
  int Changes = 0;
  E->OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, E);
    ++Changes;
  };
  ShowForm();
  E->SetFocus();
  E->Log.clear();
  THeadless::TypeText("ab");
  Pump();
  EXPECT_EQ(E->Text(), "ab");
  EXPECT_EQ(Changes, 2);
  const std::string Update = "CN_COMMAND " + std::to_string(EN_UPDATE);
  const std::string Change = "CN_COMMAND " + std::to_string(EN_CHANGE);
  EXPECT_EQ(E->Log, (std::vector<std::string>{Update, Change, "Change", Update, Change, "Change"}));
  // Setting the text tells the window's change and then the text change.
  E->Log.clear();
  E->SetText("set");
  EXPECT_EQ(E->Log, (std::vector<std::string>{Update, Change, "Change", "CM_TEXTCHANGED"}));
  EXPECT_EQ(Changes, 3);
  // No change of text, no notification.
  E->SetText("set");
  EXPECT_EQ(Changes, 3);
}

TEST_F(EditControl, PropertiesReachTheWindow) {
  auto* E = Add<TEdit>(10, 10, 150, 21);
  E->SetText("Mixed Case");
  E->SetMaxLength(12);
  ShowForm();
  HWND W = E->Handle();
  EXPECT_EQ(SendMessage(W, EM_GETLIMITTEXT, 0, 0), 12);
  E->SetFocus();
  SendMessage(W, EM_SETSEL, 10, 10);
  THeadless::TypeText("xyz");
  Pump();
  EXPECT_EQ(E->Text(), "Mixed Casexy");
  EXPECT_TRUE(E->Modified());

  // A new window converts the text and keeps the modified flag.
  E->SetCharCase(ecUpperCase);
  EXPECT_NE(E->Handle(), nullptr);
  EXPECT_EQ(E->Text(), "MIXED CASEXY");
  EXPECT_TRUE(GetWindowLongPtr(E->Handle(), GWL_STYLE) & ES_UPPERCASE);
  EXPECT_TRUE(E->Modified());
  E->SetModified(false);
  EXPECT_FALSE(E->Modified());

  E->SetReadOnly(true);
  E->SetFocus();
  THeadless::TypeText("q");
  Pump();
  EXPECT_EQ(E->Text(), "MIXED CASEXY");
  E->SetReadOnly(false);

  E->SetPasswordChar('#');
  EXPECT_EQ(SendMessage(E->Handle(), EM_GETPASSWORDCHAR, 0, 0), '#');
  EXPECT_EQ(E->Text(), "MIXED CASEXY");
}

TEST_F(EditControl, Selection) {
  auto* E = Add<TEdit>(10, 10, 150, 21);
  E->SetText("hello world");
  ShowForm();
  E->SetSelStart(6);
  E->SetSelLength(5);
  EXPECT_EQ(E->SelStart(), 6);
  EXPECT_EQ(E->SelLength(), 5);
  EXPECT_EQ(E->SelText(), "world");
  E->SetSelText("there");
  EXPECT_EQ(E->Text(), "hello there");
  EXPECT_EQ(E->SelStart(), 11);
  E->SelectAll();
  EXPECT_EQ(E->SelLength(), 11);
  E->CopyToClipboard();
  E->ClearSelection();
  EXPECT_EQ(E->Text(), "");
  E->PasteFromClipboard();
  EXPECT_EQ(E->Text(), "hello there");
  EXPECT_TRUE(E->CanUndo());
  E->Undo();
  EXPECT_EQ(E->Text(), "");
}

TEST_F(EditControl, AutoSelectOnTabButNotOnClick) {
  auto* A = Add<TEdit>(10, 10, 150, 21);
  auto* B = Add<TEdit>(10, 40, 150, 21);
  auto* C = Add<TEdit>(10, 70, 150, 21);
  A->SetText("first");
  B->SetText("second");
  C->SetText("third");
  C->SetAutoSelect(false);
  ShowForm();
  EXPECT_TRUE(A->Focused());
  Key(VK_TAB);
  EXPECT_TRUE(B->Focused());
  EXPECT_EQ(B->SelLength(), 6);
  Key(VK_TAB);
  EXPECT_TRUE(C->Focused());
  EXPECT_EQ(C->SelLength(), 0);
  // A click puts the caret; it does not select everything.
  ClickOn(A, 3, 5);
  EXPECT_TRUE(A->Focused());
  EXPECT_EQ(A->SelLength(), 0);
}

TEST_F(EditControl, AutoSizeFollowsTheFont) {
  auto* E = Add<TEdit>(10, 10, 150, 40);
  ShowForm();
  EXPECT_EQ(E->Height(), 13 + 8);
  E->Font()->SetHeight(-16);
  EXPECT_GT(E->Height(), 21);
  E->SetAutoSize(false);
  E->SetHeight(50);
  EXPECT_EQ(E->Height(), 50);
}

TEST_F(EditControl, ColourPaintsTheBackground) {
  auto* E = Add<TEdit>(10, 10, 150, 21);
  E->SetColor(clYellow);
  E->Font()->SetColor(clRed);
  E->SetText("WWW");
  ShowForm();
  E->SetSelStart(0);  // the focus selected everything
  E->Repaint();
  auto Shot = THeadless::Screenshot();
  TPoint P = E->ClientToScreen({E->ClientWidth() - 4, E->ClientHeight() / 2});
  EXPECT_EQ(Shot->PixelColor(P.X, P.Y), RGB(255, 255, 0));
  // Somewhere in the text there is red.
  bool Red = false;
  for (int X = 0; X < 30 && !Red; ++X)
    for (int Y = 0; Y < E->ClientHeight() && !Red; ++Y) {
      TPoint Q = E->ClientToScreen({X, Y});
      Red = Shot->PixelColor(Q.X, Q.Y) == RGB(255, 0, 0);
    }
  EXPECT_TRUE(Red);
}

TEST_F(EditControl, MemoLines) {
  auto* M = Add<TMemo>(10, 10, 200, 100);
  M->Lines()->Add("one");
  M->Lines()->Add("two");
  EXPECT_EQ(M->Text(), "one\r\ntwo");
  ShowForm();
  M->Lines()->Insert(1, "between");
  EXPECT_EQ(M->Lines()->Count(), 3);
  EXPECT_EQ(M->Lines()->Get(1), "between");
  M->Lines()->Delete(0);
  EXPECT_EQ(M->Text(), "between\r\ntwo");
  M->Lines()->SetStrings(1, "2");
  EXPECT_EQ(M->Lines()->Get(1), "2");
  M->SetText("a\r\nb\r\n");
  EXPECT_EQ(M->Lines()->Count(), 2);
  M->Lines()->Clear();
  EXPECT_EQ(M->Lines()->Count(), 0);
  EXPECT_EQ(SendMessage(M->Handle(), EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditControl, MemoStylesAndKeys) {
  auto* M = Add<TMemo>(10, 10, 80, 100);
  auto* Ok = Add<TButton>(10, 150, 75, 25);
  Ok->SetDefault(true);
  int Clicks = 0;
  Ok->OnClick = [&](TObject*) { ++Clicks; };
  M->SetText("alpha beta gamma delta epsilon");
  ShowForm();
  const DWORD Style = DWORD(GetWindowLongPtr(M->Handle(), GWL_STYLE));
  EXPECT_TRUE(Style & ES_MULTILINE);
  EXPECT_FALSE(Style & ES_AUTOHSCROLL);  // word wrap
  EXPECT_GT(SendMessage(M->Handle(), EM_GETLINECOUNT, 0, 0), 1);
  M->SetWordWrap(false);
  EXPECT_EQ(SendMessage(M->Handle(), EM_GETLINECOUNT, 0, 0), 1);
  M->SetScrollBars(ssBoth);
  EXPECT_TRUE(GetWindowLongPtr(M->Handle(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_TRUE(GetWindowLongPtr(M->Handle(), GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(M->Text(), "alpha beta gamma delta epsilon");

  // Enter makes a new line while the memo wants returns, and clicks the default button when not.
  M->SetText("");
  M->SetFocus();
  Key(VK_RETURN);
  EXPECT_EQ(M->Text(), "\r\n");
  EXPECT_EQ(Clicks, 0);
  M->SetWantReturns(false);
  Key(VK_RETURN);
  EXPECT_EQ(M->Text(), "\r\n");
  EXPECT_EQ(Clicks, 1);
  // Tab moves on unless the memo wants tabs.
  Key(VK_TAB);
  EXPECT_TRUE(Ok->Focused());
  M->SetWantTabs(true);
  M->SetFocus();
  Key(VK_TAB);
  EXPECT_TRUE(M->Focused());
  EXPECT_EQ(M->Text(), "\r\n\t");
}

}  // namespace
