/*
 * Tests IpcEndpoint end to end through handle, with an echo plugin behind a Dispatcher, an
 * authority that refuses one command and a pool of two workers. Each test posts requests built the
 * way the page's bridge sends them and blocks on a promise for the answer. It then checks the
 * status, the headers, the body and whether the plugin ran. The tests cover argument carrying,
 * refusals before anything runs, and the nesting limit on JSON. They also cover large answers held
 * for one later fetch, deflated held answers, long lists answered as leading rows then parts, and
 * the bounds on what is held.
 */
#include "core/ipc/ipc_endpoint.hpp"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <atomic>
#include <future>
#include <memory>
#include <random>

namespace quillane {
namespace {

// The origin every answer allows, the base that command URLs start with, and the key each call
// must carry; the page URLs used as our page all lie under this origin.
constexpr const char* origin = "quillane://localhost";
constexpr const char* base = "quillane-ipc://localhost/";
constexpr const char* key = "4f1c0a";

// Answers what it was sent, so a test sees exactly what reached the command.
class EchoPlugin final : public Plugin {
 public:
  // runs counts every call to run, so a test can assert that a refused request reached no command;
  // last is the most recent request as the plugin saw it.
  std::atomic<int> runs{0};
  CommandRequest last;
  std::string_view name() const override { return "echo"; }
  bool has_command(std::string_view command) const override {
    return command == "json" || command == "bytes" || command == "fail" || command == "rows";
  }
  // "rows": a list of {"i":n,"pad":…} lines, as a select writes it, handing
  // its text on in parts when asked (LeadingText), waiting for `go` (when
  // set) after the first; it answers the text after the parts, or fails
  // when "fail". It counts the parts it handed on, and calls ended (when
  // set) as it answers.
  std::shared_future<void> go;
  std::atomic<int> parts_handed{0};
  std::function<void()> ended;
  // Each row is an object with its index and 1000 'p' characters, so a row is about 1 KB; rows are
  // joined by ",\n", the boundaries at which parts are cut.
  static std::string rows_text(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? ",\n" : "") + Json{{"i", i}, {"pad", std::string(1000, 'p')}}.dump();
    return text + "]";
  }
  CommandResponse run(std::string_view command, const CommandRequest& request) override {
    ++runs;
    last = request;
    if (command == "rows") {
      // With leading.take set, it walks each ",\n" boundary. The first part is cut once at least
      // after_bytes have built up, and each later one after then_every_bytes more. A part runs
      // from the previous cut up to, not including, the comma.
      const auto text = rows_text(request.args.value("rows", 0));
      const auto& leading = request.leading;
      std::size_t handed = 0;
      for (auto end = text.find(",\n"); leading.take && end != std::string::npos; end = text.find(",\n", end + 1)) {
        // Skips boundaries until enough bytes lie since the last cut; the first cut measures
        // against after_bytes, later ones against then_every_bytes.
        if (end - handed < (handed == 0 ? leading.after_bytes : leading.then_every_bytes)) continue;
        const bool first = handed == 0;
        leading.take(Bytes(text.begin() + static_cast<std::ptrdiff_t>(handed), text.begin() + static_cast<std::ptrdiff_t>(end)));
        ++parts_handed;
        handed = end;
        // Waits only after the first part, so a test can keep the writer from going on while the
        // leading rows are already answered.
        if (first && go.valid()) go.wait();
        // With then_every_bytes zero, only the leading part is handed on and everything after it
        // goes into the final answer.
        if (leading.then_every_bytes == 0) break;
      }
      if (ended) ended();
      // The failure comes after parts were handed on, so it shows how a failure after the leading
      // rows reaches the page.
      if (request.args.value("fail", false)) return CommandResponse::fail("database disk image is malformed");
      // The answer starts at the last cut, with its ",\n" separator, so the leading rows, the
      // parts and this text joined rebuild the whole list.
      return CommandResponse::ok_text(Bytes(text.begin() + static_cast<std::ptrdiff_t>(handed), text.end()));
    }
    if (command == "bytes") return CommandResponse::raw_bytes(request.raw_body);
    if (command == "fail") return CommandResponse::fail("error returned from database: (code: 1) no such table: x");
    // Echoes the parsed arguments and the "path" header (or ""), which lets tests check both the
    // body and the headers as the command received them.
    return CommandResponse::ok(Json{{"args", request.args}, {"path", request.headers.count("path") ? request.headers.at("path") : ""}});
  }
};

// Refuses plugin:echo|secret, with the text the failure test expects; admits every other request.
class RefuseSecret final : public PermissionAuthority {
 public:
  Outcome<> admit(const CommandRequest& request) const override {
    if (request.name == "plugin:echo|secret") return Failure{"Command " + request.name + " not allowed by ACL"};
    return {};
  }
};

// Each fixture builds a fresh endpoint, plugin and pool, so counts and held answers never carry
// over between cases.
struct Fixture {
  explicit Fixture(HeldLimits held = {})
      : endpoint(std::make_shared<Dispatcher>(std::vector<std::shared_ptr<Plugin>>{plugin},
                                              std::make_shared<RefuseSecret>(), std::make_shared<WorkerPool>(2)),
                 IpcSettings{base, origin, key, held}) {}

