/*
 * Implements what the kinds of scene object share: start-up from a level record, the fade and
 * render effect around drawing, and saving and loading of state. InitFromData stores a pointer
 * into the level data and copies guid, flags and attributes; id, type name, label and properties
 * are read through that pointer on each call, so the data must outlive the object. DrawObject is
 * the outer drawing step and calls the kind's own Render. State goes through one of two pairs,
 * SaveState with LoadState or SavePlayingState with LoadPlayingState, and both loads first check
 * the guid.
 */
#include "qe/scene_object.h"

#include <algorithm>
#include <cmath>

#include "graphics/render_effects_registry.h"
#include "graphics/render_pipeline_control.h"
#include "graphics/renderer.h"
#include "qe/quest_state.h"
#include "qe/scene.h"

namespace qe
{
namespace
{
LevelText ToText(const CTextField& field)
{
    const std::string_view text = field.GetText();
    LevelText out;
    out.AssignCount(text.data(), text.size());
    return out;
}
} // namespace

// With an angle of a quarter turn the cosine is 0 and the sine -1, so (0, 1) becomes (1, 0).
lk::misc::FloatVector UnrotateOffset(float dx, float dy, float angle)
{
    if (!AngleCounts(angle))
        return {dx, dy};
    const float c = std::cos(-angle);
    const float s = std::sin(-angle);
    return {dx * c - dy * s, dy * c + dx * s};
}

CSceneObjectRef::CSceneObjectRef(CSceneObject* object) : m_Object(object)
{
    // For null the token stays empty, and IsGone still answers false because it also needs a
    // non-null pointer.
    if (object != nullptr)
        m_Alive = object->GetAliveToken();
}

CSceneObject::CSceneObject(CScene* scene) : m_Scene(scene) {}

// The alive token is left out of the list, so the copy makes a fresh one and references to the
// source don't follow it. The record pointer is shared, while the effect is cloned because each
// object owns its own.
CSceneObject::CSceneObject(const CSceneObject& other)
    : lk::res::IAssetDependencies(other), m_Flags(other.m_Flags), m_Alpha(other.m_Alpha), m_Scene(other.m_Scene),
      m_Z(other.m_Z), m_Data(other.m_Data), m_Guid(other.m_Guid), m_Attributes(other.m_Attributes),
      m_RenderEffect(other.m_RenderEffect ? other.m_RenderEffect->Clone() : nullptr)
{
}

CSceneObject::~CSceneObject() = default;

void CSceneObject::InitFromData(const CObjectView& record)
{
    m_Data = record.GetRecord();
    m_Guid = m_Data ? record.GetGuid() : 0;
    const uint32_t count = record.GetPropertyCount();
    // A repeated key keeps its last value here, whereas the effect below comes from the first
    // "render_effect" property.
    for (uint32_t i = 0; i < count; ++i)
        m_Attributes[ToText(record.GetPropertyKey(i))] = ToText(record.GetPropertyValue(i));
    m_Flags = record.GetFlags();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (record.GetPropertyKey(i).GetText() == "render_effect")
        {
            m_RenderEffect = lk::graphics::CRenderEffectsRegistry::Instance().Create(
                std::string(record.GetPropertyValue(i).GetText()));
            break;
        }
    }
}

void CSceneObject::DrawObject(lk::graphics::CRenderer& renderer)
{
    renderer.PushColor();
    // The default of -1 means no fade and leaves the renderer's colour untouched; values between
    // -1 and 0 clamp to fully transparent.
    if (m_Alpha > -1.0f)
    {
        lk::misc::Color color = renderer.GetColor();
        // Fades past 257 give the same clamped channel; bounding them keeps the product in range.
        const auto fade = static_cast<int64_t>(std::min(m_Alpha, 257.0f) * 255.0f);
        // With a fade of 0.5 and an incoming alpha of 200: 127.5 truncates to 127, and 200 * 127 /
        // 255 gives 99.
        const int64_t a = static_cast<int64_t>(color.a) * fade / 255;
        color.r = std::min<uint16_t>(color.r, 255);
        color.g = std::min<uint16_t>(color.g, 255);
        color.b = std::min<uint16_t>(color.b, 255);
        color.a = static_cast<uint16_t>(std::clamp<int64_t>(a, 0, 255));
        renderer.SetColor(color);
    }
    if (m_RenderEffect)
    {
        m_RenderEffect->Begin(renderer);
        Render(renderer);
        m_RenderEffect->End(renderer);
    }
    else
    {
        Render(renderer);
    }
    // Balances the push above, so the fade doesn't carry over to whatever is drawn next.
    renderer.PopColor();
}

