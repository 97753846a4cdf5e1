#include "start_host.hpp"

#include <glib.h>

#include <iostream>
#include <memory>

#include "assembly/build_host.hpp"
#include "config/configuration_record.hpp"
#include "core/app/memory_reuse.hpp"
#include "core/app/startup_failure.hpp"
#include "gtk/event_loop_dispatch.hpp"
#include "gtk/platform/gio_opener.hpp"
#include "gtk/platform/gtk_dialogs.hpp"

namespace quillane {
namespace {

std::filesystem::path special_folder(GUserDirectory kind) {
  const gchar* folder = g_get_user_special_dir(kind);
  return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

std::filesystem::path program_folder() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

// The folders behind the base directories, as this desktop names them.
UserFolders user_folders() {
  UserFolders folders;
  folders.identifier = application_identifier;
  folders.home = g_get_home_dir();
  folders.config = g_get_user_config_dir();
  folders.data = g_get_user_data_dir();
  folders.cache = g_get_user_cache_dir();
  folders.runtime = g_get_user_runtime_dir();
  folders.temp = g_get_tmp_dir();
  folders.executable = folders.home / ".local" / "bin";
  folders.resource = program_folder();
  folders.music = special_folder(G_USER_DIRECTORY_MUSIC);
  folders.documents = special_folder(G_USER_DIRECTORY_DOCUMENTS);
  folders.downloads = special_folder(G_USER_DIRECTORY_DOWNLOAD);
  folders.pictures = special_folder(G_USER_DIRECTORY_PICTURES);
  folders.public_share = special_folder(G_USER_DIRECTORY_PUBLIC_SHARE);
  folders.videos = special_folder(G_USER_DIRECTORY_VIDEOS);
  folders.desktop = special_folder(G_USER_DIRECTORY_DESKTOP);
  folders.templates = special_folder(G_USER_DIRECTORY_TEMPLATES);
  return folders;
}

// The window "main", once made: the owner of the native dialogs. Only the
// event-loop thread reads or writes it.
struct MainWindow {
  GtkWindow* window = nullptr;
};

}  // namespace

void start_host(const gtk::WindowHooks& hooks) {
  auto main_window = std::make_shared<MainWindow>();
  gtk::WindowHooks window_hooks = hooks;
  window_hooks.window_made = [main_window, made = hooks.window_made](GtkWindow* window, WebKitWebView* view,
                                                                      const WindowConfig& config) {
    if (config.label == "main") {
      main_window->window = window;
      g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&main_window->window));
    }
    if (made) made(window, view, config);
  };

  // The window system on this thread (its event loop made when the host is
  // built), GTK's dialogs and GIO's opener, and the desktop's folders.
  gtk::GtkWindowSystem windows(window_hooks);
  HostPlatform platform;
  platform.windows = &windows;
  platform.folders = user_folders();
  auto dialogs = std::make_shared<gtk::GtkDialogs>(gtk::dispatch_to_event_loop,
                                                   [main_window] { return main_window->window; });
  platform.chooser = dialogs;
  platform.messages = dialogs;
  platform.opener = std::make_shared<gtk::GioOpener>(gtk::dispatch_to_event_loop);
  auto host = build_host(platform, configured_origin());

  // Runs until the window is closed; the plugins finish their work after the loop.
  host.app->run();
}

int host_main(const gtk::WindowHooks& hooks) {
  keep_freed_memory_for_reuse();
  try {
    start_host(hooks);
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << std::endl;
  } catch (...) {
    std::cerr << "quillane host: unknown failure" << std::endl;
  }
  return startup_failure_exit_code;
}

}  // namespace quillane
