// The test host: the host assembled as the window assembles it (build_host),
// on a platform of its own: the page served over HTTP on 127.0.0.1 at a free
// port, for Node and browser tests. Never shipped.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/plugins/testing/recording_opener.hpp"
#include "core/plugins/testing/scripted_dialogs.hpp"
#include "core/sql/statement_thread.hpp"

namespace quillane {

// The test host's platform beside its HTTP server.
struct TestHostEnvironment {
  std::filesystem::path data_folder;  // stands in for the application folder
  // The dialogs answer what a test scripted (the test host's "/__test/dialogs");
  // the opener records instead of starting programs. Made by the test host when null.
  std::shared_ptr<ScriptedDialogs> dialogs;
  std::shared_ptr<RecordingOpener> opener;
  // Statements run on their connection's worker, as in the window, unless a
  // caller asks for them to run where they arrive when the connection is
  // free (StatementThread::arriving_when_free): the hop the window ships is
  // then not tested.
  StatementThread statement_thread = StatementThread::connection_worker;
};

class TestHost {
 public:
  // Binds 127.0.0.1 on a free port and builds the host (its plugins
  // initialised); throws std::runtime_error or StartupFailure when it cannot.
  explicit TestHost(TestHostEnvironment environment);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  int port() const;
  std::string origin() const;          // "http://127.0.0.1:PORT"
  const std::string& invoke_key() const;

  // Serves until stop() is called (from any thread); then lets the plugins
  // finish (open databases are closed).
  void run();
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quillane
