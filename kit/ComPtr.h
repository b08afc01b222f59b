// An owning pointer to a COM interface: releases its reference when it goes out of scope.
#pragma once

#include <unknwn.h>

namespace kit {

template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { reset(); }

    Interface* get() const { return pointer; }
    Interface* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    // For the calls that hand out a new reference: drops the one held first.
    Interface** put()
    {
        reset();
        return &pointer;
    }
    void reset()
    {
        if (pointer != nullptr) pointer->Release();
        pointer = nullptr;
    }

private:
    Interface* pointer = nullptr;
};

} // namespace kit
