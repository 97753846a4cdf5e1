// Builds the application context once during start-up (on the context
// thread): the configuration record's window and identity, the permission
// authority, the asset protocol over the embedded page and the command
// channel. Reads no file or environment; throws only on a broken build-time
// value, which start-up treats as fatal.
#pragma once

#include <string>
#include <vector>

#include "core/app/app_context.hpp"
#include "core/assets/content_security_policy.hpp"
#include "core/assets/embedded_asset_table.hpp"

namespace quillane {

// The run's invoke key is made here. The bridge script that carries it is
// placed inline at the start of every served document, and its digest is
// added to global_script_digests, so the policy admits exactly that script.
AppContext build_context(const EmbeddedAssetTable& assets, std::vector<std::string> global_script_digests,
                         DocumentDigestTable document_digests);

// The page's document digests as this program has them: "/index.html", none.
DocumentDigestTable page_document_digests();

}  // namespace quillane
