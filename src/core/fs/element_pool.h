#pragma once
// A pool of pre-made elements handed out by pointer: opening files and mapping them allocates nothing in the
// common case. Both the main thread and the background task thread use the pools, so they are locked.
#include <list>
#include <mutex>
#include <typeinfo>

#include "core/diag/assertion.h"
#include "core/diag/log.h"

namespace lk::fs
{
template <typename T> class StaticElementContainer
{
public:
    explicit StaticElementContainer(size_t count) : m_Free(count) {}
    StaticElementContainer(const StaticElementContainer&) = delete;
    StaticElementContainer& operator=(const StaticElementContainer&) = delete;

    // The first free element (it keeps the values of its last use); a dry pool grows by one, with a warning.
    T* Acquire()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Free.empty())
        {
            LK_LOG("StaticElementContainer", 2,
                   "no free element for type \"%s\", consider resize StaticElementContainer for this type. Now "
                   "creating element manually",
                   lk::diag::DemangleName(typeid(T).name()).c_str());
            m_Free.emplace_back();
        }
        m_Used.splice(m_Used.begin(), m_Free, m_Free.begin());
        return &m_Used.front();
    }

    // Gives an element back; a pointer that is not in use changes nothing.
    void Release(T* element)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (auto it = m_Used.begin(); it != m_Used.end(); ++it)
        {
            if (&*it == element)
            {
                m_Free.splice(m_Free.end(), m_Used, it);
                return;
            }
        }
    }

    // The element in use for which the predicate holds, or null.
    template <typename Pred> T* FindUsed(Pred pred)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (T& element : m_Used)
        {
            if (pred(element))
                return &element;
        }
        return nullptr;
    }

    size_t GetFreeCount()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Free.size();
    }
    size_t GetUsedCount()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Used.size();
    }

private:
    std::mutex m_Lock;
    std::list<T> m_Free;
    std::list<T> m_Used;
};
} // namespace lk::fs
