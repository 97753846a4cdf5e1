#include "core/ipc/ipc_endpoint.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <stdexcept>

#include "core/bridge/ascii.hpp"
#include "core/bridge/json_text.hpp"
#include "core/bridge/percent_decode.hpp"
#include "core/bridge/system_random.hpp"
#include "core/bridge/utf8.hpp"
#include "core/ipc/raw_deflate.hpp"

namespace quillane {
namespace {

// The headers a page may send beyond the simple ones; they trigger a preflight.
const std::string allowed_headers = std::string("content-type, ") + wire::headers::invoke_key + ", path, options";

HttpResponse answer(int status, std::string_view content_type, std::vector<std::uint8_t> body,
                    const std::string& origin) {
  HttpResponse response;
  response.status = status;
  response.headers["Access-Control-Allow-Origin"] = origin;
  response.headers["Content-Type"] = std::string(content_type);
  response.body = std::move(body);
  return response;
}

HttpResponse failure(int status, const std::string& text, const std::string& origin) {
  const auto json = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
  return answer(status, wire::types::json, {json.begin(), json.end()}, origin);
}

HttpResponse no_held_answer(const std::string& origin) {
  return failure(404, "no answer is held under this name", origin);
}

HttpResponse to_http(CommandResponse response, const std::string& origin) {
  switch (response.kind) {
    case CommandResponse::Kind::json: {
      const auto json = response.json.dump(-1, ' ', false, Json::error_handler_t::replace);
      return answer(200, wire::types::json, {json.begin(), json.end()}, origin);
    }
    case CommandResponse::Kind::json_text:
      return answer(200, wire::types::json, std::move(response.bytes), origin);
    case CommandResponse::Kind::bytes:
      return answer(200, wire::types::bytes, std::move(response.bytes), origin);
    case CommandResponse::Kind::error:
      break;
  }
  return failure(400, response.error, origin);
}

enum class Holding { none, plain, deflated };

struct HoldingAsked {
  Holding holding = Holding::none;
  bool leading = false;
};

HoldingAsked holding_asked(const HttpRequest& request) {
  const auto it = request.headers.find(std::string(large_answer_header));
  if (it == request.headers.end()) return {};
  if (it->second == large_answer_hold) return {Holding::plain};
  if (it->second == large_answer_hold_deflated) return {Holding::deflated};
  if (it->second == large_answer_lead) return {Holding::plain, true};
  if (it->second == large_answer_lead_deflated) return {Holding::deflated, true};
  return {};
}

// The body from `from` on, deflated when asked; a JSON text of ASCII alone says so in its type.
void keep_body_from(HttpResponse& response, std::size_t from, Holding holding) {
  const std::span<const std::uint8_t> kept = std::span(response.body).subspan(std::min(from, response.body.size()));
  if (holding == Holding::deflated) {
    auto& type = response.headers["Content-Type"];
    if (type == wire::types::json && is_ascii(kept)) {
      type += "; ";
      type += held_ascii_charset;
    }
    response.body = raw_deflate(kept);
  } else if (from > 0) {
    response.body = Bytes(kept.begin(), kept.end());
  }
}

// A large answer stays here and the call answers its name (see held_answer_type).
HttpResponse hold_if_large(HttpResponse response, HeldAnswers& held, Holding holding, std::string page) {
  if (response.status != 200 || response.body.size() < large_answer_bytes) return response;
  keep_body_from(response, 0, holding);
  HttpResponse name;
  name.status = 200;
  name.headers = response.headers;
  name.headers["Content-Type"] = std::string(held_answer_type);
  const auto text = held.hold(std::move(response), std::move(page));
  name.body.assign(text.begin(), text.end());
  return name;
}

std::string header(const HttpRequest& request, std::string_view name) {
  const auto it = request.headers.find(std::string(name));
  return it == request.headers.end() ? std::string() : it->second;
}

// Every byte is compared whatever the first difference, so the time taken
// tells a caller nothing about how much of a guess was right.
bool same_key(const std::string& given, const std::string& expected) {
  if (given.size() != expected.size() || expected.empty()) return false;
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    difference = difference | static_cast<unsigned char>(given[i] ^ expected[i]);
  return difference == 0;
}

// scheme://host[:port] of a URL, or "" when it has none.
std::string origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  const auto host_end = url.find_first_of("/?#", scheme_end + 3);
  return std::string(url.substr(0, host_end));
}

// A call may come only from our own page. The page URL comes from the
// transport; the Origin header, which a browser always sends on such calls,
// must name our origin too when it is there.
bool from_our_page(const HttpRequest& request, const CallingContext& context, const std::string& page_origin) {
  if (origin_of(context.page_url) != page_origin) return false;
  const auto it = request.headers.find("origin");
  return it == request.headers.end() || it->second == page_origin;
}

std::string media_type(const HttpRequest& request) {
  auto type = header(request, "content-type");
  type = type.substr(0, type.find(';'));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  return ascii_lower(type);
}

// Where a long list's parts go once its first rows went ahead: each part
// is held under the name reserved for it before the one before it was
// complete, so the page, once it has a part, may ask for the next. The
// writer (the statement's thread) then waits until its reader has fetched
// all but the part it was just given: however long the list and however slow
// the reader, a list holds two parts at most, and none is dropped to make
// room. The wait ends too when a part is dropped: its time was up or the
// pages are gone, and no one reads the rest.
class ListParts : public std::enable_shared_from_this<ListParts> {
 public:
  std::string page;     // the page that reads the list
  std::string first;    // the name the reply gives
  std::string waiting;  // the name of the part still to come
  std::size_t count = 0;

