#include "TreeListFixture.h"
#include "support/FreshApplication.h"

#include "platform/base/Modules.h"
#include "platform/win/Headless.h"
#include "platform/win/Paint.h"

void TreeListTest::SetUp() {
  THeadless::Reset();
  static bool Initialized = [] {
    RegisterVclUnits();
    RegisterEditorUnits();
    RegisterTreeListUnits();
    InitializeUnits();
    return true;
  }();
  (void)Initialized;
  RenewApplication();
}

void TreeListTest::TearDown() {
  RenewApplication();
}

TForm* TreeListTest::NewForm(int Width, int Height) {
  auto* Form = New<TForm>(Application, 0);
  Form->SetBounds(50, 50, Width, Height);
  Form->Show();
  Pump();
  return Form;
}

TTestTreeList* TreeListTest::NewTree(int Width, int Height) { return NewTreeOf<TTestTreeList>(Width, Height); }

void TreeListTest::Place(TCustomzvTreeList* Tree, int Width, int Height) {
  Tree->SetBounds(0, 0, Width, Height);
  Tree->SetParent(static_cast<TWinControl*>(Tree->Owner()));
  Tree->LayoutChanged();
  Pump();
}

int TreeListTest::MeasuredTextHeight(TFont* Font) {
  TCanvas* Canvas = New<TCanvas>();
  HDC DC = GetDC(nullptr);
  Canvas->SetHandle(DC);
  Canvas->Font()->Assign(Font);
  int Height = Canvas->TextHeight("Wg");
  Canvas->SetHandle(nullptr);
  Canvas->Free();
  ReleaseDC(nullptr, DC);
  return Height;
}

void TreeListTest::Pump() { Application->ProcessMessages(); }

std::string TreeListTest::Shape(TCustomzvTreeList* Tree) {
  std::string Result;
  for (int I = 0; I < Tree->GetVisibleNodeCount(); ++I) {
    if (!Result.empty()) Result += ' ';
    Result += Tree->GetVisibleNode(I)->Strings(0);
  }
  return Result;
}

void TreeListTest::Fill(TTestTreeList* Tree, const std::vector<std::string>& Names) {
  std::map<std::string, TzvTreeListNode*> ByName;
  for (const auto& Name : Names) {
    auto Slash = Name.rfind('/');
    TzvTreeListNode* Node =
        Slash == std::string::npos ? Tree->Add() : ByName.at(Name.substr(0, Slash))->AddChild();
    Node->SetStrings(0, Name.substr(Slash == std::string::npos ? 0 : Slash + 1));
    ByName[Name] = Node;
  }
}
