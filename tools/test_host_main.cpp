// quillane-test-host [--statements-where-they-arrive] --data-folder DATA_FOLDER
//   (or: quillane-test-host DATA_FOLDER)
//
// Statements run on their connection's worker, as in the window; with
// --statements-where-they-arrive, on the thread of the call's HTTP connection
// when the connection is free (docs/sql-service.md).
//
// Serves the embedded page and the host's commands on 127.0.0.1 at a free
// port. Its first line on standard output is
//   listening http://127.0.0.1:PORT key=KEY
// It ends on SIGTERM or SIGINT, and when its standard input, if that is a
// pipe, socket or terminal, closes (so a parent that dies takes it along).
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/app/memory_reuse.hpp"
#include "test_host.hpp"

namespace {

// /dev/null or a file as input reads as closed at once; only a real stream can close later.
bool input_can_close() {
  struct stat input {};
  if (fstat(STDIN_FILENO, &input) != 0) return false;
  return S_ISFIFO(input.st_mode) || S_ISSOCK(input.st_mode) || isatty(STDIN_FILENO);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto statement_thread = quillane::StatementThread::connection_worker;
  if (!args.empty() && args.front() == "--statements-where-they-arrive") {
    statement_thread = quillane::StatementThread::arriving_when_free;
    args.erase(args.begin());
  }
  if (!(args.size() == 1 || (args.size() == 2 && args[0] == "--data-folder")) || args.back().empty()) {
    std::cerr << "usage: quillane-test-host [--statements-where-they-arrive] --data-folder DATA_FOLDER\n";
    return 2;
  }
  quillane::keep_freed_memory_for_reuse();
  // The signals are taken by one thread with sigwait; every thread started
  // from here on inherits the mask.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGTERM);
  sigaddset(&stopping, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    quillane::TestHostEnvironment environment;
    environment.data_folder = args.back();
    environment.statement_thread = statement_thread;
    quillane::TestHost host(std::move(environment));
    std::cout << "listening " << host.origin() << " key=" << host.invoke_key() << std::endl;

    std::thread([&host, stopping] {
      int signal_number = 0;
      sigwait(&stopping, &signal_number);
      host.stop();
    }).detach();
    if (input_can_close()) {
      std::thread([&host] {
        char buffer[256];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        host.stop();
      }).detach();
    }

    host.run();
    std::cout.flush();
    // The watcher threads are still blocked in their waits; end without them.
    std::_Exit(0);
  } catch (const std::exception& e) {
    std::cerr << "quillane-test-host: " << e.what() << "\n";
    return 1;
  }
}
