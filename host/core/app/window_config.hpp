// A window record as the framework reads it: everything the window layer
// needs to create one window with its webview. Sizes are logical pixels.
#pragma once

#include <optional>
#include <string>

namespace quillane {

struct WindowConfig {
  std::string label = "main";
  bool create = true;
  std::string url = "index.html";  // an application path, served by the asset protocol
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> min_width, min_height;
  std::optional<int> max_width, max_height;
  std::optional<int> x, y;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
};

}  // namespace quillane
