/*
 * Keeps plugins unique by name: a plugin added again replaces the earlier one and moves to the
 * end. page_scripts joins each plugin's scripts in list order.
 */
#include "core/app/plugin_list.hpp"

#include <algorithm>
#include <stdexcept>

namespace quillane {

void PluginList::add(std::shared_ptr<Plugin> plugin) {
  if (!plugin) throw std::invalid_argument("a plugin must not be empty");
  const auto name = plugin->name();
  // The replaced plugin loses its place; the new one goes last.
  std::erase_if(plugins_, [name](const std::shared_ptr<Plugin>& p) { return p->name() == name; });
  plugins_.push_back(std::move(plugin));
}

std::vector<std::string> PluginList::page_scripts() const {
  std::vector<std::string> scripts;
  for (const auto& plugin : plugins_)
    for (auto& script : plugin->page_scripts()) scripts.push_back(std::move(script));
  return scripts;
}

}  // namespace quillane
