// One small command through the test host over a connection the client keeps
// open, as a browser test sends its calls. Without no-delay on the host's
// sockets, each answer waited for the client's delayed acknowledgement.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

#include "test_host.hpp"

namespace quillane {
namespace {

void KeptConnectionCall(benchmark::State& state) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("quillane-host-bench-" + std::to_string(std::random_device{}()));
  TestHost host(TestHostEnvironment{folder, nullptr, nullptr});
  std::thread serving([&host] { host.run(); });
  {
    httplib::Client client("127.0.0.1", host.port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);  // as browsers do
    const httplib::Headers keyed{{"Quillane-Invoke-Key", host.invoke_key()}};
    const auto call = [&](const char* command, const char* body) {
      const auto answer = client.Post(std::string("/ipc/") + command, keyed, body, "application/json");
      if (!answer || answer->status != 200) throw std::runtime_error(std::string("call failed: ") + command);
    };
    call("plugin%3Asql%7Cload", R"({"db":"sqlite:seating.db"})");
    for (auto _ : state) call("plugin%3Asql%7Cselect", R"({"db":"sqlite:seating.db","query":"SELECT 1","values":[]})");
  }
  host.stop();
  serving.join();
  std::filesystem::remove_all(folder);
}
BENCHMARK(KeptConnectionCall)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillane

BENCHMARK_MAIN();