  // Declared before endpoint so it is built first; the endpoint's constructor hands this pointer
  // to the Dispatcher.
  std::shared_ptr<EchoPlugin> plugin = std::make_shared<EchoPlugin>();
  IpcEndpoint endpoint;

  // Blocks until handle's callback runs, which may happen on a worker thread; the promise carries
  // the answer back, and capturing it by reference holds because call waits.
  HttpResponse call(HttpRequest request, CallingContext context = {"main", "main", "quillane://localhost/"}) {
    std::promise<HttpResponse> answer;
    endpoint.handle(std::move(request), std::move(context), [&](HttpResponse r) { answer.set_value(std::move(r)); });
    return answer.get_future().get();
  }
};

// A POST to base plus the command, always with our key added. Passing headers replaces the JSON
// content type, so {} sends no content type at all.
HttpRequest post(const std::string& command, const std::string& body,
                 std::map<std::string, std::string> headers = {{"content-type", "application/json"}}) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::string(base) + command;
  // emplace leaves a key header the caller already set untouched.
  headers.emplace(std::string(invoke_key_header), key);
  request.headers = std::move(headers);
  request.body.assign(body.begin(), body.end());
  return request;
}

std::string text(const HttpResponse& response) { return {response.body.begin(), response.body.end()}; }

TEST(IpcEndpoint, CarriesJsonAndRawCallsToTheCommandAndBack) {
  Fixture f;
  // "%3A" and "%7C" are the percent-encoded ':' and '|', so the plugin sees plugin:echo|json.
  auto json = f.call(post("plugin%3Aecho%7Cjson", R"({"db":"sqlite:seating.db","values":[1,"二"]})"));
  EXPECT_EQ(json.status, 200);
  EXPECT_EQ(json.headers["Content-Type"], "application/json");
  EXPECT_EQ(json.headers["Access-Control-Allow-Origin"], origin);
  EXPECT_EQ(text(json), R"({"args":{"db":"sqlite:seating.db","values":[1,"二"]},"path":""})");
  EXPECT_EQ(f.plugin->last.name, "plugin:echo|json");
  EXPECT_EQ(f.plugin->last.context.window_label, "main");
  // The endpoint strips the key header before the request reaches the command.
  EXPECT_EQ(f.plugin->last.headers.count(std::string(invoke_key_header)), 0u) << "the key must not travel on";

  const std::string bytes("\x00\xFF\x10", 3);
  // An octet-stream body is handed to the command as raw bytes, and the other headers arrive as
  // sent, still percent-encoded.
  auto raw = f.call(post("plugin%3Aecho%7Cbytes", bytes,
                         {{"content-type", "application/octet-stream"}, {"path", "%2Ftmp%2Fa.xlsx"}, {"options", "{}"}}));
  EXPECT_EQ(raw.status, 200);
  EXPECT_EQ(raw.headers["Content-Type"], "application/octet-stream");
  EXPECT_EQ(text(raw), bytes);
  EXPECT_TRUE(f.plugin->last.raw);
  EXPECT_EQ(f.plugin->last.headers.at("path"), "%2Ftmp%2Fa.xlsx");
  EXPECT_EQ(f.plugin->last.headers.at("options"), "{}");

  // No body at all is an empty argument object.
  auto empty = f.call(post("plugin%3Aecho%7Cjson", "", {}));
  EXPECT_EQ(text(empty), R"({"args":{},"path":""})");
}

