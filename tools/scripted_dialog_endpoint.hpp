// The test host's "/__test/dialogs": a test sets the next answers of the open
// and save dialogs, and reads back what the dialogs and the opener were asked
// (docs/ipc.md). Every request needs the run's invoke key.
#pragma once

#include <memory>
#include <string>

#include "core/bridge/http_message.hpp"
#include "core/plugins/testing/recording_opener.hpp"
#include "core/plugins/testing/scripted_dialogs.hpp"

namespace quillane {

inline constexpr std::string_view scripted_dialogs_path = "/__test/dialogs";

class ScriptedDialogEndpoint {
 public:
  ScriptedDialogEndpoint(std::shared_ptr<ScriptedDialogs> dialogs, std::shared_ptr<RecordingOpener> opener,
                         std::string invoke_key);

  // POST adds answers, GET reports, DELETE forgets both. Never throws.
  HttpResponse handle(const HttpRequest& request) const;

 private:
  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::shared_ptr<RecordingOpener> opener_;
  std::string invoke_key_;
};

}  // namespace quillane
