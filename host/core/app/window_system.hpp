// The platform under the framework: the event loop and the windows. GTK in
// the program, an HTTP server in the test host (tools/http_window_system.hpp);
// tests use a fake. Only the event-loop thread calls anything here but
// dispatch() (and the test host's stop(), which any thread may call).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/app/window_config.hpp"
#include "core/bridge/command.hpp"
#include "core/bridge/http_message.hpp"

namespace quillane {

using HttpReply = std::function<void(HttpResponse)>;
// The page's own files, answered where they are asked for.
using AssetHandler = std::function<HttpResponse(const HttpRequest&)>;
// The same, answered through the reply on a worker thread.
using AsyncAssetHandler = std::function<void(HttpRequest, HttpReply)>;
// The page's calls: the answer arrives through the reply, on any thread.
using IpcHandler = std::function<void(HttpRequest, CallingContext, HttpReply)>;

struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // 8 bits per channel, rows from the top
};


// Everything one window needs beside its record.
struct WindowServices {
  std::string asset_scheme;  // e.g. "quillane"; the page origin is asset_scheme + "://localhost"
  std::string ipc_scheme;    // e.g. "quillane-ipc"
  AsyncAssetHandler assets;
  IpcHandler ipc;
  std::vector<std::string> page_scripts;  // run before the page's own script, in order
  WindowIcon icon;
  std::string data_folder_name;  // the webview's data folder under the user's data folder
  // Called on the event-loop thread when a webview's page gives way to
  // another document (a reload): what the bridge held for that page goes.
  std::function<void(const std::string& webview_label)> page_gone;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Sets up the event loop on the calling thread, which thereby becomes the
  // event-loop thread. Throws std::exception on failure.
  virtual void create_event_loop() = 0;

  // Runs the event loop: on_ready once when it runs, then until the last
  // window is closed or stop() is called.
  virtual void run(std::function<void()> on_ready) = 0;
  virtual void stop() = 0;

  // Creates one window with its webview loading window.url. Throws on failure.
  virtual void create_window(const WindowConfig& window, const WindowServices& services) = 0;

  // Runs work on the event-loop thread soon; callable from any thread.
  virtual void dispatch(std::function<void()> work) = 0;
};

}  // namespace quillane
