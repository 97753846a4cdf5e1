// Hands the permission set's grants to the file services: the files they
// accept from the start and the opener's URL scope.
#pragma once

#include "core/plugins/file_plugins.hpp"
#include "permission_set.hpp"

namespace quillane {

void apply_permission_grants(const PermissionSet& permissions, FilePluginParts& parts);

}  // namespace quillane
