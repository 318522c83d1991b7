#pragma once
// Unit start-up and shut-down: each unit registers an initialization and a finalization under its name,
// with the names of the units it uses. InitializeUnits runs the initializations once, every unit after
// the units it uses (units that do not depend on each other in registration order); FinalizeUnits runs
// the finalizations in the reverse order. The order of C++ static initializers never matters.
//
// Registering: a unit's .cpp defines a function that registers it, e.g.
//
//   void RegisterGridUnit() {
//     RegisterUnit("zvGrid", {"Classes", "Graphics"}, [] { /* start-up */ }, [] { /* shut-down */ });
//   }
//
// and the layer gathers its units in one function (RegisterVclUnits(), ...) that the program calls
// before InitializeUnits(). The explicit call is what keeps the unit: a static registrar object alone in
// an object file of a static library is dropped by the linker when nothing else in that file is
// referenced. TUnitRegistrar may still be used in a file that something references anyway, or in an
// OBJECT library. Registering a name again is harmless: the first registration stays.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

using TUnitProc = std::function<void()>;

struct TUnit {
  std::string Name;
  std::vector<std::string> Uses;
  TUnitProc Initialization;  // may be empty
  TUnitProc Finalization;    // may be empty
};

class TUnitRegistry {
 public:
  void Register(TUnit Unit);
  bool IsRegistered(std::string_view Name) const;
  bool IsInitialized(std::string_view Name) const;

  // Runs the initializations not run yet. A unit that uses an unregistered unit, or a cycle of uses,
  // raises EInvalidOperation naming the units before any initialization runs. When an initialization
  // raises, the units initialized so far stay initialized (FinalizeUnits finalizes them).
  void Initialize();
  // Runs the finalizations of the initialized units, last initialized first, each once, all of them
  // even when one raises (the first exception is raised again at the end).
  void Finalize();

 private:
  int IndexOf(std::string_view Name) const;
  std::vector<int> InitializationOrder() const;

  std::vector<TUnit> FUnits;
  std::vector<bool> FInitialized;
  std::vector<int> FInitOrder;  // indexes in the order they were initialized
  bool FRunning = false;
};

// The program's units.
TUnitRegistry& Units();
void RegisterUnit(std::string Name, std::vector<std::string> Uses, TUnitProc Initialization,
                  TUnitProc Finalization = {});
void InitializeUnits();
void FinalizeUnits();

struct TUnitRegistrar {
  TUnitRegistrar(std::string Name, std::vector<std::string> Uses, TUnitProc Initialization,
                 TUnitProc Finalization = {}) {
    RegisterUnit(std::move(Name), std::move(Uses), std::move(Initialization), std::move(Finalization));
  }
};
