// Owning pointers for GLib things: a GObject reference, a GBytes reference,
// a g_malloc'ed string, a GError and a list of GObject references. Each
// releases what it owns exactly once and cannot be copied.
#pragma once

#include <glib-object.h>

#include <memory>

namespace quillane::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GObjectListFree {
  void operator()(GSList* list) const { g_slist_free_full(list, g_object_unref); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;
using GCharPtr = std::unique_ptr<gchar, GFree>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GObjectListPtr = std::unique_ptr<GSList, GObjectListFree>;  // the list and each object on it

// Takes a new reference, for objects the caller only borrows (transfer none).
template <typename T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

// Takes ownership of a reference the caller already holds (transfer full).
template <typename T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

}  // namespace quillane::gtk
