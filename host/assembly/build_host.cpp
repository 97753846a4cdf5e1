/*
 * Assembles a runnable host from a platform and an origin. It refuses a platform without a window
 * system and adds the host's plugins to a default builder. The application context is built on a
 * separate context thread, and the application is then built over the platform's window system.
 * The invoke key is made before the context, so the returned host and the context's bridge carry
 * the same key.
 */
#include "assembly/build_host.hpp"

#include <stdexcept>
#include <utility>

#include "assembly/host_context.hpp"
#include "assembly/host_plugins.hpp"
#include "config/configuration_record.hpp"
#include "core/app/context_thread.hpp"
#include "core/assets/page_assets.hpp"
#include "core/ipc/ipc_endpoint.hpp"

namespace quillane {

HostOrigin configured_origin() {
  const auto record = configuration_record();
  return {record.page_origin, record.ipc_base_url()};
}

BuiltHost build_host(const HostPlatform& platform, const HostOrigin& origin) {
  if (!platform.windows) throw std::invalid_argument("a host needs a window system");
  auto builder = AppBuilder::with_defaults();
  for (auto& plugin : host_plugins(platform)) builder.plugin(std::move(plugin));

  // The scripts are read from the builder's plugins now, before the builder is moved into build().
  // When the platform runs them itself, the list stays empty.
  auto document_scripts = platform.page_scripts_in_document ? builder.plugins().page_scripts() : std::vector<std::string>{};

  // The configuration and embedded page, read on a thread of their own while this one waits.
  BuiltHost host;
  host.invoke_key = make_invoke_key();
  auto context = build_on_context_thread<AppContext>([&] {
    return build_context(page_assets(), origin, host.invoke_key, std::move(document_scripts));
  });
  host.app = std::move(builder).build(std::move(context), *platform.windows);
  return host;
}

}  // namespace quillane
