// A host plugin: a named service whose commands the page calls as
// "plugin:" + name + "|" + command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "command.hpp"

namespace quillane {

class Plugin {
 public:
  virtual ~Plugin() = default;

  // The registered name, e.g. "sql".
  virtual std::string_view name() const = 0;

  // Whether the service has this command (the part after "|").
  virtual bool has_command(std::string_view command) const = 0;

  // Runs one command on an async worker thread. Reads its own arguments and
  // answers argument failures with invalid_args_text(); never throws.
  virtual CommandResponse run(std::string_view command, const CommandRequest& request) = 0;

  // Scripts injected into every page before the page's own script, in plugin order.
  virtual std::vector<std::string> page_scripts() const { return {}; }

  // Called once on the event-loop thread when the application is built.
  virtual void initialise() {}

  // Called once when the event loop ends; waits for its own work to finish.
  virtual void on_exit() {}
};

// "invalid args `{arg}` for command `{command}`: {reason}"
std::string invalid_args_text(std::string_view arg, std::string_view command, std::string_view reason);
// "command {command} missing required key {arg}"
std::string missing_key_reason(std::string_view command, std::string_view arg);

}  // namespace quillane
