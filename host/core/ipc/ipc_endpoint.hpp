// The host side of the page's command channel: one HTTP-shaped request per
// call (docs/ipc.md). The key and the calling page's origin are checked
// before anything runs; the call then goes to the dispatcher and its answer
// comes back as an HttpResponse.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/bridge/command.hpp"
#include "core/bridge/dispatcher.hpp"
#include "core/bridge/http_message.hpp"
#include "core/ipc/held_answers.hpp"
#include "core/ipc/wire_names.hpp"

namespace quillane {

// The wire's names come from the file the page's bridge reads them from
// (wire_names.hpp, made from page/platform/injected/bridge/wireNames.json).

// The request header that carries the per-run key (lower case, as in HttpRequest).
inline constexpr std::string_view invoke_key_header = wire::headers::invoke_key;

// A call whose answer may be held (the script message channel, docs/ipc.md)
// carries this header with the value "hold" or "hold-deflated". An answer of
// at least large_answer_bytes then is held, and the call answers its name
// instead, with the content type held_answer_type. The page fetches it with a
// POST of the base followed by held_answer_path and the name, with the key;
// for "hold-deflated" the fetched body is the answer in raw DEFLATE, under the
// answer's own content type, to which a JSON text of ASCII alone adds the
// parameter held_ascii_charset, so the page may read it as Latin-1.
//
// With "lead" or "lead-deflated" (the same, for a caller that takes a long
// list's rows as they come) a select whose rows pass leading_rows_bytes
// answers at once with the content type leading_answer_type and a body of
// the name, a line break, and the text of its first rows. The rest of the
// text, the close of the list included, follows in parts of about
// list_part_bytes, each fetched as a held answer: the first under the name,
// the k-th (k ≥ 2) under list_part_name(name, k). A part's fetch waits until
// the part is written; the name of the next part is held for it before the
// part itself is, so the page may ask for the next as soon as it has one. A
// part whose text ends the list is the last (asking for one more then answers
// 404). A select that fails after its first rows went answers the fetch of
// the part it was writing with its failure. The select waits for its reader
// to fetch each part but the last one written, so a list holds two parts at
// most and none is dropped to make room (see HeldAnswers).
inline constexpr std::string_view large_answer_header = wire::headers::large_answer;
inline constexpr std::string_view large_answer_hold = wire::large_answer::hold;
inline constexpr std::string_view large_answer_hold_deflated = wire::large_answer::hold_deflated;
inline constexpr std::string_view large_answer_lead = wire::large_answer::lead;
inline constexpr std::string_view large_answer_lead_deflated = wire::large_answer::lead_deflated;
inline constexpr std::string_view held_answer_type = wire::types::held;
inline constexpr std::string_view leading_answer_type = wire::types::leading;
inline constexpr std::string_view held_answer_path = wire::paths::held;
inline constexpr std::size_t large_answer_bytes = std::size_t{256} * 1024;
// A screenful of rows and more. The leading rows become a string of the
// window's own script engine and a reply message: at 256 KiB that reply held
// the event-loop thread 16-67 ms on a machine whose every core was busy.
inline constexpr std::size_t leading_rows_bytes = std::size_t{64} * 1024;
inline constexpr std::string_view held_ascii_charset = wire::types::ascii_charset;
inline constexpr std::size_t list_part_bytes = std::size_t{4} * 1024 * 1024;
inline std::string list_part_name(const std::string& first, std::size_t k) {
  return first + wire::paths::part_separator + std::to_string(k);
}

struct IpcSettings {
  // Where calls arrive; the command name follows it, percent-encoded:
  // "quillane-ipc://localhost/" or "http://127.0.0.1:PORT/ipc/".
  std::string base_url;
  // The one origin whose pages may call ("quillane://localhost"); sent back
  // as "Access-Control-Allow-Origin".
  std::string page_origin;
  // The per-run key placed in the page's bridge script.
  std::string invoke_key;
  // How many large answers, and how many bytes of them, wait for their fetch at most.
  HeldLimits held_limits = {};
};

class IpcEndpoint {
 public:
  using Done = std::function<void(HttpResponse)>;

  IpcEndpoint(std::shared_ptr<const Dispatcher> dispatcher, IpcSettings settings);

  // context comes from the transport (the webview that received the call, or
  // the test host's fixed values), never from the request. done is called
  // exactly once: on the calling thread before handle returns (refusals,
  // malformed requests, preflights, a held answer that is there) or later on
  // a worker thread (a held answer still being written: the thread that
  // completes it, or the held store's own when it expires). Never throws.
  void handle(HttpRequest request, CallingContext context, Done done) const;

  const IpcSettings& settings() const { return settings_; }
  // No page will fetch again: what is held goes, and so does what would be
  // held from now on; a long list's writer stops waiting for its reader.
  void pages_gone() const { held_->drop_all(); }
  // The page of this webview gave way to another: what it was to fetch goes,
  // and a long list it was reading is written on for no one.
  void page_gone(const std::string& webview_label) const { held_->drop_page(webview_label); }

 private:
  // held_name is set, and nothing else, for the fetch of a held answer.
  std::optional<HttpResponse> read_call(HttpRequest& request, CallingContext& context, CommandRequest& command,
                                        std::string& held_name) const;

  std::shared_ptr<const Dispatcher> dispatcher_;
  IpcSettings settings_;
  std::shared_ptr<HeldAnswers> held_;
};

// A fresh key for one run: 32 random bytes from the system, in hex.
std::string make_invoke_key();

}  // namespace quillane
