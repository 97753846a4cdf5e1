/*
 * Keeps prepared statements in a list ordered most recently used first, with a hash index from SQL
 * text to list node. find moves a hit to the front; insert evicts and finalises the back entry
 * when full.
 */
#include "core/sql/statement_cache.hpp"

namespace quillane {

sqlite3_stmt* StatementCache::find(std::string_view sql) {
  const auto it = index_.find(sql);
  if (it == index_.end()) return nullptr;
  // splice only relinks the node, so the index's iterator and its string_view key into the entry's
  // sql stay valid.
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->statement;
}

void StatementCache::insert(std::string sql, sqlite3_stmt* statement) {
  if (capacity_ == 0) {
    sqlite3_finalize(statement);
    return;
  }
  if (entries_.size() >= capacity_) {
    // The key is erased before pop_back, because pop_back destroys the text that the key views.
    index_.erase(entries_.back().sql);
    sqlite3_finalize(entries_.back().statement);
    entries_.pop_back();
  }
  entries_.push_front({std::move(sql), statement});
  // The key views the entry's own text, which list nodes keep in place.
  index_.emplace(entries_.front().sql, entries_.begin());
}

void StatementCache::clear() {
  index_.clear();
  for (auto& entry : entries_) sqlite3_finalize(entry.statement);
  entries_.clear();
}

}  // namespace quillane
