#include "start_host.hpp"

#include <glib.h>

#include <iostream>
#include <memory>

#include "config/build_context.hpp"
#include "config/configuration_record.hpp"
#include "core/app/app.hpp"
#include "core/app/context_thread.hpp"
#include "core/app/startup_failure.hpp"
#include "core/assets/page_assets.hpp"
#include "host_plugins.hpp"

namespace quillane {
namespace {

HostFolders host_folders() {
  // The identifier is fixed at build time; the plugins need its folder before the context exists.
  const std::string identifier = configuration_record().identifier;
  return HostFolders{std::filesystem::path(g_get_user_config_dir()) / identifier};
}

}  // namespace

void start_host_with(const gtk::WindowHooks& hooks) {
  // Steps 1 to 6: the builder with its defaults and the plugins in order.
  auto builder = AppBuilder::with_defaults();
  add_host_plugins(builder, host_folders());

  // Steps 7 and 8: the context, built on the context thread and joined.
  auto context = build_on_context_thread<AppContext>(
      [] { return build_context(page_assets(), {}, page_document_digests()); });

  // Step 9: the event loop on this thread, the dispatcher, the plugins initialised.
  gtk::GtkWindowSystem windows(hooks);
  auto app = std::move(builder).build(std::move(context), windows);

  // Steps 10 and 11: run until the window is closed; the plugins exit after the loop.
  app->run();
}

void start_host() { start_host_with({}); }

int host_main() {
  try {
    start_host();
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << std::endl;
  } catch (...) {
    std::cerr << "quillane host: unknown failure" << std::endl;
  }
  return startup_failure_exit_code;
}

}  // namespace quillane