// Each failure answers 400, whether it comes from the command, from the authority, or from an
// unknown plugin or command name.
TEST(IpcEndpoint, FailuresAnswer400WithTheTextAsAJsonString) {
  Fixture f;
  struct Case {
    std::string command, text;
  };
  const std::vector<Case> cases = {
      {"plugin%3Aecho%7Cfail", "error returned from database: (code: 1) no such table: x"},
      {"plugin%3Aecho%7Csecret", "Command plugin:echo|secret not allowed by ACL"},
      {"plugin%3Aecho%7Cnothing", "Command nothing not found"},
      {"plugin%3Anone%7Cx", "plugin none not found"},
      {"greet", "Command greet not found"},
  };
  for (const auto& c : cases) {
    const auto response = f.call(post(c.command, "{}"));
    EXPECT_EQ(response.status, 400) << c.command;
    EXPECT_EQ(response.headers.at("Content-Type"), "application/json");
    // Comparing parsed JSON rather than raw text lets the endpoint escape the string in any valid
    // way.
    EXPECT_EQ(Json::parse(text(response)), Json(c.text)) << c.command;
  }
}

// Each case changes one thing in an otherwise valid call, on a fresh fixture, so runs staying 0
// shows that this refusal stopped it.
TEST(IpcEndpoint, RefusesBeforeAnythingRuns) {
  struct Case {
    std::string name;
    std::function<void(HttpRequest&, CallingContext&)> change;
    int status;
  };
  // 403 covers the key, the origin header and the page; 405 is a method other than POST; 404 is a
  // URL outside the base; 400 is a body that is not a JSON object; 415 is an unaccepted content
  // type. "longer key" shows the key is not matched as a prefix, and "look-alike page" shows the
  // page's host is not matched as a prefix either.
  const std::vector<Case> cases = {
      {"no key", [](HttpRequest& r, CallingContext&) { r.headers.erase(std::string(invoke_key_header)); }, 403},
      {"wrong key", [](HttpRequest& r, CallingContext&) { r.headers[std::string(invoke_key_header)] = "4f1c0b"; }, 403},
      {"longer key", [](HttpRequest& r, CallingContext&) { r.headers[std::string(invoke_key_header)] += "0"; }, 403},
      {"foreign origin header", [](HttpRequest& r, CallingContext&) { r.headers["origin"] = "https://evil.example"; }, 403},
      {"opaque origin", [](HttpRequest& r, CallingContext&) { r.headers["origin"] = "null"; }, 403},
      {"foreign page", [](HttpRequest&, CallingContext& c) { c.page_url = "https://evil.example/index.html"; }, 403},
      {"look-alike page", [](HttpRequest&, CallingContext& c) { c.page_url = "quillane://localhost.evil/"; }, 403},
      {"no page", [](HttpRequest&, CallingContext& c) { c.page_url.clear(); }, 403},
      {"GET", [](HttpRequest& r, CallingContext&) { r.method = "GET"; }, 405},
      {"other address", [](HttpRequest& r, CallingContext&) { r.url = "quillane://localhost/plugin%3Aecho%7Cjson"; }, 404},
      {"broken JSON", [](HttpRequest& r, CallingContext&) { r.body = {'{', '"'}; }, 400},
      {"JSON list", [](HttpRequest& r, CallingContext&) { r.body = {'[', '1', ']'}; }, 400},
      {"form body", [](HttpRequest& r, CallingContext&) { r.headers["content-type"] = "text/plain"; }, 415},
  };
  for (const auto& c : cases) {
    Fixture f;
    auto request = post("plugin%3Aecho%7Cjson", "{}");
    CallingContext context{"main", "main", "quillane://localhost/#/class/1"};
    c.change(request, context);
    const auto response = f.call(std::move(request), context);
    EXPECT_EQ(response.status, c.status) << c.name;
    // Every refusal still answers a JSON string with the allow-origin header, so the page can read
    // why it was refused.
    EXPECT_TRUE(Json::parse(text(response), nullptr, false).is_string()) << c.name << ": " << text(response);
    EXPECT_EQ(response.headers.at("Access-Control-Allow-Origin"), origin) << c.name;
    EXPECT_EQ(f.plugin->runs, 0) << c.name;
  }
}

