// The command bridge's dispatcher: permission check, service and command
// lookup, then the command as a task on the worker pool.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/bridge/command.hpp"
#include "core/bridge/permission_authority.hpp"
#include "core/bridge/plugin.hpp"
#include "core/bridge/worker_pool.hpp"

namespace quillane {

class Dispatcher {
 public:
  using Reply = std::function<void(CommandResponse)>;

  Dispatcher(std::vector<std::shared_ptr<Plugin>> plugins,
             std::shared_ptr<const PermissionAuthority> authority,
             std::shared_ptr<WorkerPool> workers);

  // Checks and looks up at once on the calling thread; refusals and lookup
  // failures are answered there. The service then may take the call in
  // arrival order (Plugin::accept) and answer it from a thread of its own;
  // otherwise the command runs on a worker, and reply is called on that
  // worker thread. reply is called exactly once. Never throws.
  void dispatch(CommandRequest request, Reply reply) const;

  // Convenience for tests and simple callers: dispatch and wait.
  CommandResponse call(CommandRequest request) const;

  const std::vector<std::shared_ptr<Plugin>>& plugins() const { return plugins_; }

 private:
  std::vector<std::shared_ptr<Plugin>> plugins_;
  std::shared_ptr<const PermissionAuthority> authority_;
  std::shared_ptr<WorkerPool> workers_;
};

}  // namespace quillane
