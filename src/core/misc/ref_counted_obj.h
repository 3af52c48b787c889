#pragma once
// Base of widgets, actions, clip objects and scene objects: an intrusive 8-bit reference count, held through
// boost::intrusive_ptr. The holder that drops the last reference deletes the object.
#include <cstdint>

#include <boost/smart_ptr/intrusive_ptr.hpp>

namespace lk::misc
{
class CRefCountedObj
{
public:
    CRefCountedObj() = default;
    // A copy is a new object: it starts without holders.
    CRefCountedObj(const CRefCountedObj&) {}
    CRefCountedObj& operator=(const CRefCountedObj&) { return *this; }
    virtual ~CRefCountedObj() = default;

    void AddRef() { ++m_RefCount; }
    void Release()
    {
        if (--m_RefCount == 0)
            delete this;
    }
    uint8_t GetRefCount() const { return m_RefCount; }

private:
    uint8_t m_RefCount = 0;
};

inline void intrusive_ptr_add_ref(CRefCountedObj* object)
{
    object->AddRef();
}

inline void intrusive_ptr_release(CRefCountedObj* object)
{
    object->Release();
}
} // namespace lk::misc
