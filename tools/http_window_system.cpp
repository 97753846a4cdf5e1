#include "http_window_system.hpp"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/bridge/ascii.hpp"

namespace quillane {
namespace {

constexpr std::size_t server_threads = 32;        // browsers keep several connections open
constexpr std::size_t largest_body = 512u << 20;  // backups and workbooks travel whole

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

// Waits on the server's thread for an answer given through a reply on any thread.
template <typename Call>
HttpResponse answer_of(Call&& call) {
  std::promise<HttpResponse> answer;
  auto answered = answer.get_future();
  call([&answer](HttpResponse response) { answer.set_value(std::move(response)); });
  return answered.get();
}

}  // namespace

struct HttpWindowSystem::State {
  httplib::Server server;
  int port = 0;
  std::string origin;
  std::map<std::string, AssetHandler, std::less<>> routes;
  std::string window_label;
  WindowServices window;  // set once by create_window, before the server listens

  std::mutex mutex;
  std::condition_variable woken;
  bool stopping = false;
  std::deque<std::function<void()>> posted;
  std::atomic<bool> listen_ended{false};

  void serve(const httplib::Request& request, httplib::Response& response) {
    auto core = to_core(request, origin);
    if (const auto route = routes.find(request.path); route != routes.end()) {
      from_core(route->second(core), response);
      return;
    }
    if (!request.path.starts_with("/ipc/")) {
      if (!window.assets) return from_core(HttpResponse{404, {{"Content-Type", "text/plain"}}, {}}, response);
      from_core(answer_of([&](HttpReply reply) { window.assets(std::move(core), std::move(reply)); }), response);
      return;
    }
    if (!window.ipc) return from_core(HttpResponse{503, {{"Content-Type", "text/plain"}}, {}}, response);
    // Who called comes from the window that served the page, never from the request.
    CallingContext context{window_label, window_label, origin + "/"};
    from_core(answer_of([&](HttpReply reply) { window.ipc(std::move(core), std::move(context), std::move(reply)); }),
              response);
  }
};

HttpWindowSystem::HttpWindowSystem() : state_(std::make_unique<State>()) {
  auto& s = *state_;
  // The head and the body of an answer go out at once instead of the body
  // waiting for the client's acknowledgement of the head. Set before the
  // socket is made: accepted connections take it from the listening one.
  s.server.set_tcp_nodelay(true);
  s.port = s.server.bind_to_any_port("127.0.0.1");
  if (s.port <= 0) throw std::runtime_error("cannot listen on 127.0.0.1");
  s.origin = "http://127.0.0.1:" + std::to_string(s.port);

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

HttpWindowSystem::~HttpWindowSystem() = default;

int HttpWindowSystem::port() const { return state_->port; }
const std::string& HttpWindowSystem::origin() const { return state_->origin; }

void HttpWindowSystem::route(std::string_view path, AssetHandler handler) {
  state_->routes.insert_or_assign(std::string(path), std::move(handler));
}

void HttpWindowSystem::create_window(const WindowConfig& window, const WindowServices& services) {
  auto& s = *state_;
  if (!s.window_label.empty()) throw std::runtime_error("the test host serves one window");
  s.window_label = window.label;
  s.window = services;
}

void HttpWindowSystem::run(std::function<void()> on_ready) {
  auto& s = *state_;
  on_ready();
  std::thread listener([&s] {
    s.server.listen_after_bind();
    s.listen_ended = true;
  });
  for (;;) {
    std::unique_lock lock(s.mutex);
    s.woken.wait(lock, [&s] { return s.stopping || !s.posted.empty(); });
    if (s.posted.empty()) break;
    auto work = std::move(s.posted.front());
    s.posted.pop_front();
    lock.unlock();
    work();
  }
  // stop() only takes effect once the server runs, so wait for that moment.
  while (!s.server.is_running() && !s.listen_ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  s.server.stop();
  listener.join();
}

void HttpWindowSystem::stop() {
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  state_->woken.notify_all();
}

void HttpWindowSystem::dispatch(std::function<void()> work) {
  std::lock_guard lock(state_->mutex);
  state_->posted.push_back(std::move(work));
  state_->woken.notify_all();
}

}  // namespace quillane
