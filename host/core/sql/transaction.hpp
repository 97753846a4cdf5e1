// A transaction, or a savepoint inside one, that rolls back when it goes out
// of scope without a commit. Its failures are the database's failure text.
#pragma once

#include <sqlite3.h>

#include <string>

#include "core/bridge/outcome.hpp"

namespace quillane {

class Transaction {
 public:
  enum class Lock {
    deferred,   // BEGIN: locks are taken as the statements need them
    immediate,  // BEGIN IMMEDIATE: the write lock now, waiting out the busy time-out
  };

  static Outcome<Transaction> begin(sqlite3* db, Lock lock = Lock::deferred);
  // SAVEPOINT name: inside an open transaction, rolls back only what follows it.
  // name is a plain identifier of the caller's own.
  static Outcome<Transaction> savepoint(sqlite3* db, std::string name);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  // COMMIT, or RELEASE of the savepoint. A failed commit rolls back.
  Outcome<> commit();

 private:
  Transaction(sqlite3* db, std::string savepoint) : db_(db), savepoint_(std::move(savepoint)) {}
  void roll_back();

  sqlite3* db_ = nullptr;
  std::string savepoint_;  // empty for the whole transaction
  bool open_ = true;
};

}  // namespace quillane
