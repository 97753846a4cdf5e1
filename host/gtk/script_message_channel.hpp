// The page's calls with JSON arguments over WebKit's script message handler
// with reply, a faster way in than a fetch of the IPC scheme. Each message is turned into the same
// HTTP-shaped request the IPC scheme takes and answered from the same endpoint,
// so the key and origin checks are the same. Wire format: docs/ipc.md.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/app/window_system.hpp"
#include "core/ipc/wire_names.hpp"

namespace quillane::gtk {

inline constexpr const char* script_message_handler_name = wire::channels::script_message_handler;

struct ScriptMessageChannel {
  std::string ipc_base_url;                      // e.g. "quillane-ipc://localhost/"
  IpcHandler ipc;
  std::function<CallingContext()> calling_context;  // read when a message arrives
};

// Registers the handler on the manager; the channel lives as long as the manager.
void register_script_message_channel(WebKitUserContentManager* manager, ScriptMessageChannel channel);

}  // namespace quillane::gtk