// Copying or dumping a value nested this deep would overflow the stack of the
// thread that does it, so such a body is refused before it is parsed.
TEST(IpcEndpoint, RefusesBodiesNestedTooDeepAndKeepsServing) {
  Fixture f;
  // 65000 levels, far past the limit, nested once as arrays and once as objects.
  const std::size_t depth = 65000;
  const std::vector<std::pair<std::string, std::string>> bodies = {
      {"array", R"({"db":"sqlite:seating.db","query":"SELECT ?","values":)" + std::string(depth, '[') +
                    std::string(depth, ']') + "}"},
      {"object", R"({"values":[)" + [&] {
         std::string nested;
         for (std::size_t i = 0; i < depth; ++i) nested += R"({"a":)";
         return nested + "1" + std::string(depth, '}');
       }() + "]}"},
  };
  for (const auto& [name, body] : bodies) {
    const auto response = f.call(post("plugin%3Aecho%7Cjson", body));
    EXPECT_EQ(response.status, 400) << name;
    EXPECT_EQ(response.headers.at("Access-Control-Allow-Origin"), origin) << name;
    // The endpoint's message for the limit of 256 levels; both bodies get the same text, whatever
    // kind of nesting they use.
    EXPECT_EQ(Json::parse(text(response)),
              Json("the arguments of plugin:echo|json are nested more than 256 levels deep"))
        << name;
  }
  // Zero runs shows the deep bodies were refused before dispatch, and the call that follows shows
  // the endpoint still serves.
  EXPECT_EQ(f.plugin->runs, 0);

  // Nesting up to the limit is carried; brackets inside strings, escaped quotes among them, do not count.
  const std::string deepest = R"({"values":)" + std::string(255, '[') + R"("\"[[[{{")" + std::string(255, ']') + "}";
  EXPECT_EQ(f.call(post("plugin%3Aecho%7Cjson", deepest)).status, 200);
}

TEST(IpcEndpoint, HoldsALargeAnswerForOneFetchWithTheKeyFromOurPage) {
  Fixture f;
  const std::string large(large_answer_bytes, 'x');
  const std::string args = Json{{"text", large}}.dump();
  const auto hold = [&](const std::string& body) {
    return f.call(post("plugin%3Aecho%7Cjson", body,
                       {{"content-type", "application/json"}, {std::string(large_answer_header), "hold"}}));
  };
  // Without the hold header the answer comes whole: the text plus 30 bytes of
  // {"args":{"text":""},"path":""} around it.
  EXPECT_EQ(f.call(post("plugin%3Aecho%7Cjson", args)).body.size(), large.size() + 30) << "only a caller that asks";
  EXPECT_EQ(text(hold("{}")), R"({"args":{},"path":""})") << "a small answer is answered as it is";
  // The large-answer header is consumed by the endpoint and not passed on to the command.
  EXPECT_NE(f.plugin->last.headers.count(std::string(large_answer_header)), 1u) << "the header stays with the bridge";

  const auto named = hold(args);
  ASSERT_EQ(named.status, 200);
  // A held answer comes back as held_answer_type with the 32-character name as its body.
  EXPECT_EQ(named.headers.at("Content-Type"), held_answer_type);
  const std::string name = text(named);
  EXPECT_EQ(name.size(), 32u);
  EXPECT_NE(name, text(hold(args))) << "each held answer has a name of its own";

  const auto fetch = [&](const std::string& held, CallingContext context = {"main", "main", "quillane://localhost/"}) {
    // A fetch posts to held_answer_path plus the name, with an empty body and no content type, but
    // still with our key.
    auto request = post(std::string(held_answer_path) + held, "", {});
    return f.call(std::move(request), std::move(context));
  };
  auto without_key = post(std::string(held_answer_path) + name, "", {});
  without_key.headers.erase(std::string(invoke_key_header));
  // Fetching a held answer requires the key and our page, the same as running a command.
  EXPECT_EQ(f.call(std::move(without_key)).status, 403);
  EXPECT_EQ(fetch(name, {"main", "main", "https://evil.example/"}).status, 403);

  // Kept so the fetch below can be shown to run no command.
  const int runs = f.plugin->runs;
  const auto answer = fetch(name);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.headers.at("Content-Type"), "application/json");
  EXPECT_EQ(answer.headers.at("Access-Control-Allow-Origin"), origin);
  EXPECT_EQ(Json::parse(text(answer))["args"]["text"], large);
  EXPECT_EQ(f.plugin->runs, runs) << "fetching a held answer runs nothing";
  const auto again = fetch(name);
  // take removes the answer, so a second fetch of the same name finds nothing.
  EXPECT_EQ(again.status, 404) << "a held answer is fetched once";
  EXPECT_TRUE(Json::parse(text(again), nullptr, false).is_string());
  EXPECT_EQ(fetch("0123456789abcdef0123456789abcdef").status, 404);
}

