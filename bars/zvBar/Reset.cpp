// The way back to the designed bars: a private copy of the manager read from its owner form's own
// definition, the reset of one bar (links, and with a full reset its settings) and of the usage data.

#include <set>

#include "bars/zvBar.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Filer.h"
#include "platform/base/Format.h"
#include "platform/base/FormText.h"
#include "platform/base/Guards.h"
#include "platform/base/Resources.h"
#include "platform/base/StringTable.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Windows.h"

bool ResetCopy = false;
bool Resetting = false;

namespace {

const TResourceStringEntry LayoutStrings[] = {
    {SzvBarResetBarQuestion, "Are you sure you want to reset the changes made to the '%s' toolbar?"},
    {SzvBarResetUsageQuestion,
     "This will delete the record of the commands you've used in this application and restore the default set "
     "of visible commands to the menus and toolbars. It will not undo any explicit customizations.   Are you "
     "sure you want to proceed?"},
};

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Lines;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos) End = Text.size();
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Lines;
}

// An event binding: a trimmed line "On" followed by an upper-case letter (OneOnRow is a property).
bool IsEventLine(const std::string& Line) {
  std::string T = TrimLeft(Line);
  return T.size() > 2 && T[0] == 'O' && T[1] == 'n' && T[2] >= 'A' && T[2] <= 'Z';
}

bool IsFormSizeLine(const std::string& Line) {
  if (Line.size() < 3) return false;
  std::string_view Rest = std::string_view(Line).substr(2);
  for (std::string_view Head : {"Width =", "Height =", "ClientWidth =", "ClientHeight ="})
    if (Rest.starts_with(Head)) return true;
  return false;
}

// The text of a form holding only the manager's definition, event bindings left out; empty when the
// definition holds no such manager.
std::string ResetCopyText(const std::string& FormText, TzvBarManager* AManager) {
  std::vector<std::string> Lines = SplitLines(FormText);
  std::string Text = "object TempForm: TzvBarTempForm\n";
  int Sizes = 0;
  for (size_t I = 1; I < Lines.size() && Sizes < 2; ++I)
    if (IsFormSizeLine(Lines[I])) {
      Text += Lines[I] + "\n";
      ++Sizes;
    }
  const std::string Header = "object " + AManager->Name() + ": " + AManager->ClassName();
  for (size_t I = 5; I < Lines.size(); ++I) {
    if (Trim(Lines[I]) != Header) continue;
    const std::string End = Lines[I].substr(0, Lines[I].find('o')) + "end";
    for (size_t J = I; J < Lines.size(); ++J) {
      if (!IsEventLine(Lines[J])) Text += Lines[J] + "\n";
      if (Lines[J] == End) return Text + "end\n";
    }
    return {};
  }
  return {};
}

// The copy's manager of AManager's name; nullptr when the copy holds none.
TzvBarManager* CopyManager(TComponent* Copy, TzvBarManager* AManager) {
  return Copy ? dynamic_cast<TzvBarManager*>(Copy->FindComponent(AManager->Name())) : nullptr;
}

// Gives a flag its value for a scope and clears it on every path.
class TFlagSet {
 public:
  explicit TFlagSet(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagSet() { FFlag = false; }
  TFlagSet(const TFlagSet&) = delete;
  TFlagSet& operator=(const TFlagSet&) = delete;

 private:
  bool& FFlag;
};

// The sub items reachable from ALinks take their links and usage from the copy's sub items of the same
// name, and so on down; each sub item once.
void ResetSubItems(TzvBarItemLinks* ALinks, TzvBarManager* ACopy, std::set<TzvBarItem*>& Done) {
  for (int I = 0; I < ALinks->Count(); ++I) {
    auto* Sub = dynamic_cast<TCustomzvBarSubItem*>(ALinks->Items(I)->Item());
    if (!Sub || Sub->Name().empty() || !Done.insert(Sub).second) continue;
    auto* Source = dynamic_cast<TCustomzvBarSubItem*>(ACopy->FindItemByName(Sub->Name()));
    if (!Source) continue;
    Sub->ItemLinks()->Assign(Source->ItemLinks());
    Sub->ItemLinks()->CopyUsage(Source->ItemLinks());
    ResetSubItems(Sub->ItemLinks(), ACopy, Done);
  }
}

void ResetSubItems(TzvBarItemLinks* ALinks, TzvBarManager* ACopy) {
  std::set<TzvBarItem*> Done;
  ResetSubItems(ALinks, ACopy, Done);
}

// Sets the manager's update lock and gives it its earlier state back on every path.
class TManagerLock {
 public:
  explicit TManagerLock(TzvBarManager* M) : FManager(M), FWas(M->UpdateLocked()) { M->SetLockUpdate(true); }
  ~TManagerLock() { FManager->SetLockUpdate(FWas); }
  TManagerLock(const TManagerLock&) = delete;
  TManagerLock& operator=(const TManagerLock&) = delete;