LevelText CSceneObject::GetPath() const
{
    LevelText path = m_Scene ? m_Scene->GetId() : LevelText();
    path.Append("/");
    path.Append(GetId());
    return path;
}

LevelText CSceneObject::GetId() const
{
    return m_Data ? ToText(GetRecord().GetId()) : LevelText();
}

uint64_t CSceneObject::GetGuid() const
{
    return m_Guid;
}

LevelText CSceneObject::GetTypeName() const
{
    return m_Data ? ToText(GetRecord().GetCustomType()) : LevelText();
}

const char* CSceneObject::GetLabel() const
{
    return m_Data ? GetRecord().GetLabel() : "";
}

uint32_t CSceneObject::GetPropertyCount() const
{
    return m_Data ? GetRecord().GetPropertyCount() : 0;
}

LevelText CSceneObject::GetPropertyKey(uint32_t index) const
{
    return index < GetPropertyCount() ? ToText(GetRecord().GetPropertyKey(index)) : LevelText();
}

LevelText CSceneObject::GetPropertyValue(uint32_t index) const
{
    return index < GetPropertyCount() ? ToText(GetRecord().GetPropertyValue(index)) : LevelText();
}

const LevelText* CSceneObject::FindAttribute(const LevelText& key) const
{
    const auto found = m_Attributes.find(key);
    return found == m_Attributes.end() ? nullptr : &found->second;
}

// An object without a record has guid 0 and so matches just a state whose guid is 0.
bool CSceneObject::IsOwnState(const CSceneObjectState& state) const
{
    return static_cast<uint64_t>(state.m_Guid.Get()) == GetGuid();
}

void CSceneObject::SaveState(CSceneObjectState& state) const
{
    state.m_Flags = static_cast<int32_t>(m_Flags);
    state.m_Z = m_Z;
    // Pairs of attributes the object no longer has stay in the state.
    for (const auto& [key, value] : m_Attributes)
        SetAttributeEntry(state.m_Attributes, key) = value;
}

bool CSceneObject::LoadState(const CSceneObjectState& state)
{
    if (!IsOwnState(state))
        return false;
    m_Flags = static_cast<uint32_t>(state.m_Flags.Get());
    m_Z = state.m_Z;
    // Merges into the current attributes: those the state doesn't mention keep their values.
    for (const auto& pair : state.m_Attributes.GetElements())
        m_Attributes[pair->m_First.Get()] = pair->m_Second.Get();
    return true;
}

void CSceneObject::SavePlayingState(CSceneObjectState& state, bool playing) const
{
    // The bit is cleared before it is set, so the saved value depends on the argument alone:
    // hidden (2) and playing gives 0x40000002.
    const uint32_t flags = (m_Flags & ~kSavedPlaying) | (playing ? kSavedPlaying : 0);
    state.m_Flags = static_cast<int32_t>(flags);
    state.m_Z = m_Z;
}

bool CSceneObject::LoadPlayingState(const CSceneObjectState& state, bool& playing)
{
    if (!IsOwnState(state))
        return false;
    const auto flags = static_cast<uint32_t>(state.m_Flags.Get());
    m_Z = state.m_Z;
    playing = (flags & kSavedPlaying) != 0;
    // Strips the bit again so that the live flags don't carry it: 0x40000002 loads as playing with
    // flags 2.
    m_Flags = flags & ~kSavedPlaying;
    return true;
}

bool CSceneObject::HandleClick(const lk::misc::IntVector&)
{
    // By default an object doesn't react, which lets the click go on to the objects behind; kinds
    // that react override this.
    return false;
}

bool CSceneObject::HandleHover(const lk::misc::IntVector&)
{
    return false;
}
} // namespace qe
