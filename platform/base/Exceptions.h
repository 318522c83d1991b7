#pragma once
// The exception classes of the class library. Raise with `throw EKind("text")`; catch by reference.

#include <exception>
#include <string>

#include "platform/base/Object.h"

class Exception : public TObject, public std::exception {
  ZV_CLASS(Exception, TObject)
  explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
  Exception(std::string Message, int HelpContext) : FMessage(std::move(Message)), FHelpContext(HelpContext) {}

  const std::string& Message() const noexcept { return FMessage; }
  void SetMessage(std::string Value) { FMessage = std::move(Value); }
  int HelpContext() const noexcept { return FHelpContext; }
  void SetHelpContext(int Value) noexcept { FHelpContext = Value; }

  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
  int FHelpContext = 0;
};

using ExceptClass = TClass;

// Declares an exception class that takes its parent's constructors.
#define ZV_EXCEPTION(Self, Parent) \
  class Self : public Parent {     \
    ZV_CLASS(Self, Parent)         \
    using Parent::Parent;          \
  };

// The silent exception: the application's handler shows nothing for it.
ZV_EXCEPTION(EAbort, Exception)
ZV_EXCEPTION(EConvertError, Exception)
ZV_EXCEPTION(EInvalidCast, Exception)
ZV_EXCEPTION(EListError, Exception)
ZV_EXCEPTION(EStringListError, EListError)
ZV_EXCEPTION(EComponentError, Exception)
ZV_EXCEPTION(EStreamError, Exception)
ZV_EXCEPTION(EFCreateError, EStreamError)
ZV_EXCEPTION(EFOpenError, EStreamError)
ZV_EXCEPTION(EFilerError, EStreamError)
ZV_EXCEPTION(EReadError, EFilerError)
ZV_EXCEPTION(EWriteError, EFilerError)
ZV_EXCEPTION(EClassNotFound, EFilerError)
ZV_EXCEPTION(EInvalidOperation, Exception)
ZV_EXCEPTION(EInvalidPointer, Exception)
ZV_EXCEPTION(EVariantError, Exception)
ZV_EXCEPTION(EOutOfMemory, Exception)
ZV_EXCEPTION(EOutOfResources, EOutOfMemory)
ZV_EXCEPTION(EInvalidGraphic, Exception)
ZV_EXCEPTION(EInvalidGraphicOperation, Exception)
ZV_EXCEPTION(EIntError, Exception)
ZV_EXCEPTION(EDivByZero, EIntError)
ZV_EXCEPTION(ERangeError, EIntError)
ZV_EXCEPTION(EMathError, Exception)
ZV_EXCEPTION(EZeroDivide, EMathError)
ZV_EXCEPTION(EOverflow, EMathError)
ZV_EXCEPTION(EInvalidArgument, EMathError)
ZV_EXCEPTION(EOSError, Exception)
ZV_EXCEPTION(EPropertyError, Exception)
ZV_EXCEPTION(EMenuError, Exception)
// A value typed into a data-aware edit that its mask or field refuses.
ZV_EXCEPTION(EDBEditError, Exception)

// Raises the silent EAbort.
[[noreturn]] void Abort();