  std::string reserve(HeldAnswers& held, std::string name) {
    {
      std::lock_guard lock(mutex_);
      ++unfetched_;
    }
    return held.reserve(
        std::move(name), [self = shared_from_this()](bool fetched) { self->left(fetched); }, page);
  }
  void wait_for_reader() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return gone_ || unfetched_ <= 2; });
  }
  bool reader_gone() {
    std::lock_guard lock(mutex_);
    return gone_;
  }

 private:
  void left(bool fetched) {
    {
      std::lock_guard lock(mutex_);
      --unfetched_;
      if (!fetched) gone_ = true;
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t unfetched_ = 0;  // reserved parts not yet fetched, the one still written among them
  bool gone_ = false;
};

}  // namespace

IpcEndpoint::IpcEndpoint(std::shared_ptr<const Dispatcher> dispatcher, IpcSettings settings)
    : dispatcher_(std::move(dispatcher)),
      settings_(std::move(settings)),
      held_(std::make_shared<HeldAnswers>(settings_.held_limits)) {
  if (!dispatcher_) throw std::invalid_argument("IpcEndpoint needs a dispatcher");
  if (settings_.invoke_key.empty()) throw std::invalid_argument("IpcEndpoint needs an invoke key");
}

void IpcEndpoint::handle(HttpRequest request, CallingContext context, Done done) const {
  const auto asked = holding_asked(request);
  std::shared_ptr<HeldAnswers> held = asked.holding == Holding::none ? nullptr : held_;
  CommandRequest command;
  std::string held_name;
  std::string page = context.webview_label;
  std::optional<HttpResponse> early;
  try {
    early = read_call(request, context, command, held_name);
  } catch (const std::exception& e) {
    early = failure(500, e.what(), settings_.page_origin);
  }
  if (early) {
    done(std::move(*early));
    return;
  }
  if (!held_name.empty()) {
    auto answer = std::make_shared<Done>(std::move(done));
    const bool found = held_->take_when_ready(held_name, [answer, origin = settings_.page_origin](
                                                            std::optional<HttpResponse> response) {
      (*answer)(response ? std::move(*response) : no_held_answer(origin));
    });
    if (!found) (*answer)(no_held_answer(settings_.page_origin));
    return;
  }

  auto answer = std::make_shared<Done>(std::move(done));
  std::shared_ptr<ListParts> parts;
  if (held && asked.leading) {
    parts = std::make_shared<ListParts>();
    parts->page = page;
    const auto holding = asked.holding;
    command.leading = {leading_rows_bytes, list_part_bytes,
                       [parts, held, answer, holding, origin = settings_.page_origin](Bytes text) {
                         if (parts->count++ == 0) {
                           parts->first = parts->waiting = parts->reserve(*held, {});
                           Bytes body(parts->first.begin(), parts->first.end());
                           body.push_back('\n');
                           body.insert(body.end(), text.begin(), text.end());
                           (*answer)(quillane::answer(200, leading_answer_type, std::move(body), origin));
                           return;
                         }
                         // Its reader is gone: the rest is written for no one.
                         if (parts->reader_gone()) return;
                         auto part = quillane::answer(200, wire::types::json, std::move(text), origin);
                         keep_body_from(part, 0, holding);
                         const auto written = std::exchange(
                             parts->waiting, parts->reserve(*held, list_part_name(parts->first, parts->count)));
                         held->complete(written, std::move(part));
                         parts->wait_for_reader();
                       }};
  }
  dispatcher_->dispatch(std::move(command), [answer, origin = settings_.page_origin, held = std::move(held),
                                             holding = asked.holding, parts, page](CommandResponse response) {
    auto http = to_http(std::move(response), origin);
    if (parts && parts->count > 0) {
      if (http.status == 200) keep_body_from(http, 0, holding);
      held->complete(parts->waiting, std::move(http));
      return;
    }
    (*answer)(held ? hold_if_large(std::move(http), *held, holding, page) : std::move(http));
  });
}

