/*
 * Lets a test script the file dialogs and read back what the program asked of them and of the
 * opener. Every request must carry the invoke key from construction under its lowercase header
 * name, or it gets 403 whatever its method. DELETE clears the recorded dialogs and opener, GET
 * reports chooser requests, shown messages and opened items, and POST queues answers that later
 * open and save dialogs take from the shared ScriptedDialogs. Any other method gets 405, and every
 * reply is a JSON body.
 */
#include "scripted_dialog_endpoint.hpp"

#include <nlohmann/json.hpp>

#include "core/bridge/json_text.hpp"

namespace quillane {
namespace {

using nlohmann::ordered_json;
using Kind = FileChooserRequest::Kind;

// A string argument becomes a JSON string and nullptr becomes null; replace puts the replacement
// character in place of invalid UTF-8 so a path or title with bad bytes still yields an answer
// instead of a thrown error.
HttpResponse answer(int status, const ordered_json& body) {
  HttpResponse response;
  response.status = status;
  response.headers["Content-Type"] = "application/json";
  const std::string text = body.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  response.body.assign(text.begin(), text.end());
  return response;
}

// A path, a list of paths, or null for a cancelled dialog.
bool read_answer(const ordered_json& value, std::optional<std::vector<std::filesystem::path>>& out) {
  // Null means a cancelled dialog and is stored as nullopt; an empty list is refused, so an
  // accepted answer holds at least one path.
  if (value.is_null()) {
    out = std::nullopt;
    return true;
  }
  std::vector<std::filesystem::path> files;
  if (value.is_string()) {
    files.emplace_back(value.get<std::string>());
  } else if (value.is_array() && !value.empty()) {
    for (const auto& item : value) {
      if (!item.is_string()) return false;
      files.emplace_back(item.get<std::string>());
    }
  } else {
    return false;
  }
  out = std::move(files);
  return true;
}

// An absent start folder or proposed name becomes JSON null; a save dialog with no filters reports
// "kind":"save" and "filters":[].
ordered_json describe(const FileChooserRequest& request) {
  ordered_json filters = ordered_json::array();
  for (const auto& filter : request.filters) filters.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
  return {
      {"kind", request.kind == Kind::save ? "save" : "open"},
      {"title", request.title},
      {"filters", std::move(filters)},
      {"multiple", request.multiple},
      {"startFolder", request.start_folder ? ordered_json(request.start_folder->string()) : ordered_json()},
      {"proposedName", request.proposed_name ? ordered_json(*request.proposed_name) : ordered_json()},
  };
}

}  // namespace

ScriptedDialogEndpoint::ScriptedDialogEndpoint(std::shared_ptr<ScriptedDialogs> dialogs,
                                               std::shared_ptr<RecordingOpener> opener, std::string invoke_key)
    : dialogs_(std::move(dialogs)), opener_(std::move(opener)), invoke_key_(std::move(invoke_key)) {}

HttpResponse ScriptedDialogEndpoint::handle(const HttpRequest& request) const {
  const auto key = request.headers.find("quillane-invoke-key");
  if (key == request.headers.end() || key->second != invoke_key_) return answer(403, "missing or wrong invoke key");

  if (request.method == "DELETE") {
    dialogs_->clear();
    opener_->clear();
    return answer(200, nullptr);
  }
  if (request.method == "GET") {
    ordered_json requests = ordered_json::array(), messages = ordered_json::array();
    for (const auto& asked : dialogs_->requests()) requests.push_back(describe(asked));
    for (const auto& shown : dialogs_->messages())
      messages.push_back({{"title", shown.title}, {"message", shown.message}, {"kind", shown.kind}});
    return answer(200, {{"requests", std::move(requests)}, {"messages", std::move(messages)}, {"opened", opener_->opened()}});
  }
  if (request.method != "POST") return answer(405, "use POST, GET or DELETE");

  // A body that does not parse, or parses to something other than an object, answers 400.
  const auto body = parse_json_text({reinterpret_cast<const char*>(request.body.data()), request.body.size()});
  if (body.is_discarded() || !body.is_object()) return answer(400, "the body must be a JSON object");
  // Every answer is checked before any is queued, so a bad request queues nothing.
  std::vector<std::pair<Kind, std::optional<std::vector<std::filesystem::path>>>> queued;
  // Open answers are read before save answers, each in list order:
  // {"open":["/a",null],"save":[["/b","/c"]]} queues an open of /a, a cancelled open, then a save
  // of two paths.
  for (const auto& [name, kind] : {std::pair{"open", Kind::open}, std::pair{"save", Kind::save}}) {
    if (!body.contains(name)) continue;
    if (!body[name].is_array()) return answer(400, std::string(name) + " must be a list of answers");
    for (const auto& item : body[name]) {
      std::optional<std::vector<std::filesystem::path>> files;
      if (!read_answer(item, files)) return answer(400, "an answer is a path, a list of paths, or null");
      queued.emplace_back(kind, std::move(files));
    }
  }
  for (auto& [kind, files] : queued) dialogs_->push_answer(kind, std::move(files));
  return answer(200, nullptr);
}

}  // namespace quillane
