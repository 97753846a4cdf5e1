// A plugin that writes what happens to it into a shared journal.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/bridge/plugin.hpp"

namespace quillane::testing {

using Journal = std::vector<std::string>;

// Records initialise and on_exit into a journal shared by several plugins, so a test can read the
// order in which the list started and stopped them.
class JournalPlugin final : public Plugin {
 public:
  JournalPlugin(std::string name, std::shared_ptr<Journal> journal, std::vector<std::string> scripts = {})
      : name_(std::move(name)), journal_(std::move(journal)), scripts_(std::move(scripts)) {}

  std::string_view name() const override { return name_; }
  // The only command it claims is "ping".
  bool has_command(std::string_view command) const override { return command == "ping"; }
  // Answers "pong" whatever the command or request.
  CommandResponse run(std::string_view, const CommandRequest&) override { return CommandResponse::ok("pong"); }
  std::vector<std::string> page_scripts() const override { return scripts_; }
  // The entry is written before the throw, so a plugin that fails to start still shows up in the
  // journal.
  void initialise() override {
    journal_->push_back("initialise " + name_);
    if (fail_initialise) throw std::runtime_error(name_ + " could not start");
  }
  void on_exit() override { journal_->push_back("exit " + name_); }

  // Set before initialise is called to make that call throw.
  bool fail_initialise = false;

 private:
  std::string name_;
  std::shared_ptr<Journal> journal_;
  std::vector<std::string> scripts_;
};

}  // namespace quillane::testing
