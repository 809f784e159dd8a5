#pragma once
// COM ownership: an interface pointer released when its owner goes, and the
// apartment a thread needs for the shell's objects.
#include <objbase.h>

#include <utility>

namespace win {

template <class T>
class ComPtr {
  public:
    ComPtr() = default;
    // Takes over a reference the caller holds (a creation function's result).
    explicit ComPtr(T* p) noexcept : p_(p) {}
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ComPtr& operator=(ComPtr&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void reset() noexcept {
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    // The out-parameter of CoCreateInstance and QueryInterface; what was held
    // is released first.
    void** put_void() noexcept {
        reset();
        return reinterpret_cast<void**>(&p_);
    }

  private:
    T* p_ = nullptr;
};

// COM for the calling thread's scope, whatever the thread already set up: a
// thread that had an apartment keeps it as it was.
class ComScope {
  public:
    ComScope() noexcept : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    HRESULT hr_;
};

}  // namespace win
