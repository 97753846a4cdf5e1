/*
 * Builds the test host: a State owns the HTTP window system, the host that build_host assembles on
 * it, and the endpoint for scripted dialogs. The constructor must build the host before the
 * endpoint, since the endpoint is given the host's invoke key. It then routes "/__test/dialogs" to
 * that endpoint through a raw pointer into the same State. run serves through the host's app until
 * stop stops the window system.
 */
#include "test_host.hpp"

#include "assembly/build_host.hpp"
#include "config/configuration_record.hpp"
#include "http_window_system.hpp"
#include "scripted_dialog_endpoint.hpp"

namespace quillane {

struct TestHost::State {
  HttpWindowSystem windows;
  BuiltHost host;
  std::unique_ptr<ScriptedDialogEndpoint> scripted_dialogs;
};

TestHost::TestHost(TestHostEnvironment environment) : state_(std::make_unique<State>()) {
  auto& s = *state_;
  // A null dialogs or opener is replaced here, before the platform and the endpoint take their
  // copies, so both share the same two objects.
  if (!environment.dialogs) environment.dialogs = std::make_shared<ScriptedDialogs>();
  if (!environment.opener) environment.opener = std::make_shared<RecordingOpener>();

  HostPlatform platform;
  platform.windows = &s.windows;
  platform.page_scripts_in_document = true;
  // Only the application folder stands for a real one; the other base directories have no folder here.
  platform.folders.identifier = std::string(application_identifier);
  platform.folders.application = environment.data_folder;
  platform.chooser = environment.dialogs;
  platform.messages = environment.dialogs;
  platform.opener = environment.opener;
  platform.statement_thread = environment.statement_thread;
  s.host = build_host(platform, HostOrigin{s.windows.origin(), s.windows.origin() + "/ipc/"});

  s.scripted_dialogs =
      std::make_unique<ScriptedDialogEndpoint>(environment.dialogs, environment.opener, s.host.invoke_key);
  s.windows.route(scripted_dialogs_path,
                  [endpoint = s.scripted_dialogs.get()](const HttpRequest& request) { return endpoint->handle(request); });
}

TestHost::~TestHost() = default;

int TestHost::port() const { return state_->windows.port(); }
std::string TestHost::origin() const { return state_->windows.origin(); }
const std::string& TestHost::invoke_key() const { return state_->host.invoke_key; }

void TestHost::run() { state_->host.app->run(); }

void TestHost::stop() { state_->windows.stop(); }

}  // namespace quillane