 private:
  TzvBarManager* FManager;
  bool FWas;
};

}  // namespace

void RegisterBarLayoutStrings() { RegisterResourceStrings(LayoutStrings); }

TzvBarTempForm* CreateResetCopy(TzvBarManager* AManager) {
  TCustomForm* Owner = AManager ? AManager->OwnerForm() : nullptr;
  if (!Owner) return nullptr;
  std::optional<TResourceBytes> Resource = FindResource(Owner->ClassName(), FormResourceType);
  if (!Resource) return nullptr;
  Screen->SetCursor(crHourGlass);
  TScopeExit Cursor([] { Screen->SetCursor(crDefault); });
  // The written form of the definition: one property a line, indented by two blanks a level, whatever
  // layout the embedded text has.
  std::string_view Source(reinterpret_cast<const char*>(Resource->data()), Resource->size());
  std::string Text = ResetCopyText(WriteFormText(ParseFormText(Source)), AManager);
  if (Text.empty()) return nullptr;
  TClass ManagerClass = AManager->ClassType();
  const bool Registered = GetClass(ManagerClass->ClassName()) != nullptr;
  if (!Registered) RegisterClass(ManagerClass);
  TScopeExit Unregister([&] {
    if (!Registered) UnRegisterClass(ManagerClass);
  });
  auto* Form = New<TzvBarTempForm>(nullptr, 0);
  try {
    TFlagSet Copying(ResetCopy);
    ReadComponent(Text, Form);
  } catch (...) {
    Form->Free();
    throw;
  }
  if (TzvBarManager* Copy = CopyManager(Form, AManager)) {
    Copy->SetStoreInIniFile(false);
    Copy->SetStoreInRegistry(false);
  }
  return Form;
}

void TzvBar::Reset() {
  TzvBarManager* M = BarManager();
  if (!M) return;
  TOwned<TzvBarTempForm> Copy(CreateResetCopy(M));
  TzvBarManager* CM = CopyManager(Copy.get(), M);
  if (!CM || CM->Bars()->Count() < Index() + 1) return;
  TzvBar* Source = CM->Bars()->Items(Index());
  M->DoBarBeforeReset(this);
  if (M->UseFullReset()) {
    TManagerLock Lock(M);
    bool WasVisible = FVisible;
    SetVisible(false);
    {
      TFlagSet Copying(Resetting);
      Assign(Source);
      FItemLinks->CopyUsage(Source->ItemLinks());
      ResetSubItems(FItemLinks, CM);
    }
    SetVisible(WasVisible);
  } else {
    const bool Was = FLockUpdate;
    SetLockUpdate(true);
    TScopeExit Unlock([&] { SetLockUpdate(Was); });
    TFlagSet Copying(Resetting);
    FItemLinks->Assign(Source->ItemLinks());
    FItemLinks->CopyUsage(Source->ItemLinks());
    ResetSubItems(FItemLinks, CM);
  }
  M->DoBarAfterReset(this);
}

void ConfirmResetBar(TzvBar* ABar) {
  std::string Text = Format(LoadStr(SzvBarResetBarQuestion), {ABar->Caption()});
  if (Application->MessageBox(Text, Application->Title(), MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK) ABar->Reset();
}

void ResetUsageData(TzvBarManager* AManager) {
  TManagerLock Lock(AManager);
  TOwned<TzvBarTempForm> Copy(CreateResetCopy(AManager));
  TzvBarManager* CM = CopyManager(Copy.get(), AManager);
  if (!CM) return;
  for (int I = 0; I < AManager->ItemCount(); ++I) {
    auto* Sub = dynamic_cast<TCustomzvBarSubItem*>(AManager->GetItem(I));
    if (!Sub || Sub->Name().empty()) continue;
    if (auto* Source = dynamic_cast<TCustomzvBarSubItem*>(Copy->FindComponent(Sub->Name())))
      Sub->ItemLinks()->CopyUsage(Source->ItemLinks());
  }
  for (int I = 0; I < AManager->Bars()->Count() && I < CM->Bars()->Count(); ++I)
    AManager->Bars()->Items(I)->ItemLinks()->CopyUsage(CM->Bars()->Items(I)->ItemLinks());
}

void ConfirmResetUsageData(TzvBarManager* AManager) {
  if (Application->MessageBox(LoadStr(SzvBarResetUsageQuestion), Application->Title(),
                              MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES)
    ResetUsageData(AManager);
}
