/*
 * Opens a transaction or a named savepoint and makes sure it ends: commit() makes its work
 * permanent, and otherwise the destructor rolls it back. A moved-from object has open_ set to
 * false, so only the moved-to object ends the transaction.
 */
#include "core/sql/transaction.hpp"

#include <utility>

#include "core/sql/statement.hpp"

namespace quillane {

Outcome<Transaction> Transaction::begin(sqlite3* db, Lock lock) {
  if (auto begun = execute_all(db, lock == Lock::immediate ? "BEGIN IMMEDIATE" : "BEGIN"); !begun)
    return Failure{std::move(begun).failure()};
  return Transaction(db, {});
}

Outcome<Transaction> Transaction::savepoint(sqlite3* db, std::string name) {
  if (auto begun = execute_all(db, ("SAVEPOINT " + name).c_str()); !begun) return Failure{std::move(begun).failure()};
  return Transaction(db, std::move(name));
}

Transaction::Transaction(Transaction&& other) noexcept
    : db_(other.db_), savepoint_(std::move(other.savepoint_)), open_(std::exchange(other.open_, false)) {}

Transaction::~Transaction() {
  if (open_) roll_back();
}

Outcome<> Transaction::commit() {
  // This is cleared first, so the destructor has nothing left to end after a commit, whether the
  // commit succeeded or was rolled back here.
  open_ = false;
  const std::string statement = savepoint_.empty() ? std::string("COMMIT") : "RELEASE " + savepoint_;
  auto committed = execute_all(db_, statement.c_str());
  if (!committed) roll_back();
  return committed;
}

void Transaction::roll_back() {
  open_ = false;
  if (savepoint_.empty()) {
    // SQLite may have rolled back already (a full disk, an interrupt).
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return;
  }
  // ROLLBACK TO undoes the savepoint's work but keeps the savepoint on the stack. The RELEASE then
  // removes it and leaves the outer transaction open.
  const std::string undo = "ROLLBACK TO " + savepoint_ + "; RELEASE " + savepoint_;
  sqlite3_exec(db_, undo.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace quillane
