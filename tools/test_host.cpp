#include "test_host.hpp"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <stdexcept>

#include "config/build_context.hpp"
#include "config/configuration_record.hpp"
#include "config/permission_authority.hpp"
#include "core/assets/asset_protocol.hpp"
#include "core/assets/page_assets.hpp"
#include "core/bridge/ascii.hpp"
#include "core/bridge/dispatcher.hpp"
#include "core/ipc/ipc_endpoint.hpp"
#include "core/ipc/page_scripts.hpp"
#include "scripted_dialog_endpoint.hpp"

namespace quillane {
namespace {

constexpr std::size_t server_threads = 32;            // browsers keep several connections open
constexpr std::size_t largest_body = 512u << 20;      // backups and workbooks travel whole

HttpRequest to_core(const httplib::Request& request, const std::string& origin) {
  HttpRequest core;
  core.method = request.method;
  core.url = origin + request.target;
  for (const auto& [name, value] : request.headers) {
    core.headers.emplace(ascii_lower(name), value);  // the first of repeated headers wins
  }
  core.body.assign(request.body.begin(), request.body.end());
  return core;
}

void from_core(const HttpResponse& core, httplib::Response& response) {
  response.status = core.status;
  std::string type(content_type(core));
  if (type.empty()) type = "application/octet-stream";
  for (const auto& [name, value] : core.headers)
    if (!is_content_type_header(name)) response.set_header(name, value);
  if (core.status != 204) response.set_content(reinterpret_cast<const char*>(core.body.data()), core.body.size(), type);
}

}  // namespace

struct TestHost::State {
  TestHostEnvironment environment;
  httplib::Server server;
  int port = 0;
  std::string origin;
  std::string key = make_invoke_key();
  std::vector<std::shared_ptr<Plugin>> plugins;
  std::shared_ptr<WorkerPool> workers = std::make_shared<WorkerPool>();
  std::unique_ptr<AssetProtocol> assets;
  std::unique_ptr<IpcEndpoint> ipc;
  std::unique_ptr<ScriptedDialogEndpoint> scripted_dialogs;

  std::mutex mutex;
  std::condition_variable stop_asked;
  bool stopping = false;
  std::atomic<bool> listen_ended{false};

  void serve(const httplib::Request& request, httplib::Response& response) {
    auto core = to_core(request, origin);
    if (request.path == scripted_dialogs_path) {
      from_core(scripted_dialogs->handle(core), response);
      return;
    }
    if (!request.path.starts_with("/ipc/")) {
      from_core(assets->handle(core), response);
      return;
    }
    // The test host stands for the window "main" showing its own page.
    CallingContext context{"main", "main", origin + "/"};
    std::promise<HttpResponse> answer;
    auto answered = answer.get_future();
    ipc->handle(std::move(core), std::move(context), [&answer](HttpResponse r) { answer.set_value(std::move(r)); });
    from_core(answered.get(), response);
  }
};

TestHost::TestHost(TestHostEnvironment environment) : state_(std::make_unique<State>()) {
  auto& s = *state_;
  s.environment = std::move(environment);
  // The head and the body of an answer go out at once instead of the body
  // waiting for the client's acknowledgement of the head. Set before the
  // socket is made: accepted connections take it from the listening one.
  s.server.set_tcp_nodelay(true);
  s.port = s.server.bind_to_any_port("127.0.0.1");
  if (s.port <= 0) throw std::runtime_error("cannot listen on 127.0.0.1");
  s.origin = "http://127.0.0.1:" + std::to_string(s.port);

  if (!s.environment.dialogs) s.environment.dialogs = std::make_shared<ScriptedDialogs>();
  if (!s.environment.opener) s.environment.opener = std::make_shared<RecordingOpener>();
  s.scripted_dialogs = std::make_unique<ScriptedDialogEndpoint>(s.environment.dialogs, s.environment.opener, s.key);
  s.plugins = test_host_plugins(s.environment);
  for (const auto& plugin : s.plugins) plugin->initialise();
  auto dispatcher = std::make_shared<const Dispatcher>(s.plugins, make_permission_authority({s.origin}), s.workers);

  const auto record = configuration_record();
  std::vector<std::string> scripts{bridge_script(s.origin + "/ipc/", s.key)};
  for (const auto& plugin : s.plugins)
    for (auto& script : plugin->page_scripts()) scripts.push_back(std::move(script));
  AssetProtocolSettings served;
  served.origin = s.origin;
  served.content_security_policy = record.content_security_policy;
  served.injected_script = join_page_scripts(scripts);
  served.global_script_digests = {script_digest(served.injected_script)};
  served.document_digests = page_document_digests();
  s.assets = std::make_unique<AssetProtocol>(page_assets(), std::move(served));
  s.ipc = std::make_unique<IpcEndpoint>(dispatcher, IpcSettings{s.origin + "/ipc/", s.origin, s.key});

  s.server.new_task_queue = [] { return new httplib::ThreadPool(server_threads); };
  s.server.set_payload_max_length(largest_body);
  // The server would take a form body apart itself, and refuse one it cannot
  // with an empty answer; the core answers it (403 or 415) without its body.
  // The body is left unread, so the connection ends with the answer.
  s.server.set_pre_routing_handler([&s](const httplib::Request& request, httplib::Response& response) {
    // Answers go uncompressed: on loopback the library's brotli costs tens of
    // milliseconds for a small answer and seconds for a large one. The request
    // is the server's own object, handed over as const only by its interface.
    const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
    if (!request.is_multipart_form_data()) return httplib::Server::HandlerResponse::Unhandled;
    s.serve(request, response);
    response.set_header("Connection", "close");
    return httplib::Server::HandlerResponse::Handled;
  });
  // Every path, also one whose decoded form holds a line break ("." does not match one).
  const std::string every_path = R"([\s\S]*)";
  const auto handler = [&s](const httplib::Request& request, httplib::Response& response) { s.serve(request, response); };
  s.server.Get(every_path, handler);
  s.server.Post(every_path, handler);
  s.server.Put(every_path, handler);
  s.server.Patch(every_path, handler);
  s.server.Delete(every_path, handler);
  s.server.Options(every_path, handler);
}

TestHost::~TestHost() = default;

int TestHost::port() const { return state_->port; }
std::string TestHost::origin() const { return state_->origin; }
const std::string& TestHost::invoke_key() const { return state_->key; }

void TestHost::run() {
  auto& s = *state_;
  std::thread listener([&s] {
    s.server.listen_after_bind();
    s.listen_ended = true;
  });
  {
    std::unique_lock lock(s.mutex);
    s.stop_asked.wait(lock, [&s] { return s.stopping; });
  }
  // stop() only takes effect once the server runs, so wait for that moment.
  while (!s.server.is_running() && !s.listen_ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  s.server.stop();
  listener.join();
  for (const auto& plugin : s.plugins) plugin->on_exit();
}

void TestHost::stop() {
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  state_->stop_asked.notify_all();
}

}  // namespace quillane
