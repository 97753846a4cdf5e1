// Builds the application context once during start-up (on the context
// thread). Reads no file or environment; throws only on a broken build-time
// value, which start-up treats as fatal.
#pragma once

#include <string>
#include <vector>

#include "application_context.hpp"

namespace quillane {

// page_origin is the origin under which this host serves the page: the
// record's own for the window; the test host passes its loopback origin so
// its calls count as local. Empty: the record's.
ApplicationContext build_context(const EmbeddedAssetTable& assets,
                                 std::vector<std::string> global_script_digests,
                                 DocumentDigestTable document_digests,
                                 std::string page_origin = {});

}  // namespace quillane
