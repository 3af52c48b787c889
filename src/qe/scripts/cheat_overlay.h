#pragma once
// A developer aid: a small square on the object of every action and scene block of a scene, white while the block
// can be used and red otherwise, with the block's id as a tooltip; clicking a square runs its block whatever its
// inputs. The entries follow the blocks' availability reports at all times; drawing, hovering and clicking happen
// only while the overlay is on, which it never is unless asked.
#include <cstdint>
#include <vector>

#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "qe/level_data.h"

namespace lk::fonts
{
class CFont;
}
namespace lk::graphics
{
class CRenderer;
}

namespace qe
{
class CSceneObject;
}

namespace qe::scripts
{
class CBlockBase;
class CSceneScript;

// One square: the block, the object it marks and where it stands.
class CCheat
{
public:
    static constexpr int32_t kSize = 25;

    // sameObject: how many entries already mark the object (chooses the square's offset). A missing object
    // is reported and leaves the square at the scene origin.
    CCheat(CBlockBase* block, CSceneObject* object, bool available, int32_t sameObject);

    bool Contains(const lk::misc::IntVector& point) const;
    // Whether the entry marks the object (a missing object is marked by no entry).
    bool Marks(const CSceneObject* object) const { return object != nullptr && object == m_Object; }

    CBlockBase* GetBlock() const { return m_Block; }
    bool IsAvailable() const { return m_Available; }
    int32_t GetLeft() const { return m_Left; }
    int32_t GetTop() const { return m_Top; }
    bool IsHovered() const { return m_Hovered; }

private:
    friend class CCheatOverlay;

    CBlockBase* m_Block;
    // Compared only, never followed: the object may have gone since the square was placed.
    const CSceneObject* m_Object;
    bool m_Available;
    int32_t m_Left = 0;
    int32_t m_Top = 0;
    bool m_Hovered = false;
    lk::misc::FloatVector m_TooltipAt{0.0f, 0.0f};
};

class CCheatOverlay
{
public:
    explicit CCheatOverlay(CSceneScript* script) : m_Script(script) {}

    // An action or scene block's report: its entry moves to the list of its state (made when missing).
    void SetBlockAvailable(CBlockBase* block, bool available);
    // A minigame block's report: with a cheat object its entry is among the others, else it has none.
    void SetMinigameCheat(CBlockBase* block, CSceneObject* object);

    void SetVisible(bool visible) { m_Visible = visible; }
    bool IsVisible() const { return m_Visible; }

    // While on: the other blocks' squares, then their tooltips; then the same for the available blocks.
    void Draw(lk::graphics::CRenderer& renderer);
    // While on and with the tooltip font: marks the entries hovered up to the first hit, which places its tooltip.
    bool HoverTest(const lk::misc::IntVector& point);
    // While on: the block of the first square holding the point runs (unless its commands still run); true when a
    // square holds the point.
    bool Click(const lk::misc::IntVector& point);

    // Each sorted by block identity.
    const std::vector<CCheat>& GetAvailableEntries() const { return m_Available; }
    const std::vector<CCheat>& GetOtherEntries() const { return m_Other; }

private:
    // "cheatfont", looked up once; a warning once per run when it is missing.
    lk::fonts::CFont* GetFont();
    void Remove(std::vector<CCheat>& list, const CBlockBase* block);
    void Add(std::vector<CCheat>& list, CBlockBase* block, CSceneObject* object, bool available);
    void DrawList(lk::graphics::CRenderer& renderer, const std::vector<CCheat>& list);

    CSceneScript* m_Script;
    bool m_Visible = false;
    std::vector<CCheat> m_Available;
    std::vector<CCheat> m_Other;
    bool m_FontLooked = false;
    lk::fonts::CFont* m_Font = nullptr;
};
} // namespace qe::scripts
