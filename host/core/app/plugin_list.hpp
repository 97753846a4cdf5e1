// The plugins of an application, in the order they were added. The order is
// the order of initialisation, of the injected page scripts and of exit.
#pragma once

#include <memory>
#include <vector>

#include "core/bridge/plugin.hpp"

namespace quillane {

class PluginList {
 public:
  // Removes any plugin already added under the same name, then appends.
  void add(std::shared_ptr<Plugin> plugin);

  const std::vector<std::shared_ptr<Plugin>>& items() const { return plugins_; }

 private:
  std::vector<std::shared_ptr<Plugin>> plugins_;
};

}  // namespace quillane
