#include "platform/base/Modules.h"

#include <exception>

#include "platform/base/Exceptions.h"

namespace {

// Clears a flag on every path out.
struct TRunningFlag {
  explicit TRunningFlag(bool& F) : Flag(F) { Flag = true; }
  ~TRunningFlag() { Flag = false; }
  TRunningFlag(const TRunningFlag&) = delete;
  TRunningFlag& operator=(const TRunningFlag&) = delete;
  bool& Flag;
};

}  // namespace

void TUnitRegistry::Register(TUnit Unit) {
  if (IndexOf(Unit.Name) >= 0) return;
  FUnits.push_back(std::move(Unit));
  FInitialized.push_back(false);
}

int TUnitRegistry::IndexOf(std::string_view Name) const {
  for (size_t I = 0; I < FUnits.size(); ++I)
    if (FUnits[I].Name == Name) return int(I);
  return -1;
}

bool TUnitRegistry::IsRegistered(std::string_view Name) const { return IndexOf(Name) >= 0; }

bool TUnitRegistry::IsInitialized(std::string_view Name) const {
  int I = IndexOf(Name);
  return I >= 0 && FInitialized[size_t(I)];
}

std::vector<int> TUnitRegistry::InitializationOrder() const {
  enum TMark { Unvisited, Visiting, Done };
  std::vector<TMark> Marks(FUnits.size(), Unvisited);
  std::vector<int> Order;
  std::vector<int> Path;  // the chain being visited, to name a cycle

  std::function<void(int)> Visit = [&](int U) {
    if (Marks[size_t(U)] == Done) return;
    if (Marks[size_t(U)] == Visiting) {
      std::string Cycle;
      size_t From = 0;
      while (Path[From] != U) ++From;
      for (size_t I = From; I < Path.size(); ++I) Cycle += FUnits[size_t(Path[I])].Name + " -> ";
      throw EInvalidOperation("Circular unit reference: " + Cycle + FUnits[size_t(U)].Name);
    }
    Marks[size_t(U)] = Visiting;
    Path.push_back(U);
    for (const std::string& Used : FUnits[size_t(U)].Uses) {
      int D = IndexOf(Used);
      if (D < 0) throw EInvalidOperation("Unit " + FUnits[size_t(U)].Name + " uses unknown unit " + Used);
      Visit(D);
    }
    Path.pop_back();
    Marks[size_t(U)] = Done;
    Order.push_back(U);
  };
  for (size_t U = 0; U < FUnits.size(); ++U) Visit(int(U));
  return Order;
}

void TUnitRegistry::Initialize() {
  if (FRunning) throw EInvalidOperation("Units are already being initialized or finalized");
  TRunningFlag Running(FRunning);
  // An initialization may register more units: go round until every unit has run.
  for (;;) {
    std::vector<int> Order = InitializationOrder();
    bool Ran = false;
    for (int U : Order) {
      if (FInitialized[size_t(U)]) continue;
      // Copied: an initialization that registers units may move the vector.
      TUnitProc Init = FUnits[size_t(U)].Initialization;
      if (Init) Init();
      FInitialized[size_t(U)] = true;
      FInitOrder.push_back(U);
      Ran = true;
    }
    if (!Ran) break;
  }
}

void TUnitRegistry::Finalize() {
  if (FRunning) throw EInvalidOperation("Units are already being initialized or finalized");
  TRunningFlag Running(FRunning);
  std::exception_ptr First;
  while (!FInitOrder.empty()) {
    int U = FInitOrder.back();
    FInitOrder.pop_back();
    FInitialized[size_t(U)] = false;
    TUnitProc Fin = FUnits[size_t(U)].Finalization;
    try {
      if (Fin) Fin();
    } catch (...) {
      if (!First) First = std::current_exception();
    }
  }
  if (First) std::rethrow_exception(First);
}

TUnitRegistry& Units() {
  static TUnitRegistry Registry;
  return Registry;
}

void RegisterUnit(std::string Name, std::vector<std::string> Uses, TUnitProc Initialization, TUnitProc Finalization) {
  Units().Register(TUnit{std::move(Name), std::move(Uses), std::move(Initialization), std::move(Finalization)});
}

void InitializeUnits() { Units().Initialize(); }

void FinalizeUnits() { Units().Finalize(); }
