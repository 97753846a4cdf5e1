// A host plugin: a named service whose commands the page calls as
// "plugin:" + name + "|" + command.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/command.hpp"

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

  // Called by the dispatcher on the arriving thread, in arrival order, once the
  // call has passed the permission check and the lookup. A service that must keep
  // the order in which calls arrive takes the call here and answers through reply
  // exactly once, from any thread, and returns true. The default returns false:
  // the call then goes to run() as a task on an async worker. Never throws.
  virtual bool accept(std::string_view command, CommandRequest& request,
                      const std::function<void(CommandResponse)>& reply) {
    (void)command, (void)request, (void)reply;
    return false;
  }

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
