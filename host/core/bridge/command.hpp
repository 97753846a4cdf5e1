// One call of the page to the host, and its answer, as the bridge carries them.
// Everything here is plain data: no GTK, no threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillane {

// Ordered, so an object keeps its members in the order they were added: a
// selected row answers its columns in column order.
using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// Who called. Filled in by the transport from the webview that received the
// call (or the test host's own fixed values), never from the request payload.
struct CallingContext {
  std::string window_label;   // "main" for the program's one window
  std::string webview_label;  // "main" as well
  std::string page_url;       // URL of the calling page, used for local/remote
};

// Where a command whose answer is a long list written as JSON text (a
// select) may hand on its text in parts before the whole is written: the
// first once the text of whole rows is at least after_bytes long, then,
// when then_every_bytes is not 0, each time the text of the rows since the
// last part is at least that long. Each part ends after a whole row. The
// final answer's text is what follows the parts, so the parts and it joined
// are the list: a long list is never held whole while its parts go out.
struct LeadingText {
  std::size_t after_bytes = 0;
  std::size_t then_every_bytes = 0;
  std::function<void(Bytes)> take;
};

struct CommandRequest {
  std::string name;  // full command name, e.g. "plugin:sql|execute"
  Json args = Json::object();  // the JSON argument object (empty for raw bodies)
  Bytes raw_body;              // the raw body, when raw is true
  bool raw = false;
  std::map<std::string, std::string> headers;  // header names in lower case
  CallingContext context;
  LeadingText leading;  // empty take: the answer comes whole
};

// The answer: a JSON value, the JSON text of one (written once by the command,
// handed on as it is), raw bytes, or a failure text (PluginErrorText).
// NOLINTNEXTLINE(bugprone-exception-escape): its moves are Json's, std::vector's and std::string's, none of which throws.
struct CommandResponse {
  enum class Kind { json, json_text, bytes, error };
  Kind kind = Kind::json;
  Json json;
  Bytes bytes;
  std::string error;

  static CommandResponse ok(Json value) {
    CommandResponse r;
    r.kind = Kind::json;
    r.json = std::move(value);
    return r;
  }
  // text must be one valid JSON value in UTF-8; it travels in bytes.
  static CommandResponse ok_text(Bytes text) {
    CommandResponse r;
    r.kind = Kind::json_text;
    r.bytes = std::move(text);
    return r;
  }
  static CommandResponse raw_bytes(Bytes data) {
    CommandResponse r;
    r.kind = Kind::bytes;
    r.bytes = std::move(data);
    return r;
  }
  static CommandResponse fail(std::string text) {
    CommandResponse r;
    r.kind = Kind::error;
    r.error = std::move(text);
    return r;
  }
  bool is_error() const { return kind == Kind::error; }
};

}  // namespace quillane
