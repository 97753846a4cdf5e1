/*
 * Routes page commands named "plugin:" + service + "|" + command. It first refuses names without
 * that prefix, then asks the permission authority, then finds the plugin by name and checks the
 * command. The call is offered to the plugin's accept(); if accept() declines, run() is posted to
 * the worker pool. Every path that ends in dispatch answers through reply, and call() waits on
 * that reply through a promise.
 */
#include "core/bridge/dispatcher.hpp"

#include <exception>
#include <future>
#include <string_view>

#include "core/bridge/failure_text.hpp"
#include "core/bridge/utf8.hpp"

namespace quillane {
namespace {

constexpr std::string_view plugin_prefix = "plugin:";

}  // namespace

Dispatcher::Dispatcher(std::vector<std::shared_ptr<Plugin>> plugins,
                       std::shared_ptr<const PermissionAuthority> authority,
                       std::shared_ptr<WorkerPool> workers)
    : plugins_(std::move(plugins)), authority_(std::move(authority)), workers_(std::move(workers)) {
  // A null pool is replaced by a default-constructed one, so dispatch can post without checking
  // workers_.
  if (!workers_) workers_ = std::make_shared<WorkerPool>();
}

void Dispatcher::dispatch(CommandRequest request, Reply reply) const {
  const std::string_view name = request.name;
  // The host declares no application commands of its own.
  if (!name.starts_with(plugin_prefix)) {
    // For example, "greet" is answered "Command greet not found"; the echoed name is made valid
    // UTF-8 so the text can travel as JSON.
    reply(CommandResponse::fail("Command " + to_valid_utf8(request.name) + " not found"));
    return;
  }
  if (authority_) {
    Outcome<> admitted;
    try {
      // An exception thrown by admit becomes the refusal text, so dispatch itself does not throw
      // here.
      admitted = authority_->admit(request);
    } catch (...) {
      admitted = Failure{failure_text(std::current_exception())};
    }
    if (!admitted) {
      reply(CommandResponse::fail(std::move(admitted).failure()));
      return;
    }
  }

  // For "plugin:echo|run", rest is "echo|run", bar is 4, service is "echo" and command is "run".
  // Without a "|", service is all of rest and command is empty.
  const std::string_view rest = name.substr(plugin_prefix.size());
  const auto bar = rest.find('|');
  const std::string_view service = rest.substr(0, bar);
  const std::string_view command = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);

  std::shared_ptr<Plugin> plugin;
  // The first non-null plugin with a matching name wins; later plugins with the same name are
  // never reached.
  for (const auto& candidate : plugins_) {
    if (candidate && candidate->name() == service) {
      plugin = candidate;
      break;
    }
  }
  if (!plugin) {
    reply(CommandResponse::fail("plugin " + to_valid_utf8(service) + " not found"));
    return;
  }
  // A name without "|" is refused even if the plugin would report an empty command as present.
  if (bar == std::string_view::npos || !plugin->has_command(command)) {
    reply(CommandResponse::fail("Command " + to_valid_utf8(command) + " not found"));
    return;
  }

  try {
    // When accept returns true, the plugin owns the answer and nothing more happens here.
    if (plugin->accept(command, request, reply)) return;
  } catch (...) {
    reply(CommandResponse::fail(failure_text(std::current_exception())));
    return;
  }

  // The request owns the name the command view points into, so both travel together.
  const std::size_t command_offset = plugin_prefix.size() + bar + 1;
  // The lambda holds its own shared_ptr to the plugin, which keeps it alive until the task ends.
  // For "plugin:echo|run", command_offset is 7 + 4 + 1 = 12, which finds "run" again in the moved
  // name.
  workers_->post([plugin, request = std::move(request), reply = std::move(reply), command_offset]() mutable {
    const std::string_view command = std::string_view(request.name).substr(command_offset);
    CommandResponse response;
    try {
      // Exceptions from run are caught so the task still replies and does not reach the pool's
      // catch-all.
      response = plugin->run(command, request);
    } catch (...) {
      response = CommandResponse::fail(failure_text(std::current_exception()));
    }
    reply(std::move(response));
  });
}

CommandResponse Dispatcher::call(CommandRequest request) const {
  // The promise is shared because Reply is a std::function, which needs a copyable callable, while
  // std::promise can only be moved.
  auto answer = std::make_shared<std::promise<CommandResponse>>();
  auto future = answer->get_future();
  dispatch(std::move(request), [answer](CommandResponse response) { answer->set_value(std::move(response)); });
  return future.get();
}

}  // namespace quillane
