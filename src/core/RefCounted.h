#pragma once
// Intrusive reference counting for objects shared between subsystems (windows, textures,
// cached resources, units, watchers). A new object starts with no references; the first Ref
// takes one and the last release destroys it.
#include <atomic>
#include <cstdint>
#include <utility>

namespace banneret {

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef() const noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() const noexcept {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t RefCount() const noexcept { return refs.load(std::memory_order_acquire); }

protected:
    virtual ~RefCounted() = default;

private:
    mutable std::atomic<int32_t> refs{0};
};

// Counted handle. Copying adds a reference, destruction releases it.
template <class T> class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    explicit Ref(T* p) noexcept : ptr(p) {
        if (ptr)
            ptr->AddRef();
    }
    Ref(const Ref& o) noexcept : Ref(o.ptr) {}
    Ref(Ref&& o) noexcept : ptr(std::exchange(o.ptr, nullptr)) {}
    template <class U> Ref(const Ref<U>& o) noexcept : Ref(static_cast<T*>(o.Get())) {}
    ~Ref() { Reset(); }

    Ref& operator=(const Ref& o) noexcept {
        Ref(o).Swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        Ref(std::move(o)).Swap(*this);
        return *this;
    }
    Ref& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    void Reset() noexcept {
        if (T* p = std::exchange(ptr, nullptr))
            p->Release();
    }
    void Swap(Ref& o) noexcept { std::swap(ptr, o.ptr); }

    T* Get() const noexcept { return ptr; }
    T* operator->() const noexcept { return ptr; }
    T& operator*() const noexcept { return *ptr; }
    explicit operator bool() const noexcept { return ptr != nullptr; }
    bool operator==(const Ref& o) const noexcept { return ptr == o.ptr; }
    bool operator==(const T* p) const noexcept { return ptr == p; }

private:
    T* ptr = nullptr;
};

template <class T, class... Args> Ref<T> MakeRef(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

} // namespace banneret
