// Owning pointers for GLib things: a GObject reference, a GBytes reference
// and a g_malloc'ed string. Each releases what it owns exactly once and
// cannot be copied.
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

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;
using GCharPtr = std::unique_ptr<gchar, GFree>;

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
