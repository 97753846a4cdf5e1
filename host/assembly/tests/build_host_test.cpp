/*
 * Tests build_host against a fake window system in two passes: once with the page scripts left to
 * the platform, once with them placed in the document. Each pass checks the key length, the plugin
 * order and the two page scripts handed to the window. It also checks that the served document
 * holds the bridge and the key, and holds the dialog and link-click installers only in the
 * document pass.
 */
#include "assembly/build_host.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "core/app/tests/fake_window_system.hpp"
#include "core/plugins/testing/recording_opener.hpp"
#include "core/plugins/testing/scripted_dialogs.hpp"

namespace quillane {
namespace {

// Fetches the root document through the window's asset service and blocks on the promise until the
// callback delivers the response, whether it answers at once or from another thread.
std::string document_of(const WindowServices& services) {
  HttpRequest request;
  request.url = "http://127.0.0.1:4711/";
  std::promise<HttpResponse> answer;
  services.assets(request, [&](HttpResponse response) { answer.set_value(std::move(response)); });
  const auto response = answer.get_future().get();
  return std::string(response.body.begin(), response.body.end());
}

// The window and the test host differ only in what they plug in: the same
// plugins in the same order, and the page scripts where the platform runs them.
TEST(BuildHost, BuildsThePluginsInTheWindowsOrderAndPlacesThePageScriptsWhereThePlatformRunsThem) {
  // Naming the folder by process id keeps concurrent test processes apart; one folder serves both
  // passes and is removed at the end.
  const auto folder = std::filesystem::temp_directory_path() / ("quillane-build-host-" + std::to_string(::getpid()));
  for (const bool in_document : {false, true}) {
    auto journal = std::make_shared<testing::Journal>();
    testing::FakeWindowSystem windows(journal);
    HostPlatform platform;
    platform.windows = &windows;
    platform.page_scripts_in_document = in_document;
    platform.folders.application = folder;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    platform.chooser = dialogs;
    platform.messages = dialogs;
    platform.opener = std::make_shared<RecordingOpener>();
    auto host = build_host(platform, {"http://127.0.0.1:4711", "http://127.0.0.1:4711/ipc/"});
    ASSERT_EQ(host.invoke_key.size(), 64u);

    std::vector<std::string_view> names;
    for (const auto& plugin : host.app->dispatcher().plugins()) names.push_back(plugin->name());
    EXPECT_EQ(names, (std::vector<std::string_view>{"dialog", "fs", "opener", "sql"})) << in_document;

    host.app->run();
    const auto& services = windows.last_services;
    // The window gets both page scripts in either pass; in_document only decides whether they also
    // appear in the served document.
    EXPECT_EQ(services.page_scripts.size(), 2u);
    const auto document = document_of(services);
    EXPECT_NE(document.find("installHostBridge(base, key);"), std::string::npos);
    EXPECT_NE(document.find(host.invoke_key), std::string::npos);
    EXPECT_EQ(document.find("installDialogs();") != std::string::npos, in_document);
    EXPECT_EQ(document.find("installLinkClicks();") != std::string::npos, in_document);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillane
