#pragma once

#include "components/Component.h"

#include <utility>

// One reference on a custom interface obtained by IID, given back when the
// holder goes or is reset. For interfaces that count references (AddRef and
// Release) and declare `static const Guid& Iid()`.
template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(ComPtr&& other) noexcept
        : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            m_ptr = std::exchange(other.m_ptr, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { Reset(); }

    // Empty when there is no component or it does not offer the interface;
    // any other failure of the query passes on.
    static ComPtr Query(Component* component) {
        ComPtr p;
        p.m_ptr = ::Query<Interface>(component);
        if (p.m_ptr)
            p.m_ptr->AddRef();
        return p;
    }

    void Reset() {
        if (m_ptr)
            std::exchange(m_ptr, nullptr)->Release();
    }

    Interface* get() const { return m_ptr; }
    Interface* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    Interface* m_ptr = nullptr;
};
