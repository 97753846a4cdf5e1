// The framework's application: assembled by AppBuilder, built on the
// event-loop thread, then run until the last window is closed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/app/app_context.hpp"
#include "core/app/plugin_list.hpp"
#include "core/app/window_system.hpp"
#include "core/bridge/dispatcher.hpp"
#include "core/bridge/outcome.hpp"
#include "core/bridge/worker_pool.hpp"

namespace quillane {

enum class RunEvent { ready, exit };
using RunEventCallback = std::function<void(RunEvent)>;

class App {
 public:
  // The build: the event loop on the calling thread, the dispatcher over the
  // plugins and the context's authority, then each plugin initialised in
  // order. Throws StartupFailure ("error while running ...: " + cause).
  App(PluginList plugins, AppContext context, WindowSystem& windows);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the event loop; at its ready moment creates every window of the
  // context marked for creation. When the loop ends, every plugin's on_exit
  // runs in order. A window that cannot be created stops the loop and is
  // thrown afterwards as StartupFailure ("Failed to setup app: " + cause).
  void run(const RunEventCallback& on_event = {});

  const Dispatcher& dispatcher() const { return *dispatcher_; }

 private:
  void create_windows();
  void exit_plugins();

  PluginList plugins_;
  AppContext context_;
  WindowSystem& windows_;
  std::shared_ptr<WorkerPool> workers_;
  std::shared_ptr<const Dispatcher> dispatcher_;
  WindowServices services_;
  Outcome<> setup_;  // whether the windows were made
};

// The host framework's builder.
class AppBuilder {
 public:
  // The framework's defaults: no menu, no tray icon, no setup hook, no state
  // of the program's own, no event handler, and no command of the program's
  // own (the dispatcher answers any such name with "Command {} not found").
  static AppBuilder with_defaults() { return AppBuilder(); }

  AppBuilder& plugin(std::shared_ptr<Plugin> plugin);
  const PluginList& plugins() const { return plugins_; }

  std::unique_ptr<App> build(AppContext context, WindowSystem& windows) &&;

 private:
  AppBuilder() = default;
  PluginList plugins_;
};

}  // namespace quillane
