// A connection's prepared statements, by SQL text, the least recently used
// one finalised when a new one would exceed the capacity.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillane {

class StatementCache {
 public:
  explicit StatementCache(std::size_t capacity) : capacity_(capacity) {}
  ~StatementCache() { clear(); }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The cached statement for this text, now the most recently used; nullptr when absent.
  sqlite3_stmt* find(std::string_view sql);
  // Takes ownership of a freshly prepared statement.
  void insert(std::string sql, sqlite3_stmt* statement);
  void clear();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string sql;
    sqlite3_stmt* statement;
  };
  std::size_t capacity_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

}  // namespace quillane
