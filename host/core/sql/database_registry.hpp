// The loaded databases by connection string, exactly as the page sent it.
// Commands look entries up under a shared lock; a load takes it exclusively
// only to register. Entries are never removed during a run.
#pragma once

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

#include "core/sql/connection_worker.hpp"

namespace quillane {

class DatabaseRegistry {
 public:
  // Calls use(worker) under the shared lock; false when db was never loaded.
  template <typename Use>
  bool use(const std::string& db, Use&& use) const {
    std::shared_lock lock(mutex_);
    const auto it = entries_.find(db);
    if (it == entries_.end()) return false;
    use(*it->second);
    return true;
  }

  // Calls use(worker) for every entry under the shared lock.
  template <typename Use>
  std::size_t use_all(Use&& use) const {
    std::shared_lock lock(mutex_);
    for (const auto& [db, worker] : entries_) use(*worker);
    return entries_.size();
  }

  // Registers worker under db and hands back the one it replaces, so that the
  // caller lets it finish its work outside the lock.
  std::unique_ptr<ConnectionWorker> replace(const std::string& db, std::unique_ptr<ConnectionWorker> worker) {
    std::unique_lock lock(mutex_);
    auto& slot = entries_[db];
    slot.swap(worker);
    return worker;
  }

  std::size_t size() const {
    std::shared_lock lock(mutex_);
    return entries_.size();
  }

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, std::unique_ptr<ConnectionWorker>, std::less<>> entries_;
};

}  // namespace quillane
