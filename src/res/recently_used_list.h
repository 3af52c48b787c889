#pragma once
// Resources with their data sizes, most recently used first, for factories that trim what they hold.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <utility>

namespace lk::res
{
template <class T> class CRecentlyUsedList
{
public:
    void PushFront(const T* resource, uint64_t size)
    {
        Remove(resource);
        m_List.emplace_front(resource, size);
        m_Places[resource] = m_List.begin();
        m_Total += size;
    }
    void Remove(const T* resource)
    {
        const auto place = m_Places.find(resource);
        if (place == m_Places.end())
            return;
        m_Total -= place->second->second;
        m_List.erase(place->second);
        m_Places.erase(place);
    }
    void MoveToFront(const T* resource)
    {
        const auto place = m_Places.find(resource);
        if (place == m_Places.end() || m_List.size() == 1)
            return;
        m_List.splice(m_List.begin(), m_List, place->second);
    }

    size_t GetCount() const { return m_List.size(); }
    // 64 bits: packages may load more than the trimming bound allows between two trims.
    uint64_t GetTotal() const { return m_Total; }
    // Least recently used last.
    const std::list<std::pair<const T*, uint64_t>>& GetList() const { return m_List; }

private:
    std::list<std::pair<const T*, uint64_t>> m_List;
    std::map<const T*, typename std::list<std::pair<const T*, uint64_t>>::iterator> m_Places;
    uint64_t m_Total = 0;
};
} // namespace lk::res
