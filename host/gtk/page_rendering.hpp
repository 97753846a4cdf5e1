#pragma once

#include <webkit2/webkit2.h>

namespace quillane::gtk {

// The page is drawn without compositing layers. With layers and no GPU to
// draw them (software rendering, a virtual machine, a remote display), the
// webview paints each frame on its compositor's threads and the page's
// animation frames wait for that painting: on the records page of a school
// they stopped for 130-190 ms while the list arrived, and for 70-85 ms while
// the page's own thread was idle. Painted in the page's own turn, the same
// frames came at most 50-60 ms apart, and the page has no effect that needs a
// layer. The benchmark's bare window draws the same way, so that its figures
// are those of the same webview (docs/ipc.md).
inline void draw_without_layers(WebKitWebView* view) {
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace quillane::gtk
