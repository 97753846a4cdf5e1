/*
 * Builds the AppContext for either host. A bridge script carrying the invoke key is put in front
 * of any document scripts. The embedded page is served through an asset protocol whose policy
 * admits that one injected text by its digest. The permission authority and the IPC bridge are set
 * up as well. The bridge's endpoint is only made when the framework calls connect_bridge with its
 * dispatcher, and it reaches the page-gone callbacks through a shared slot.
 */
#include "assembly/host_context.hpp"

#include <memory>

#include "assembly/page_authority.hpp"
#include "config/configuration_record.hpp"
#include "config/window_icon.hpp"
#include "core/assets/asset_protocol.hpp"
#include "core/ipc/ipc_endpoint.hpp"
#include "core/ipc/page_scripts.hpp"

namespace quillane {

DocumentDigestTable page_document_digests() { return {{"/index.html", {}}}; }

AppContext build_context(const EmbeddedAssetTable& assets, const HostOrigin& origin, const std::string& invoke_key,
                         std::vector<std::string> document_scripts) {
  const auto record = configuration_record();
  document_scripts.insert(document_scripts.begin(), bridge_script(origin.ipc_base_url, invoke_key));
  // The bridge alone goes as it is; with scripts after it, each in a block of its own.
  const auto injected = document_scripts.size() == 1 ? document_scripts.front() : join_page_scripts(document_scripts);

  AssetProtocolSettings served;
  served.origin = origin.page;
  served.content_security_policy = record.content_security_policy;
  // The digest covers the exact injected text, so a different key, bridge or set of joined scripts
  // gives a different digest; a new key at each start changes it too.
  served.global_script_digests = {script_digest(injected)};
  served.document_digests = page_document_digests();
  served.injected_script = injected;
  auto protocol = std::make_shared<const AssetProtocol>(assets, std::move(served));

  AppContext context;
  context.identifier = record.identifier;
  context.windows = record.windows;
  context.default_window_icon = default_window_icon();
  context.authority = make_page_authority({origin.page});
  context.asset_scheme = record.page_scheme;
  context.ipc_scheme = record.ipc_scheme;
  context.assets = [protocol](const HttpRequest& request) { return protocol->handle(request); };
  // Empty until connect_bridge runs, so pages_gone and page_gone do nothing before then; a later
  // call to connect_bridge replaces the endpoint they notify.
  auto connected = std::make_shared<std::shared_ptr<const IpcEndpoint>>();
  context.connect_bridge = [ipc = IpcSettings{origin.ipc_base_url, origin.page, invoke_key}, connected](
                               std::shared_ptr<const Dispatcher> dispatcher) -> IpcHandler {
    auto endpoint = std::make_shared<const IpcEndpoint>(std::move(dispatcher), ipc);
    *connected = endpoint;
    return [endpoint](HttpRequest request, CallingContext calling, std::function<void(HttpResponse)> done) {
      endpoint->handle(std::move(request), std::move(calling), std::move(done));
    };
  };
  context.pages_gone = [connected] {
    if (*connected) (*connected)->pages_gone();
  };
  context.page_gone = [connected](const std::string& webview_label) {
    if (*connected) (*connected)->page_gone(webview_label);
  };
  return context;
}

}  // namespace quillane
