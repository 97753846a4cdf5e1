/*
 * Builds and runs the application. The constructor creates the event loop, a worker pool and a
 * dispatcher over the plugins with the context's authority, fills the window services from the
 * context, then initialises each plugin. Any failure there becomes a StartupFailure. run hands the
 * window system a ready callback that creates the windows. A window failure is only recorded and
 * the loop stopped; once the loop ends, the exit event, pages_gone and every plugin's exit run
 * before that failure is thrown.
 */
#include "core/app/app.hpp"

#include <exception>

#include "core/app/startup_failure.hpp"
#include "core/bridge/failure_text.hpp"

namespace quillane {
namespace {

// Every asset request is answered as a task on a worker, never on the event-loop thread.
AsyncAssetHandler serve_on_workers(AssetHandler assets, std::shared_ptr<WorkerPool> workers) {
  // No asset handler in the context leaves the services without one.
  if (!assets) return {};
  // One const copy is shared by every posted task.
  auto shared = std::make_shared<const AssetHandler>(std::move(assets));
  return [shared, workers = std::move(workers)](HttpRequest request, HttpReply reply) {
    workers->post([shared, request = std::move(request), reply = std::move(reply)] {
      HttpResponse response;
      try {
        response = (*shared)(request);
      } catch (const std::exception& e) {
        response.status = 500;
        response.headers["Content-Type"] = "text/plain";
        const std::string text = e.what();
        response.body.assign(text.begin(), text.end());
      }
      reply(std::move(response));
    });
  };
}

}  // namespace

App::App(PluginList plugins, AppContext context, WindowSystem& windows)
    : plugins_(std::move(plugins)), context_(std::move(context)), windows_(windows) {
  try {
    windows_.create_event_loop();
    workers_ = std::make_shared<WorkerPool>();
    dispatcher_ = std::make_shared<Dispatcher>(plugins_.items(), context_.authority, workers_);
    services_.asset_scheme = context_.asset_scheme;
    services_.ipc_scheme = context_.ipc_scheme;
    services_.assets = serve_on_workers(context_.assets, workers_);
    // Without connect_bridge, services_.ipc keeps its default.
    if (context_.connect_bridge) services_.ipc = context_.connect_bridge(dispatcher_);
    services_.page_scripts = plugins_.page_scripts();
    services_.page_gone = context_.page_gone;
    services_.icon = context_.default_window_icon;
    services_.data_folder_name = context_.identifier;
    // Plugins start after the services are complete; one that throws aborts the build, and later
    // ones never start.
    for (const auto& plugin : plugins_.items()) plugin->initialise();
  } catch (...) {
    throw StartupFailure("error while running quillane host application: " +
                         failure_text(std::current_exception()));
  }
}

App::~App() = default;

void App::run(const RunEventCallback& on_event) {
  // The callback runs at the loop's ready moment; windows_.run returns when the loop ends.
  windows_.run([this, &on_event] {
    if (on_event) on_event(RunEvent::ready);
    create_windows();
  });
  if (on_event) on_event(RunEvent::exit);
  // A long list's writer waits for its page; the page is gone, so it ends and its connection can close.
  if (context_.pages_gone) context_.pages_gone();
  exit_plugins();
  // Thrown only after every plugin has exited, so a failed window still lets plugins close their
  // work.
  if (!setup_) throw StartupFailure("Failed to setup app: " + setup_.failure());
}

void App::create_windows() {
  try {
    for (const auto& window : context_.windows)
      if (window.create) windows_.create_window(window, services_);
  } catch (...) {
    // Recording and stopping ends the loop at the first window that fails; later windows are not
    // attempted.
    setup_ = Failure{failure_text(std::current_exception())};
    windows_.stop();
  }
}

void App::exit_plugins() {
  for (const auto& plugin : plugins_.items()) {
    try {
      plugin->on_exit();
    } catch (...) {
      // One plugin's failed exit must not keep the others from closing their work.
    }
  }
}

AppBuilder& AppBuilder::plugin(std::shared_ptr<Plugin> plugin) {
  plugins_.add(std::move(plugin));
  return *this;
}

// Callable only on an rvalue, since the builder's plugins are moved into the App.
std::unique_ptr<App> AppBuilder::build(AppContext context, WindowSystem& windows) && {
  return std::make_unique<App>(std::move(plugins_), std::move(context), windows);
}

}  // namespace quillane
