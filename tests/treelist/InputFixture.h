#pragma once
// A painting tree list that keeps its selection in a set (asking CanNodeSelected), records the drag slots,
// header clicks, best fits and each paint's clip box; and a fixture that drives it with the window server's
// scripted mouse and keys.

#include <algorithm>
#include <exception>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "PaintFixture.h"
#include "editors/zvEditor.h"
#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "platform/win/Paint.h"

// The modifier keys the scripted presses carry.
inline constexpr UINT Shift = THeadless::Shift, Ctrl = THeadless::Ctrl;

// A text editor that records the host's calls of its closing steps and may refuse its value.
class TRecordingEdit : public TzvInplaceTextEdit {
  ZV_CLASS(TRecordingEdit, TzvInplaceTextEdit)
  using TzvInplaceTextEdit::TzvInplaceTextEdit;
  std::vector<std::string>* Log = nullptr;
  bool Refuse = false;
  void ValidateEdit() override {
    if (Log) Log->push_back("validate");
    if (Refuse) throw EConvertError("bad value");
  }
  void GetEditValue(std::string& Text) override {
    if (Log) Log->push_back(Closing() ? "value while closing" : "value");
    TzvInplaceTextEdit::GetEditValue(Text);
  }
};

class TInputTreeList : public TPaintTreeList {
  ZV_CLASS(TInputTreeList, TPaintTreeList)
  using TPaintTreeList::TPaintTreeList;

  std::vector<std::string> Slots;  // drag slots, header clicks and best fits, in order
  std::vector<TRect> ClipBoxes;    // of each paint
  std::function<void(TzvTreeListNode*)> OnSelecting;  // runs before a node joins the selection (may raise)
  std::function<void(int)> OnHeaderClicked;

  std::vector<TzvTreeListNode*> Order;  // the selected nodes in the order they were selected
  TzvTreeListNode* GetSelectedNode(int Index) override {
    return Index >= 0 && Index < int(Order.size()) ? Order[size_t(Index)] : nullptr;
  }
  void SetNodeSelected(TzvTreeListNode* Node, bool Value) override {
    if (Value) {
      if (Selection.count(Node) || !CanNodeSelected(Node)) return;
      if (OnSelecting) OnSelecting(Node);
      Selection.insert(Node);
      Order.push_back(Node);
    } else {
      Selection.erase(Node);
      Order.erase(std::remove(Order.begin(), Order.end(), Node), Order.end());
    }
    InvalidateNode(Node, false);
    TPaintTreeList::SetNodeSelected(Node, Value);
  }
  void ClearSelection() override {
    for (auto* Node : Selection) InvalidateNode(Node, false);
    Selection.clear();
    Order.clear();
    TPaintTreeList::ClearSelection();
  }
  void StartBandDragging(int Band) override { Slots.push_back("start band " + std::to_string(Band)); }
  void StartHeaderDragging(int Column) override { Slots.push_back("start header " + std::to_string(Column)); }
  void BestFitColumn(int Column) override { Slots.push_back("best fit " + std::to_string(Column)); }
  void BestFitBand(int Band) override { Slots.push_back("best fit band " + std::to_string(Band)); }
  void DoHeaderClick(int Column) override {
    Slots.push_back("header " + std::to_string(Column) + (SortCtrl() ? " ctrl" : "") + (SortShift() ? " shift" : ""));
    if (OnHeaderClicked) OnHeaderClicked(Column);
  }
  void DoHeaderButtonClick() override { Slots.push_back("header button"); }
  std::set<int> NoTabStop;
  bool GetColumnTabStop(int Column) override { return NoTabStop.count(Column) == 0; }

  // Editing: the editor starts from the cell's text; applied texts are recorded as "node:column=text".
  std::vector<std::string> EditLog;
  std::vector<std::string> Applied;
  bool RefuseValue = false;
  TzvInplaceEdit* CreateEditor(int) override {
    auto* Editor = New<TRecordingEdit>(this);
    Editor->Log = &EditLog;
    return Editor;
  }
  void GetEditText(std::string& Text) override {
    Text = FocusedNode() ? GetNodeText(FocusedNode(), GetFocusedAbsoluteIndex()) : "";
  }
  void ApplyEditText(TzvTreeListNode* Node, int Column, const std::string& Text) override {
    Applied.push_back(Node->Strings(0) + ":" + std::to_string(Column) + "=" + Text);
    TPaintTreeList::ApplyEditText(Node, Column, Text);
  }
  TRecordingEdit* Editor() const { return static_cast<TRecordingEdit*>(InplaceEditor()); }

