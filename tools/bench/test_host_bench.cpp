// One small command through the test host over a connection the client keeps
// open, as a browser test sends its calls. Without no-delay on the host's
// sockets, each answer waited for the client's delayed acknowledgement.
// And a flood of large answers held and never fetched, with the process's
// peak resident memory.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "test_host.hpp"

namespace quillane {
namespace {

// Argument 1 runs the statement where the call arrives, sparing the hop.
void KeptConnectionCall(benchmark::State& state) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("quillane-host-bench-" + std::to_string(std::random_device{}()));
  TestHost host(TestHostEnvironment{folder, nullptr, nullptr,
                                    state.range(0) ? StatementThread::arriving_when_free : StatementThread::connection_worker});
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
BENCHMARK(KeptConnectionCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(0)->Arg(1);

// A field of /proc/self/status in MiB.
double status_mib(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(name + ":")) return std::stod(line.substr(name.size() + 1)) / 1024;
  return 0;
}

// 125 answers of 16 MiB that the page asks to hold and never fetches, sixteen
// at a time, each call on a connection of its own as the Node tests' calls are: the store keeps its bound, and what it drops
// must not stay with the allocator. Argument 1 runs the statements where
// their calls arrive, each connection's thread with its own arena.
void UnfetchedHeldAnswersFlood(benchmark::State& state) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("quillane-host-bench-" + std::to_string(std::random_device{}()));
  TestHost host(TestHostEnvironment{folder, nullptr, nullptr,
                                    state.range(0) ? StatementThread::arriving_when_free : StatementThread::connection_worker});
  std::thread serving([&host] { host.run(); });
  const httplib::Headers held{{"Quillane-Invoke-Key", host.invoke_key()}, {"Quillane-Large-Answer", "hold"}};
  const auto client = [&] {
    auto made = std::make_unique<httplib::Client>("127.0.0.1", host.port());
    made->set_read_timeout(120);
    return made;
  };
  constexpr int senders_at_once = 16;
  if (!client()->Post("/ipc/plugin%3Asql%7Cload", held, R"({"db":"sqlite:seating.db"})", "application/json"))
    throw std::runtime_error("load failed");
  // hex() of 8 MiB of zero bytes: a list of one row of 16 MiB.
  const std::string large = R"({"db":"sqlite:seating.db","query":"SELECT hex(zeroblob(8388608)) AS t","values":[]})";
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    std::vector<std::thread> senders;
    senders.reserve(senders_at_once);
    for (int sender = 0; sender < senders_at_once; ++sender)
      senders.emplace_back([&, sender] {
        for (int call = sender; call < 125; call += senders_at_once) {
          const auto answer = client()->Post("/ipc/plugin%3Asql%7Cselect", held, large, "application/json");
          if (!answer || answer->status != 200) throw std::runtime_error("a held call failed");
        }
      });
    for (auto& sender : senders) sender.join();
    state.counters["peak_rss_mib"] = status_mib("VmHWM");
  }
  host.stop();
  serving.join();
  std::filesystem::remove_all(folder);
}
BENCHMARK(UnfetchedHeldAnswersFlood)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Arg(0)
    ->Arg(1)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace
}  // namespace quillane

BENCHMARK_MAIN();