// The raw DEFLATE body of a held answer, inflated.
std::string inflated(const HttpResponse& answer) {
  const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  // Room for 64 times the large answer size, enough for every answer here; libdeflate reports a
  // failure rather than write past it if it is too small.
  std::string out(64 * large_answer_bytes, '\0');
  std::size_t size = 0;
  EXPECT_EQ(libdeflate_deflate_decompress(inflater.get(), answer.body.data(), answer.body.size(), out.data(),
                                          out.size(), &size),
            LIBDEFLATE_SUCCESS);
  out.resize(size);
  return out;
}

// A held answer asked for deflated comes as raw DEFLATE of the same answer;
// a JSON text of ASCII alone says so in its type.
TEST(IpcEndpoint, HoldsALargeAnswerDeflatedWhenAsked) {
  Fixture f;
  const auto held = [&](const std::string& text, const std::string& how) {
    const auto named = f.call(post("plugin%3Aecho%7Cjson", Json{{"text", text}}.dump(),
                                   {{"content-type", "application/json"}, {std::string(large_answer_header), how}}));
    EXPECT_EQ(named.headers.at("Content-Type"), held_answer_type) << how;
    return f.call(post(std::string(held_answer_path) + std::string(named.body.begin(), named.body.end()), "", {}));
  };
  const auto inflate = [](const HttpResponse& answer) {
    return Json::parse(inflated(answer))["args"]["text"].get<std::string>();
  };
  const std::string ascii(large_answer_bytes, 'x');
  // The leading non-ASCII character keeps this JSON from being ASCII-only, so its type carries no
  // charset.
  const std::string wide = "二" + std::string(large_answer_bytes, 'y');

  const auto deflated = held(ascii, "hold-deflated");
  // Under a fiftieth of the original size for text that repeats one character.
  EXPECT_LT(deflated.body.size(), large_answer_bytes / 50) << "a repetitive answer shrinks";
  EXPECT_EQ(deflated.headers.at("Content-Type"), "application/json; charset=us-ascii");
  EXPECT_EQ(inflate(deflated), ascii);

  const auto deflated_wide = held(wide, "hold-deflated");
  EXPECT_EQ(deflated_wide.headers.at("Content-Type"), "application/json");
  EXPECT_EQ(inflate(deflated_wide), wide);

  // Text that hardly shrinks fills more of the deflater's room than it maps ahead.
  std::string noisy(large_answer_bytes, ' ');
  // A fixed seed gives the same noise on each run; 64 characters counted from '0' stay within
  // ASCII.
  std::mt19937 random(7);
  for (auto& c : noisy) c = static_cast<char>('0' + random() % 64);
  const auto deflated_noisy = held(noisy, "hold-deflated");
  // Noise barely shrinks, so the compressed output spreads past the first eighth of scratch that
  // raw_deflate maps ahead.
  EXPECT_GT(deflated_noisy.body.size(), large_answer_bytes / 2);
  EXPECT_EQ(inflate(deflated_noisy), noisy);

  const auto plain = held(ascii, "hold");
  // A held answer that is not deflated keeps the plain JSON type.
  EXPECT_EQ(plain.headers.at("Content-Type"), "application/json") << "only a deflated answer is marked";
  EXPECT_EQ(Json::parse(plain.body)["args"]["text"], ascii);

  // "zip" is not a way the endpoint knows, so it neither holds nor deflates and answers in full.
  const auto unknown = f.call(post("plugin%3Aecho%7Cjson", Json{{"text", ascii}}.dump(),
                                   {{"content-type", "application/json"}, {std::string(large_answer_header), "zip"}}));
  EXPECT_EQ(unknown.headers.at("Content-Type"), "application/json") << "an unknown way is answered in full";
}

