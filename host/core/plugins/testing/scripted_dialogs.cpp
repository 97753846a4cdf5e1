/*
 * Keeps scripted answers in two first-in-first-out queues, one per dialog kind, and records every
 * request and message under one mutex. choose takes the front answer from its kind's queue and
 * answers nullopt when that queue is empty.
 */
#include "core/plugins/testing/scripted_dialogs.hpp"

namespace quillane {

void ScriptedDialogs::push_answer(FileChooserRequest::Kind kind,
                                  std::optional<std::vector<std::filesystem::path>> answer) {
  std::lock_guard lock(mutex_);
  (kind == FileChooserRequest::Kind::save ? save_answers_ : open_answers_).push_back(std::move(answer));
}

void ScriptedDialogs::clear() {
  std::lock_guard lock(mutex_);
  open_answers_.clear();
  save_answers_.clear();
  requests_.clear();
  messages_.clear();
}

std::optional<std::vector<std::filesystem::path>> ScriptedDialogs::choose(const FileChooserRequest& request) {
  std::lock_guard lock(mutex_);
  // Recorded even when no answer is left, so tests can see requests that ended as cancels.
  requests_.push_back(request);
  auto& answers = request.kind == FileChooserRequest::Kind::save ? save_answers_ : open_answers_;
  std::optional<std::vector<std::filesystem::path>> answer;
  if (!answers.empty()) {
    // The answer is swapped out before pop_front. A queued nullopt and an empty queue both give a
    // cancel.
    answer.swap(answers.front());
    answers.pop_front();
  }
  return answer;
}

void ScriptedDialogs::show(const MessageRequest& request) {
  std::lock_guard lock(mutex_);
  messages_.push_back(request);
}

std::vector<FileChooserRequest> ScriptedDialogs::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<MessageRequest> ScriptedDialogs::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

}  // namespace quillane
