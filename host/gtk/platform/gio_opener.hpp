// Opening files and URLs with the desktop's default application through GIO:
// the file or URL goes to the launcher as a URI, never through a shell.
#pragma once

#include "core/plugins/default_app_opener.hpp"
#include "gtk/platform/gtk_dialogs.hpp"

namespace quillane::gtk {

class GioOpener final : public DefaultAppOpener {
 public:
  explicit GioOpener(EventLoopDispatch dispatch) : dispatch_(std::move(dispatch)) {}

  Outcome<> open_path(const std::filesystem::path& file) override;
  Outcome<> open_url(const std::string& url) override;

 private:
  Outcome<> launch(std::string uri);
  EventLoopDispatch dispatch_;
};

}  // namespace quillane::gtk