// A long list asked for with its first rows ahead answers them at once with
// a name; the rest follows in parts under that name and the names made from
// it, each fetch waiting until its part is written; a failure after the first
// rows answers the fetch of the part being written.
TEST(IpcEndpoint, AnswersALongListsFirstRowsAheadAndTheRestInParts) {
  Fixture f;
  const auto rows_call = [&](int rows, bool fail, const std::string& how) {
    return post("plugin%3Aecho%7Crows", Json{{"rows", rows}, {"fail", fail}}.dump(),
                {{"content-type", "application/json"}, {std::string(large_answer_header), how}});
  };
  const auto fetch = [&](const std::string& name) {
    return f.call(post(std::string(held_answer_path) + name, "", {}));
  };
  // The first line of a leading answer is the list's name; the rest is the leading rows.
  const auto split = [](const HttpResponse& answer) {
    const auto body = text(answer);
    return std::pair(body.substr(0, body.find('\n')), body.substr(body.find('\n') + 1));
  };
  // 9,000 rows of about 1 KB: the leading rows and three parts, the last one short.
  const auto whole = EchoPlugin::rows_text(9000);

  // Runs once with deflated parts and once with plain ones, joining whatever each fetch returns.
  for (const std::string how : {"lead-deflated", "lead"}) {
    SCOPED_TRACE(how);
    const auto first = f.call(rows_call(9000, false, how));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.headers.at("Content-Type"), leading_answer_type);
    auto [name, joined] = split(first);
    EXPECT_GE(joined.size(), leading_rows_bytes);
    // The cut falls at a row boundary, so the leading rows pass leading_rows_bytes by less than
    // about two rows of 1 KB.
    EXPECT_LT(joined.size(), leading_rows_bytes + 2000);
    std::size_t parts = 0;
    // Stops once the joined text closes the list with ']', or after 10 fetches so a broken list
    // cannot loop forever.
    while (!joined.ends_with(']') && parts < 10) {
      // The first part is fetched under the list's own name; part n from 2 on is fetched under
      // list_part_name(name, n).
      const auto part = fetch(++parts == 1 ? name : list_part_name(name, parts));
      ASSERT_EQ(part.status, 200) << "part " << parts;
      joined += how == "lead" ? text(part) : inflated(part);
    }
    EXPECT_EQ(parts, 3u);
    EXPECT_EQ(joined, whole);
    EXPECT_EQ(fetch(list_part_name(name, parts + 1)).status, 404) << "no part after the last";
    EXPECT_EQ(fetch(name).status, 404) << "each part is fetched once";
  }

  // The fetch that comes before its part is written waits for it.
  std::promise<void> go;
  // go holds the writer after its first part, so the fetch below arrives before its part is
  // written.
  f.plugin->go = go.get_future().share();
  std::promise<HttpResponse> first;
  f.endpoint.handle(rows_call(600, false, "lead-deflated"), {"main", "main", "quillane://localhost/"},
                    [&](HttpResponse r) { first.set_value(std::move(r)); });
  const auto [name, leading] = split(first.get_future().get());
  std::promise<HttpResponse> rest;
  auto resting = rest.get_future();
  f.endpoint.handle(post(std::string(held_answer_path) + name, "", {}), {"main", "main", "quillane://localhost/"},
                    [&](HttpResponse r) { rest.set_value(std::move(r)); });
  // Zero wait still times out, so the fetch is pending while the writer is held.
  EXPECT_EQ(resting.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  go.set_value();
  // 600 rows fit the leading rows and one part.
  EXPECT_EQ(leading + inflated(resting.get()), EchoPlugin::rows_text(600));
  // Cleared so later rows calls find go invalid and do not wait.
  f.plugin->go = {};

  // The leading rows are answered first; the failure then answers the fetch of the next part with
  // 400 and the command's text.
  const auto failing = f.call(rows_call(600, true, "lead-deflated"));
  const auto failed = fetch(split(failing).first);
  EXPECT_EQ(failed.status, 400);
  EXPECT_EQ(Json::parse(text(failed)), "database disk image is malformed");

  const auto short_list = f.call(rows_call(3, false, "lead-deflated"));
  // Three rows stay below the leading size, so no name is made and the list comes whole.
  EXPECT_EQ(short_list.headers.at("Content-Type"), "application/json") << "a short list comes whole";
  EXPECT_EQ(text(short_list), EchoPlugin::rows_text(3));
  // take was still offered: the command decides whether the list grows long enough to hand parts
  // on.
  EXPECT_FALSE(f.plugin->last.leading.take == nullptr) << "asked ahead, though it was short";
  const auto held_whole = f.call(rows_call(600, false, "hold-deflated"));
  EXPECT_EQ(held_whole.headers.at("Content-Type"), held_answer_type) << "without lead the list is held whole";
  // With hold-deflated no take is offered, so the command writes the whole list in one answer.
  EXPECT_TRUE(f.plugin->last.leading.take == nullptr);
}

