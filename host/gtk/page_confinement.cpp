#include "gtk/page_confinement.hpp"

#include <iostream>

#include "core/app/navigation_policy.hpp"

namespace quillane::gtk {
namespace {

std::string uri_of(WebKitNavigationAction* action) {
  const char* uri = action ? webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)) : nullptr;
  return uri ? uri : "";
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer origin) {
  NavigationKind kind;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    kind = NavigationKind::in_place;
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    kind = NavigationKind::new_window;
  } else {
    return FALSE;  // a response of a navigation already allowed: WebKit's own handling
  }
  const std::string uri =
      uri_of(webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
  if (navigation_allowed(kind, uri, *static_cast<const std::string*>(origin))) return FALSE;
  std::cerr << refused_navigation_text(kind, uri) << std::endl;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Whatever asks for a window without a policy decision first gets none.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  std::cerr << refused_navigation_text(NavigationKind::new_window, uri_of(action)) << std::endl;
  return nullptr;
}

void delete_origin(gpointer origin, GClosure*) { delete static_cast<std::string*>(origin); }

}  // namespace

void confine_to_page(WebKitWebView* view, const std::string& page_origin) {
  // Not a drop target at all: a dragged file or link is refused by the
  // drag protocol itself, so WebKit neither reads it nor navigates to it.
  // The page has no drop target of its own.
  gtk_drag_dest_unset(GTK_WIDGET(view));
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), new std::string(page_origin),
                        delete_origin, static_cast<GConnectFlags>(0));
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace quillane::gtk
