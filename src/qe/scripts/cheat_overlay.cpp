/*
 * Draws a square over the scene for each reported block, shows the block's id as a tooltip under
 * the pointer, and runs the block when its square is clicked. Entries live in two vectors, one for
 * available blocks and one for the others, both sorted by block serial because lookups use binary
 * search. Availability reports move an entry between the vectors, and its square is placed anew
 * each time. Drawing, hovering and clicking do nothing while the overlay is not visible.
 */
#include "qe/scripts/cheat_overlay.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/diag/message_box.h"
#include "core/misc/float_to_int.h"
#include "core/misc/text.h"
#include "graphics/fonts/font.h"
#include "graphics/fonts_factory.h"
#include "graphics/renderer.h"
#include "qe/scene_object.h"
#include "qe/scripts/block_base.h"
#include "qe/scripts/interactive_blocks.h"
#include "qe/scripts/scene_script.h"

namespace qe::scripts
{
namespace
{
// Offsets of the squares of several blocks on one object: none, left, right, up, down.
constexpr int32_t kStep = 27;
constexpr int32_t kOffsets[5][2] = {{0, 0}, {-kStep, 0}, {kStep, 0}, {0, -kStep}, {0, kStep}};

// Compares an entry with a bare block, as lower_bound needs; it must match the order in which Add
// inserts, or lookups fail.
bool ByIdentity(const CCheat& entry, const CBlockBase* block)
{
    return entry.GetBlock()->GetSerial() < block->GetSerial();
}

std::vector<CCheat>::iterator Find(std::vector<CCheat>& list, const CBlockBase* block)
{
    // lower_bound returns the first entry whose serial is not lower, which may belong to another
    // block, so the pointer is compared before the entry counts as found.
    const auto it = std::lower_bound(list.begin(), list.end(), block, ByIdentity);
    return it != list.end() && it->GetBlock() == block ? it : list.end();
}
} // namespace

// sameObject is the number of squares already marking this object; it selects the offset that
// keeps them apart.
CCheat::CCheat(CBlockBase* block, CSceneObject* object, bool available, int32_t sameObject)
    : m_Block(block), m_Object(object), m_Available(available)
{
    if (object == nullptr)
    {
        lk::diag::ShowMessage(1, "CCheat ctr", "Can't find scene object in block '%s'!", block->GetId().c_str());
        // A block without an object still gets an entry, centred on the scene's origin, so it can
        // be seen and clicked there.
        m_Left = -kSize / 2;
        m_Top = -kSize / 2;
        return;
    }
    lk::misc::FloatVector at{0.0f, 0.0f};
    // Objects of other types keep the origin as their position, so their squares gather there,
    // apart from the offsets.
    const int32_t type = object->GetType();
    if (type == CSceneObject::kTypeArea || type == CSceneObject::kTypeImage || type == CSceneObject::kTypeGroup ||
        type == CSceneObject::kTypeClip)
        at = object->GetPosition();
    // The first square on an object sits on its position, the second 27 units to the left, the
    // third 27 to the right. From the sixth on there is no offset left and the square is centred
    // again.
    const int32_t* offset = sameObject < 5 ? kOffsets[sameObject] : kOffsets[0];
    // Data may place an object anywhere, even beyond what an integer holds: the square's corner stays defined.
    m_Left = lk::misc::TruncateToInt(at.x) - kSize / 2 + offset[0];
    m_Top = lk::misc::TruncateToInt(at.y) - kSize / 2 + offset[1];
}

bool CCheat::Contains(const lk::misc::IntVector& point) const
{
    // The left and top edges belong to the square, the right and bottom ones do not, so squares
    // that touch never share a point.
    return point.x >= m_Left && point.x < m_Left + kSize && point.y >= m_Top && point.y < m_Top + kSize;
}

void CCheatOverlay::Remove(std::vector<CCheat>& list, const CBlockBase* block)
{
    const auto it = Find(list, block);
    if (it != list.end())
        list.erase(it);
}

void CCheatOverlay::Add(std::vector<CCheat>& list, CBlockBase* block, CSceneObject* object, bool available)
{
    const auto count = [object](const std::vector<CCheat>& entries) {
        return std::count_if(entries.begin(), entries.end(), [object](const CCheat& e) { return e.Marks(object); });
    };
    // Both lists are counted, so the block's own old entry must be removed before this call, or it
    // would count itself and shift its square.
    const auto same = static_cast<int32_t>(count(m_Available) + count(m_Other));
    // Inserting at the lower bound keeps the list sorted. It may also move the stored entries, so
    // no iterator or reference into the list may be kept across this call.
    list.insert(std::lower_bound(list.begin(), list.end(), block, ByIdentity), CCheat(block, object, available, same));
}

// Takes action and scene blocks only: any kind other than kActionBlock is cast to CSceneBlock.
// Minigame blocks go through SetMinigameCheat.
void CCheatOverlay::SetBlockAvailable(CBlockBase* block, bool available)
{
    std::vector<CCheat>& to = available ? m_Available : m_Other;
    Remove(available ? m_Other : m_Available, block);
    // A repeated report of the same state keeps the existing square with its position and hover
    // state.
    if (Find(to, block) != to.end())
        return;
    // The object is looked up only when a square is placed.
    CSceneObject* object = block->GetKind() == kActionBlock ? static_cast<CActionBlock*>(block)->GetObject()
                                                            : static_cast<CSceneBlock*>(block)->GetObject();
    Add(to, block, object, available);
}

void CCheatOverlay::SetMinigameCheat(CBlockBase* block, CSceneObject* object)
{
    // Minigame entries are kept in the list of other blocks only. The old one goes first, so a new
    // object gets a freshly placed square and a null object leaves none.
    Remove(m_Other, block);
    if (object != nullptr)
        Add(m_Other, block, object, false);
}

lk::fonts::CFont* CCheatOverlay::GetFont()
{
    // A failed lookup is remembered as well, so a missing font is not searched for again on every
    // frame.
    if (m_FontLooked)
        return m_Font;
    m_FontLooked = true;
    lk::res::CFontsFactory* fonts = lk::res::CFontsFactory::GetInstance();
    m_Font = fonts != nullptr ? fonts->FindFont(lk::String<char, 88>("cheatfont")) : nullptr;
    // Shared by all overlays, while the lookup flag belongs to each one: several overlays without
    // the font show a single message.
    static bool warned = false;
    if (m_Font == nullptr && !warned)
    {
        warned = true;
        lk::diag::ShowMessage(1, "Warning", "Font 'cheatfont' is not found. Cheat's tooltips are disabled.");
    }
    return m_Font;
}

void CCheatOverlay::DrawList(lk::graphics::CRenderer& renderer, const std::vector<CCheat>& list)
{
    for (const CCheat& entry : list)
    {
        const auto left = static_cast<float>(entry.m_Left);
        const auto top = static_cast<float>(entry.m_Top);
        const auto size = static_cast<float>(CCheat::kSize);
        const lk::misc::FloatVector quad[4] = {
            {left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}};
        // Available blocks are white, the others red.
        renderer.FillQuad(quad,
                          entry.m_Available ? lk::misc::Color(255, 255, 255, 255) : lk::misc::Color(200, 0, 0, 255));
        const float rect[4] = {left, top, size, size};
        renderer.DrawRectFrame(rect, lk::misc::Color(0, 0, 0, 255));
    }
    // Only the tooltips need the font; the squares are drawn without it. The second loop runs
    // after all squares of this list, so none of them covers a tooltip of the same list.
    if (m_Font == nullptr)
        return;
    for (const CCheat& entry : list)
    {
        if (entry.m_Hovered)
            renderer.DrawStringAt(m_Font, lk::Utf8ToWide(entry.m_Block->GetId().c_str()), entry.m_TooltipAt.x,
                                  entry.m_TooltipAt.y, -1, -1, lk::misc::Color(255, 255, 255, 255),
                                  lk::misc::Color(0, 0, 0, 255));
    }
}

void CCheatOverlay::Draw(lk::graphics::CRenderer& renderer)
{
    if (!m_Visible)
        return;
    // Called for its side effect: DrawList reads m_Font directly and does not look it up.
    GetFont();
    // The available blocks are drawn last, so their squares lie on top where the two lists
    // overlap.
    DrawList(renderer, m_Other);
    DrawList(renderer, m_Available);
}

bool CCheatOverlay::HoverTest(const lk::misc::IntVector& point)
{
    // Without a font there is no tooltip to measure or place, so no hover is reported.
    if (!m_Visible || GetFont() == nullptr)
        return false;
    for (std::vector<CCheat>* list : {&m_Other, &m_Available})
    {
        for (CCheat& entry : *list)
        {
            entry.m_Hovered = entry.Contains(point);
            if (!entry.m_Hovered)
                continue;
            // Up and to the left of the pointer, each way only while it stays on the scene.
            const std::u16string text = lk::Utf8ToWide(entry.m_Block->GetId().c_str());
            const auto width = static_cast<float>(m_Font->GetStringWidth(text));
            const auto height = static_cast<float>(m_Font->GetPixHeight());
            entry.m_TooltipAt = {static_cast<float>(point.x), static_cast<float>(point.y)};
            // With a text height of 20, a pointer at y 50 puts the tooltip at 30, while at y 15 it
            // stays at 15, since moving it would pass the top edge. The x below follows the same
            // rule with the text width.
            if (entry.m_TooltipAt.y - height > 0.0f)
                entry.m_TooltipAt.y -= height;
            if (entry.m_TooltipAt.x - width > 0.0f)
                entry.m_TooltipAt.x -= width;
            return true;
        }
    }
    return false;
}

bool CCheatOverlay::Click(const lk::misc::IntVector& point)
{
    if (!m_Visible)
        return false;
    // Squares of unavailable blocks react too, so a click can run a block before its conditions
    // are met.
    for (const std::vector<CCheat>* list : {&m_Other, &m_Available})
    {
        for (const CCheat& entry : *list)
        {
            if (!entry.Contains(point))
                continue;
            // The block's report moves its entry: nothing of the lists is used after it.
            CBlockBase* block = entry.GetBlock();
            // Started again, a running list would be dropped with the busy count it holds: the level would refuse
            // every click for ever.
            if (block->IsRunning())
            {
                LK_LOG("script", 2, "cheat overlay: block '%s' still runs its commands; not started again",
                       block->GetId().c_str());
                // The click still counts as handled, because it did land on a square.
                return true;
            }
            m_Script->ExecuteBlock(block);
            return true;
        }
    }
    return false;
}
} // namespace qe::scripts
