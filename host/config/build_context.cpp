/*
 * Builds the AppContext from the configuration record alone. It makes the run's invoke key and
 * injects a bridge script carrying it into served documents. The bridge's digest is added to the
 * caller's global script digests. The context also gets the main-window authority and an IPC
 * bridge keyed with the same key. A new endpoint is made on each connect_bridge call with the
 * framework's dispatcher.
 */
#include "config/build_context.hpp"

#include <memory>

#include "config/configuration_record.hpp"
#include "config/permission_authority.hpp"
#include "config/window_icon.hpp"
#include "core/assets/asset_protocol.hpp"
#include "core/ipc/ipc_endpoint.hpp"
#include "core/ipc/page_scripts.hpp"

namespace quillane {

DocumentDigestTable page_document_digests() { return {{"/index.html", {}}}; }

AppContext build_context(const EmbeddedAssetTable& assets, std::vector<std::string> global_script_digests,
                         DocumentDigestTable document_digests) {
  const auto record = configuration_record();
  // Made here, so each call gives a new key, carried by both the injected bridge and the
  // endpoint's settings.
  const auto key = make_invoke_key();
  const auto bridge = bridge_script(record.ipc_base_url(), key);
  // Appended after the caller's digests, so the policy admits the given scripts and the bridge,
  // while only the bridge is injected.
  global_script_digests.push_back(script_digest(bridge));

  AssetProtocolSettings served;
  served.origin = record.page_origin;
  served.content_security_policy = record.content_security_policy;
  served.global_script_digests = std::move(global_script_digests);
  served.document_digests = std::move(document_digests);
  served.injected_script = bridge;
  auto protocol = std::make_shared<const AssetProtocol>(assets, std::move(served));

  AppContext context;
  context.identifier = record.identifier;
  context.windows = record.windows;
  context.default_window_icon = default_window_icon();
  context.authority = make_permission_authority({record.page_origin});
  context.asset_scheme = record.page_scheme;
  context.ipc_scheme = record.ipc_scheme;
  context.assets = [protocol](const HttpRequest& request) { return protocol->handle(request); };
  context.connect_bridge = [ipc = IpcSettings{record.ipc_base_url(), record.page_origin, key}](
                               std::shared_ptr<const Dispatcher> dispatcher) -> IpcHandler {
    auto endpoint = std::make_shared<const IpcEndpoint>(std::move(dispatcher), ipc);
    return [endpoint](HttpRequest request, CallingContext calling, std::function<void(HttpResponse)> done) {
      endpoint->handle(std::move(request), std::move(calling), std::move(done));
    };
  };
  return context;
}

}  // namespace quillane