 protected:
  void Paint() override {
    TRect R{};
    GetClipBox(Canvas()->Handle(), &R);
    ClipBoxes.push_back(R);
    TPaintTreeList::Paint();
  }
};

class InputTest : public PaintTest {
 public:
  using PaintTest::Other;
  using PaintTest::Pump;
  TInputTreeList* In = nullptr;
  std::vector<std::string> Errors;  // exceptions that reached the application

  // Roots r0 .. r<Count-1> (texts "r0" .. in column 0, "x0" .. in column 1); r1 has children c0 .. c2.
  void MakeInput(int Count = 12, std::vector<int> Widths = {80, 80}, int Width = 250, int Height = 150) {
    Form = NewForm(Width + 120, Height + 40);
    In = New<TInputTreeList>(Form);
    Tree = In;
    std::vector<TColumnDecl> Columns;
    int Total = 0;
    for (int W : Widths) {
      Columns.push_back({0, 0, W});
      Total += W;
    }
    In->Declare({{Total}}, Columns);
    Place(In, Width, Height);
    Other = New<TEdit>(Form);
    Other->SetParent(Form);
    Other->SetBounds(Width + 10, 10, 100, 21);
    for (int I = 0; I < Count; ++I) {
      auto* Node = In->Add();
      Node->SetStrings(0, "r" + std::to_string(I));
      Node->SetStrings(1, "x" + std::to_string(I));
      if (I == 1)
        for (int C = 0; C < 3; ++C) Node->AddChild()->SetStrings(0, "c" + std::to_string(C));
    }
    In->SetTLOptions(tloColumnSizing | tloColumnMoving | tloEditing | tloTabThrough | tloMultiSelect);
    Application->OnException = [this](TObject*, Exception& E) { Errors.push_back(E.Message()); };
    In->SetFocus();
    Pump();
  }
  TzvTreeListNode* Named(const std::string& Name) {
    for (auto* N = In->GetFirstNode(); N; N = N->GetNext())
      if (N->Strings(0) == Name) return N;
    return nullptr;
  }
  // Names of the selected nodes in display order.
  std::string Selected() {
    std::string S;
    for (auto* N = In->GetFirstNode(); N; N = N->GetNext())
      if (In->Selection.count(N)) S += (S.empty() ? "" : " ") + N->Strings(0);
    return S;
  }
  std::string FocusedName() { return In->FocusedNode() ? In->FocusedNode()->Strings(0) : "-"; }
  void Key(UINT VirtKey, UINT Modifiers = 0) {
    THeadless::KeyPress(VirtKey, Modifiers);
    Pump();
  }
  TPoint Screen(int X, int Y) { return In->ClientToScreen({X, Y}); }
  void Settle() {
    THeadless::RunFor(GetDoubleClickTime() + 10);
    Pump();
  }
  // Each press comes after the double-click time, so none pairs with the one before.
  void ClickAt(int X, int Y, UINT Modifiers = 0, UINT Button = VK_LBUTTON) {
    Settle();
    TPoint P = Screen(X, Y);
    THeadless::Click(P.X, P.Y, Button, Modifiers);
    Pump();
  }
  void Press(int X, int Y, UINT Button = VK_LBUTTON) {
    Settle();
    TPoint P = Screen(X, Y);
    THeadless::MouseMove(P.X, P.Y);
    THeadless::MouseDown(Button);
    Pump();
  }
  void MoveTo(int X, int Y) {
    TPoint P = Screen(X, Y);
    THeadless::MouseMove(P.X, P.Y);
    Pump();
  }
  void Release(UINT Button = VK_LBUTTON) {
    THeadless::MouseUp(Button);
    Pump();
  }
  // The middle of row Index in column Column (visible index), in client coordinates.
  TPoint CellPoint(int Index, int Column = 0) {
    TzvTreeListNode* Node = In->GetVisibleNode(Index);
    TRect R;
    In->GetCellRect(Node, Column, R);
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  }
  TzvTreeListDrawInfo Areas() {
    TzvTreeListDrawInfo D;
    In->CalcDrawInfo(D);
    return D;
  }
};
