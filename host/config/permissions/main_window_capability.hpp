// What the window "main" is granted, as permission references into the
// manifests. The allowed-command table is this list resolved; a test keeps
// the two from drifting apart.
#pragma once

#include <string>
#include <vector>

namespace quillane {

inline const std::vector<std::string>& main_window_capability() {
  static const std::vector<std::string> references = {
      "core:default",
      "dialog:default",
      "dialog:allow-ask",
      "dialog:allow-confirm",
      "fs:allow-read-file",
      "fs:allow-write-file",
      "opener:default",
      "opener:allow-open-path",
      "sql:default",
      "sql:allow-close",
      "sql:allow-load",
      "sql:allow-select",
      "sql:allow-execute",
      "sql:allow-restore",
      "sql:allow-backup",
  };
  return references;
}

}  // namespace quillane