// Checks the call and turns it into a command; answers the refusal instead
// when it may not go on.
std::optional<HttpResponse> IpcEndpoint::read_call(HttpRequest& request, CallingContext& context,
                                                   CommandRequest& command, std::string& held_name) const {
  const auto& origin = settings_.page_origin;
  if (request.method == "OPTIONS") {
    // A preflight runs nothing; it only tells our page what it may send.
    auto response = answer(204, "text/plain", {}, origin);
    response.headers["Access-Control-Allow-Methods"] = "POST";
    response.headers["Access-Control-Allow-Headers"] = allowed_headers;
    response.headers["Access-Control-Max-Age"] = "600";
    return response;
  }
  if (!same_key(header(request, invoke_key_header), settings_.invoke_key))
    return failure(403, "invalid invoke key", origin);
  if (!from_our_page(request, context, origin))
    return failure(403, "calls are accepted only from the page the host serves", origin);
  if (request.method != "POST") return failure(405, "commands are sent with POST", origin);

  const std::string_view url = request.url;
  if (!url.starts_with(settings_.base_url)) return failure(404, "not a command address: " + to_valid_utf8(url), origin);
  auto name_part = url.substr(settings_.base_url.size());
  name_part = name_part.substr(0, name_part.find_first_of("?#"));
  if (name_part.starts_with(held_answer_path)) {
    held_name = name_part.substr(held_answer_path.size());
    if (held_name.empty()) return no_held_answer(origin);
    return std::nullopt;
  }

  const auto type = media_type(request);
  command.name = to_valid_utf8(percent_decode(name_part));
  command.context = std::move(context);
  for (auto& [name, value] : request.headers)
    if (name != invoke_key_header && name != large_answer_header) command.headers.emplace(name, std::move(value));

  if (type == wire::types::json || (type.empty() && request.body.empty())) {
    if (request.body.empty()) return std::nullopt;
    const std::string_view body(reinterpret_cast<const char*>(request.body.data()), request.body.size());
    if (json_nests_too_deep(body))
      return failure(400,
                     "the arguments of " + command.name + " are nested more than " +
                         std::to_string(json_nesting_limit) + " levels deep",
                     origin);
    auto args = Json::parse(body.begin(), body.end(), nullptr, false);
    if (args.is_discarded() || !args.is_object())
      return failure(400, "the arguments of " + command.name + " are not a JSON object", origin);
    command.args = std::move(args);
    return std::nullopt;
  }
  if (type == wire::types::bytes) {
    command.raw = true;
    command.raw_body = std::move(request.body);
    return std::nullopt;
  }
  return failure(415, "unsupported content type: " + to_valid_utf8(type), origin);
}

std::string make_invoke_key() { return random_hex(32); }

}  // namespace quillane