// A reader far slower than its writer still gets every row, in order: the
// writer waits for it, so the list holds two parts at most, and however small
// the bound, none is dropped to make room. A list whose parts are dropped
// because no one fetched them in time, or whose page is gone, lets its
// writer go on to the end; another page's answers stay.
TEST(IpcEndpoint, ALongListReadSlowlyArrivesWholeWhileItsWriterWaitsForTheReader) {
  // 24,000 rows of about 1 KB: the leading rows and six parts.
  constexpr int rows = 24000;
  const auto whole = EchoPlugin::rows_text(rows);
  const auto rows_call = [&] {
    return post("plugin%3Aecho%7Crows", Json{{"rows", rows}}.dump(),
                {{"content-type", "application/json"}, {std::string(large_answer_header), "lead-deflated"}});
  };
  const auto split = [](const HttpResponse& answer) {
    const auto body = text(answer);
    return std::pair(body.substr(0, body.find('\n')), body.substr(body.find('\n') + 1));
  };
  {
    // A max_count of 3 would drop parts if the writer ran ahead; the writer must instead wait for
    // the reader.
    Fixture f(HeldLimits{.max_count = 3});
    std::promise<void> ended;
    const auto ending = ended.get_future().share();
    f.plugin->ended = [&] { ended.set_value(); };
    auto [name, joined] = split(f.call(rows_call()));
    int fetched = 0;
    while (!joined.ends_with(']') && fetched < 10) {
      // The slow reader: before each part, time enough for the writer to run to its end.
      ending.wait_for(std::chrono::milliseconds(150));
      // The leading rows plus two parts can be handed on beyond what was fetched, and no more.
      EXPECT_LE(f.plugin->parts_handed.load(), fetched + 3) << "the leading rows and two parts ahead at most";
      // The post-increment fetches the first part under the name, then parts 2 to 6 under
      // list_part_name.
      const auto part = f.call(post(std::string(held_answer_path) + (fetched++ == 0 ? name : list_part_name(name, fetched)), "", {}));
      ASSERT_EQ(part.status, 200) << "part " << fetched << ": " << text(part);
      joined += inflated(part);
    }
    // 24,000 rows of about 1 KB: the leading rows and six parts.
    EXPECT_EQ(fetched, 6);
    EXPECT_TRUE(joined == whole) << "every row, in order";
  }
  struct Gone {
    const char* why;
    std::chrono::milliseconds keep_for;
    std::function<void(Fixture&)> going;
    int other_page_fetch;  // what another page's held answer then answers
  };
  // The first case lets parts expire in 200 ms, and the other page's answer may expire too, so 0
  // skips that check. pages_gone drops every page's answers, so the other's fetch gives 404.
  // page_gone("main") keeps the other page's answer, so its fetch gives 200.
  const std::vector<Gone> readers_gone = {
      {"no fetch in time", std::chrono::milliseconds(200), [](Fixture&) {}, 0},
      {"the pages are gone", std::chrono::hours(1), [](Fixture& f) { f.endpoint.pages_gone(); }, 404},
      {"its page is gone", std::chrono::hours(1), [](Fixture& f) { f.endpoint.page_gone("main"); }, 200},
  };
  const CallingContext other{"other", "other", "quillane://localhost/"};
  for (const auto& [why, keep_for, going, other_page_fetch] : readers_gone) {
    SCOPED_TRACE(why);
    Fixture f(HeldLimits{.keep_for = keep_for});
    std::promise<void> ended;
    f.plugin->ended = [&] { ended.set_value(); };
    // Holds a large answer for another page first, so each case can show whose answers survive.
    const auto others = text(f.call(post("plugin%3Aecho%7Cjson", Json{{"text", std::string(large_answer_bytes, 'x')}}.dump(),
                                         {{"content-type", "application/json"}, {std::string(large_answer_header), "hold"}}),
                                    other));
    const auto name = split(f.call(rows_call())).first;
    going(f);
    // Returns only once the writer has run to its end, so a writer left waiting would hang here.
    ended.get_future().wait();
    EXPECT_EQ(f.call(post(std::string(held_answer_path) + name, "", {})).status, 404);
    if (other_page_fetch) {
      EXPECT_EQ(f.call(post(std::string(held_answer_path) + others, "", {}), other).status, other_page_fetch);
    }
  }
}

