#pragma once

#include <windows.h>
#include <wininet.h>

namespace qelv::win {

// One owned handle of the system, closed when it goes out of scope. `Traits` names the type, the
// value that means "none", and how it is closed.
template <typename Traits>
class UniqueHandle {
public:
    using Type = typename Traits::Type;

    UniqueHandle() = default;
    explicit UniqueHandle(Type handle) : m_handle(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Type get() const { return m_handle; }
    explicit operator bool() const { return Traits::Valid(m_handle); }

    // Gives up ownership without closing.
    Type release() {
        const Type handle = m_handle;
        m_handle = Traits::None();
        return handle;
    }

    void reset(Type handle = Traits::None()) {
        if (Traits::Valid(m_handle)) Traits::Close(m_handle);
        m_handle = handle;
    }

private:
    Type m_handle = Traits::None();
};

// Kernel objects: files, devices, processes, threads. Both null and INVALID_HANDLE_VALUE mean none.
struct KernelHandleTraits {
    using Type = HANDLE;
    static Type None() { return INVALID_HANDLE_VALUE; }
    static bool Valid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Type h) { ::CloseHandle(h); }
};
using Handle = UniqueHandle<KernelHandleTraits>;

// WinINet sessions, connections and requests.
struct InternetHandleTraits {
    using Type = HINTERNET;
    static Type None() { return nullptr; }
    static bool Valid(Type h) { return h != nullptr; }
    static void Close(Type h) { ::InternetCloseHandle(h); }
};
using InternetHandle = UniqueHandle<InternetHandleTraits>;

}  // namespace qelv::win
