// Builds the application context once during start-up (on the context
// thread): the configuration record's window and identity, the permission
// authority, the asset protocol over the embedded page and the command
// channel. Reads no file or environment; throws only on a broken build-time
// value, which start-up treats as fatal.
#pragma once

#include <string>
#include <vector>

#include "assembly/host_platform.hpp"
#include "core/app/app_context.hpp"
#include "core/assets/content_security_policy.hpp"
#include "core/assets/embedded_asset_table.hpp"

namespace quillane {

// The page is served under origin.page and calls origin.ipc_base_url with
// invoke_key. The bridge script that carries the key, then document_scripts,
// are placed inline at the start of every served document, and the policy
// admits exactly that script by its digest.
AppContext build_context(const EmbeddedAssetTable& assets, const HostOrigin& origin, const std::string& invoke_key,
                         std::vector<std::string> document_scripts);

// The page's document digests as this program has them: "/index.html", none.
DocumentDigestTable page_document_digests();

}  // namespace quillane
