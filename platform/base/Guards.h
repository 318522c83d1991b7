#pragma once
// Scope guards: state set for a block and put back on every way out of it, exceptions included.
//
//   TFlagScope Busy(FBusy, true);   // FBusy is true inside, its old value comes back on leaving
//   TUpdateScope Batch(Items);      // Items->BeginUpdate() now, Items->EndUpdate() on leaving
//   TScopeExit Done([&] { ... });   // runs the action on leaving
//
// A flag comes back to the value it had, not to false, so guards of one flag nest. The end action of
// TUpdateScope and TScopeExit may raise: leaving normally, the exception goes on to the caller as from
// a finally block; while another exception is already unwinding the block, the end action's exception
// is dropped so that the first one, the cause, reaches the handler.

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// Sets a variable for the scope and restores the value it had.
template <class T>
class [[nodiscard]] TFlagScope {
 public:
  TFlagScope(T& Variable, std::type_identity_t<T> Value) : FVariable(Variable), FOld(std::exchange(Variable, std::move(Value))) {}
  ~TFlagScope() { FVariable = std::move(FOld); }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  T& FVariable;
  T FOld;
};

// Runs an action when the scope is left.
template <class F>
class [[nodiscard]] TScopeExit {
 public:
  explicit TScopeExit(F Action) : FAction(std::move(Action)), FUncaught(std::uncaught_exceptions()) {}
  ~TScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() <= FUncaught) {
      FAction();
      return;
    }
    try {
      FAction();
    } catch (...) {
    }
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F FAction;
  int FUncaught;
};

// A BeginUpdate/EndUpdate bracket around the scope, for anything that counts its updates (string
// lists, collections, tree nodes, ...). Takes a pointer (nullptr: nothing to bracket) or a reference.
template <class T>
class [[nodiscard]] TUpdateScope {
 public:
  explicit TUpdateScope(T* Object) : FObject(Object), FUncaught(std::uncaught_exceptions()) {
    if (FObject) FObject->BeginUpdate();
  }
  explicit TUpdateScope(T& Object) : TUpdateScope(std::addressof(Object)) {}
  ~TUpdateScope() noexcept(false) {
    if (!FObject) return;
    if (std::uncaught_exceptions() <= FUncaught) {
      FObject->EndUpdate();
      return;
    }
    try {
      FObject->EndUpdate();
    } catch (...) {
    }
  }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  T* FObject;
  int FUncaught;
};
