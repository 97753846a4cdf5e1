// quillane-test-host DATA_FOLDER
//
// Serves the embedded page and the host's commands on 127.0.0.1 at a free
// port. Its first line on standard output is
//   listening http://127.0.0.1:PORT key=KEY
// It ends when its standard input closes or on SIGTERM or SIGINT.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "test_host.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillane-test-host DATA_FOLDER\n";
    return 2;
  }
  // The signals are taken by one thread with sigwait; every thread started
  // from here on inherits the mask.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGTERM);
  sigaddset(&stopping, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    quillane::TestHost host({argv[1]});
    std::cout << "listening " << host.origin() << " key=" << host.invoke_key() << std::endl;

    std::thread([&host, stopping] {
      int signal_number = 0;
      sigwait(&stopping, &signal_number);
      host.stop();
    }).detach();
    std::thread([&host] {
      char buffer[256];
      while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
      }
      host.stop();
    }).detach();

    host.run();
    std::cout.flush();
    // The watcher threads are still blocked in their waits; end without them.
    std::_Exit(0);
  } catch (const std::exception& e) {
    std::cerr << "quillane-test-host: " << e.what() << "\n";
    return 1;
  }
}
