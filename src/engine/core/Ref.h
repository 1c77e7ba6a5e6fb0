#pragma once
#include <memory>

namespace engine {

/// @brief Liveness token shared by an engine object and the weak handles to it.
using AliveToken = std::shared_ptr<const int>;

/// @brief Base of everything a weak handle can point at (objects, components).
class Trackable {
  public:
    Trackable() : token_(std::make_shared<const int>(0)) {}
    Trackable(const Trackable&) : token_(std::make_shared<const int>(0)) {}
    Trackable& operator=(const Trackable&) { return *this; }
    virtual ~Trackable() = default;
    const AliveToken& aliveToken() const { return token_; }

  private:
    AliveToken token_;
};

/// @brief Weak handle to an object or component: reads as none once its target is destroyed.
template <typename T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) token_ = static_cast<const Trackable*>(p)->aliveToken();
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    /// @brief The target, or nullptr if none or destroyed.
    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }
    /// @brief The raw pointer it was made from, even if destroyed; for identity only, never dereference.
    T* rawUnchecked() const { return ptr_; }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<const int> token_;
};

/// @brief "None or destroyed" in one test.
template <typename T> bool alive(const Ref<T>& r) {
    return r.get() != nullptr;
}

} // namespace engine
