/*
 * Holders that release GLib-managed memory when destroyed. GObjectPtr counts GObject references,
 * GErrorPtr owns a GError filled through out(), GFreePtr frees g_malloc memory, and OwnedPtr calls
 * a free function given as a template argument. Moves pass ownership on; only GObjectPtr can be
 * copied, which takes another reference.
 */
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <utility>

namespace corvane::gtk {

// Owns one reference of a GObject; unref on destruction.
template <class T>
class GObjectPtr {
  public:
    GObjectPtr() = default;
    // Takes over a reference the caller owns (a "transfer full" return value).
    explicit GObjectPtr(T* owned) : ptr_(owned) {}
    // Adds a reference for a pointer the caller keeps, so both sides can drop theirs
    // independently; null stays null.
    static GObjectPtr ref(T* borrowed) {
        if (borrowed)
            g_object_ref(borrowed);
        return GObjectPtr(borrowed);
    }
    GObjectPtr(const GObjectPtr& other) : ptr_(other.ptr_) {
        if (ptr_)
            g_object_ref(ptr_);
    }
    GObjectPtr(GObjectPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    // Takes its argument by value, so copy and move assignment share this swap; the old pointer
    // leaves with `other` and is unreffed there.
    GObjectPtr& operator=(GObjectPtr other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~GObjectPtr() {
        if (ptr_)
            g_object_unref(ptr_);
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    // Gives the held reference to the caller, who must unref it; this holder becomes empty.
    T* release() { return std::exchange(ptr_, nullptr); }

  private:
    T* ptr_ = nullptr;
};

// Owns a GError.
class GErrorPtr {
  public:
    GErrorPtr() = default;
    GErrorPtr(const GErrorPtr&) = delete;
    GErrorPtr& operator=(const GErrorPtr&) = delete;
    GErrorPtr(GErrorPtr&& other) noexcept : error_(std::exchange(other.error_, nullptr)) {}
    // Swaps instead of freeing, so the error previously held here is freed when the moved-from
    // holder is destroyed.
    GErrorPtr& operator=(GErrorPtr&& other) noexcept {
        std::swap(error_, other.error_);
        return *this;
    }
    ~GErrorPtr() {
        if (error_)
            g_error_free(error_);
    }
    // GLib functions write a new error only into a null slot, so pass out() of an empty holder.
    GError** out() { return &error_; }
    GError* get() const { return error_; }
    GError* operator->() const { return error_; }
    explicit operator bool() const { return error_ != nullptr; }

  private:
    GError* error_ = nullptr;
};

// Owns memory from g_malloc (gchar* results and the like).
template <class T>
class GFreePtr {
  public:
    GFreePtr() = default;
    explicit GFreePtr(T* owned) : ptr_(owned) {}
    GFreePtr(const GFreePtr&) = delete;
    GFreePtr& operator=(const GFreePtr&) = delete;
    GFreePtr(GFreePtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    // g_free ignores null, so an empty holder needs no check.
    ~GFreePtr() { g_free(ptr_); }
    T* get() const { return ptr_; }
    T** out() { return &ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

  private:
    T* ptr_ = nullptr;
};

// Owns a boxed or otherwise refcounted value with its own free function.
template <class T, void (*Free)(T*)>
class OwnedPtr {
  public:
    OwnedPtr() = default;
    explicit OwnedPtr(T* owned) : ptr_(owned) {}
    OwnedPtr(const OwnedPtr&) = delete;
    OwnedPtr& operator=(const OwnedPtr&) = delete;
    OwnedPtr(OwnedPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    OwnedPtr& operator=(OwnedPtr&& other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~OwnedPtr() {
        if (ptr_)
            Free(ptr_);
    }
    T* get() const { return ptr_; }
    T* release() { return std::exchange(ptr_, nullptr); }
    explicit operator bool() const { return ptr_ != nullptr; }

  private:
    T* ptr_ = nullptr;
};

}  // namespace corvane::gtk
