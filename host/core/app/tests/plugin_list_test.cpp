/*
 * Checks PluginList's ordering rules. Plugins stay in the order they were added, and adding a
 * second plugin under a name already held drops the first and puts the newcomer last. A null
 * plugin is refused with std::invalid_argument.
 */
#include "core/app/plugin_list.hpp"

#include <gtest/gtest.h>

#include "core/app/tests/fake_plugin.hpp"

namespace quillane {
namespace {

using testing::JournalPlugin;

// Collects the plugin names in the order items() yields them.
std::vector<std::string> names(const PluginList& list) {
  std::vector<std::string> out;
  for (const auto& p : list.items()) out.emplace_back(p->name());
  return out;
}

TEST(PluginList, KeepsTheOrderOfAdding) {
  auto journal = std::make_shared<testing::Journal>();
  PluginList list;
  for (const char* name : {"dialog", "fs", "opener", "sql"}) list.add(std::make_shared<JournalPlugin>(name, journal));
  EXPECT_EQ(names(list), (std::vector<std::string>{"dialog", "fs", "opener", "sql"}));
}

TEST(PluginList, ASecondPluginOfTheSameNameReplacesTheFirstAtTheEnd) {
  auto journal = std::make_shared<testing::Journal>();
  PluginList list;
  auto first = std::make_shared<JournalPlugin>("dialog", journal);
  auto second = std::make_shared<JournalPlugin>("dialog", journal);
  list.add(first);
  list.add(std::make_shared<JournalPlugin>("fs", journal));
  list.add(second);
  // The first "dialog" is gone, and the second comes after "fs".
  EXPECT_EQ(names(list), (std::vector<std::string>{"fs", "dialog"}));
  // The very object added last is kept, not just one with the same name.
  EXPECT_EQ(list.items().back(), second);
}

TEST(PluginList, RefusesAnEmptyPlugin) {
  PluginList list;
  EXPECT_THROW(list.add(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace quillane
