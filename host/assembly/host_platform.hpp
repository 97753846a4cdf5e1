// What tells the window from the test host: the platform each plugs into the
// one assembly (build_host), and the origin under which it serves the page.
#pragma once

#include <memory>
#include <string>

#include "core/app/window_system.hpp"
#include "core/plugins/base_directories.hpp"
#include "core/plugins/default_app_opener.hpp"
#include "core/plugins/native_dialogs.hpp"
#include "core/sql/statement_thread.hpp"

namespace quillane {

struct HostOrigin {
  std::string page;          // "quillane://localhost"; the test host's "http://127.0.0.1:PORT"
  std::string ipc_base_url;  // where the page's calls go: "quillane-ipc://localhost/", or the page's + "/ipc/"
};

struct HostPlatform {
  // The event loop and the windows (GTK in the program; the test host's HTTP
  // server). Outlives the host built on it.
  WindowSystem* windows = nullptr;
  // A browser runs no scripts of the host's own: there the plugins' page
  // scripts ride in the served document after the bridge. The window runs
  // them as its webview's user scripts.
  bool page_scripts_in_document = false;
  // The user's folders, and the native dialogs and opener (GTK in the
  // program; scripted answers and a recording opener in the test host).
  UserFolders folders;
  std::shared_ptr<FileChooser> chooser;
  std::shared_ptr<MessageDialog> messages;
  std::shared_ptr<DefaultAppOpener> opener;
  // The window's event-loop thread never runs a statement; the test host's
  // connection threads may (core/sql/statement_thread.hpp).
  StatementThread statement_thread = StatementThread::connection_worker;
};

}  // namespace quillane
