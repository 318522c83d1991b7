#pragma once
// TPersistent: the root of everything that can be assigned and streamed.

#include <functional>
#include <string>

#include "platform/base/Object.h"

// The plain event: only the sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TFiler;
class TReader;
class TWriter;

class TPersistent : public TObject {
  ZV_CLASS(TPersistent, TObject)
  TPersistent() = default;
  // Persistent objects are copied with Assign, never by value.
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;

  // Copies Source into this object. A class that does not know Source leaves it to Source's AssignTo;
  // when neither side knows the other, EConvertError "Cannot assign a X to a Y" is raised.
  virtual void Assign(TPersistent* Source);

  // The dotted path a designer shows: the owner's path, a dot, then this class's name.
  virtual std::string GetNamePath();

  // Public so the filer and the writer can reach them for any instance.
  virtual void DefineProperties(TFiler* Filer);
  virtual TPersistent* GetOwner();

 protected:
  // Copies this object into Dest; the default says it cannot.
  virtual void AssignTo(TPersistent* Dest);

 private:
  [[noreturn]] void AssignError(TPersistent* Source);
};
