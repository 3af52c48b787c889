#pragma once
// A cursor that lets a clip's objects prefetch their resources one object per call, so that a large clip does
// not stall a frame before it is first shown. Nested clips' objects are visited right after the object holding
// them.
#include <cstddef>
#include <vector>

namespace lk::misc::anim
{
class CClip;
class CClipObject;

class CClipPrefetcher
{
public:
    // Collects the clip's objects and puts the cursor at the start; true (done) when there is none.
    bool Start(const CClip& clip);
    // Asks the object at the cursor to prefetch and moves on when it has; true once every object has.
    bool Step();
    // Empties the list; done keeps its value.
    void Reset();

    bool IsDone() const { return m_Done; }
    size_t GetObjectCount() const { return m_Objects.size(); }

private:
    void CollectObjects(const CClip& clip);

    std::vector<CClipObject*> m_Objects;
    size_t m_Cursor = 0;
    bool m_Done = false;
};
} // namespace lk::misc::anim
