// quillane-test-host --data-folder DATA_FOLDER   (or: quillane-test-host DATA_FOLDER)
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
  const std::string flag = argc == 3 ? argv[1] : "";
  if (!(argc == 2 || (argc == 3 && flag == "--data-folder")) || std::string(argv[argc - 1]).empty()) {
    std::cerr << "usage: quillane-test-host --data-folder DATA_FOLDER\n";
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
    environment.data_folder = argv[argc - 1];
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
