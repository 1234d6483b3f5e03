#pragma once
// One owner of a GObject reference; no bare g_object_unref elsewhere. GBytes, which is
// counted but no GObject, has its owner here too.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace platform {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns.
  static GObjectPtr adopt(T* p) { return GObjectPtr(p); }
  // Adds a reference of its own.
  static GObjectPtr share(T* p) { return GObjectPtr(p ? static_cast<T*>(g_object_ref(p)) : nullptr); }
  ~GObjectPtr() { reset(); }
  GObjectPtr(const GObjectPtr& o) : p_(o.p_ ? static_cast<T*>(g_object_ref(o.p_)) : nullptr) {}
  GObjectPtr& operator=(const GObjectPtr& o) {
    GObjectPtr copy(o);
    std::swap(p_, copy.p_);
    return *this;
  }
  GObjectPtr(GObjectPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  void reset() {
    if (p_) g_object_unref(std::exchange(p_, nullptr));
  }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  explicit GObjectPtr(T* p) : p_(p) {}
  T* p_ = nullptr;
};

struct GBytesRelease {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
// Takes over a reference the caller owns.
using GBytesPtr = std::unique_ptr<GBytes, GBytesRelease>;

}  // namespace platform
