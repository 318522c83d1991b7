// The X11 backend (stub until the real one lands).

#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

std::unique_ptr<TBackend> CreateX11Backend(const char*) { return nullptr; }

}  // namespace zv::win
