// The plugins of an application, in the order they were added. The order is
// the order of initialisation, of the injected page scripts and of exit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/bridge/plugin.hpp"

namespace quillane {

class PluginList {
 public:
  // Removes any plugin already added under the same name, then appends.
  void add(std::shared_ptr<Plugin> plugin);

  const std::vector<std::shared_ptr<Plugin>>& items() const { return plugins_; }

  // Every plugin's page scripts, in plugin order.
  std::vector<std::string> page_scripts() const;

 private:
  std::vector<std::shared_ptr<Plugin>> plugins_;
};

}  // namespace quillane