// Answers the page asks to hold but never fetches stay bounded: past the
// bound the oldest goes, and every other call keeps its answer.
TEST(IpcEndpoint, HoldsLargeAnswersUpToItsBoundDroppingTheOldest) {
  // With max_count 3, five held answers leave only the last three.
  Fixture f(HeldLimits{.max_count = 3});
  const std::string args = Json{{"text", std::string(large_answer_bytes, 'x')}}.dump();
  const auto hold = [&](const std::string& body) {
    return f.call(post("plugin%3Aecho%7Cjson", body,
                       {{"content-type", "application/json"}, {std::string(large_answer_header), "hold"}}));
  };
  std::vector<std::string> names;
  names.reserve(5);
  for (int i = 0; i < 5; ++i) names.push_back(text(hold(args)));
  const auto fetch = [&](const std::string& name) {
    return f.call(post(std::string(held_answer_path) + name, "", {}));
  };
  // names[1] was among the two oldest and dropped; the failure is still a JSON string.
  const auto dropped = fetch(names[1]);
  EXPECT_EQ(dropped.status, 404);
  EXPECT_TRUE(Json::parse(text(dropped), nullptr, false).is_string()) << "a JSON failure answer";
  // A small answer is sent at once and never held, so it drops none of the three kept names.
  EXPECT_EQ(text(hold("{}")), R"({"args":{},"path":""})") << "a small call is answered as ever";
  for (int i = 2; i < 5; ++i) EXPECT_EQ(fetch(names[i]).status, 200) << i;
}

TEST(IpcEndpoint, PreflightTellsOurPageWhatItMaySendAndRunsNothing) {
  Fixture f;
  HttpRequest request;
  request.method = "OPTIONS";
  // The preflight carries no key and no body, and is still answered.
  request.url = std::string(base) + "plugin%3Aecho%7Cjson";
  const auto response = f.call(request);
  EXPECT_EQ(response.status, 204);
  EXPECT_EQ(response.headers.at("Access-Control-Allow-Origin"), origin);
  // The allowed headers must name the key header, or the page could not send it.
  EXPECT_NE(response.headers.at("Access-Control-Allow-Headers").find("quillane-invoke-key"), std::string::npos);
  EXPECT_EQ(f.plugin->runs, 0);
}

TEST(IpcEndpoint, InvokeKeysAreLongAndFresh) {
  const auto a = make_invoke_key(), b = make_invoke_key();
  // 64 characters, and two calls give different keys.
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace quillane
