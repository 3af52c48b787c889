/*
 * Runs a hidden-object search over one list of scene objects. Setup fills the list from the
 * block's arguments, and clicks, hints and the completion tests then all read it. A click picks at
 * most one object and announces it as taken; the taken flag itself is set by the subscriber of
 * that announcement, and the list keeps the object. The list holds plain pointers owned by the
 * scenes, so it is good only while those objects live.
 */
#include "game/scene/hog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/misc/float_to_int.h"

#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/base/signal_hub.h"
#include "game/profile/profile_manager.h"
#include "game/scene/scene_events.h"
#include "qe/area_object.h"
#include "qe/group_object.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/interactive_blocks.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
namespace
{
using qe::CSceneObject;
using qe::LevelText;

bool Contains(const LevelText& text, std::string_view part)
{
    return std::string_view(text.c_str(), text.size()).find(part) != std::string_view::npos;
}
} // namespace

// CHog::CHint ------------------------------------------------------------------------------------------------------

std::unique_ptr<CSceneObject> CHog::CHint::Create(qe::CScene* scene)
{
    return std::make_unique<CHint>(scene);
}

std::unique_ptr<CSceneObject> CHog::CHint::Clone() const
{
    return std::make_unique<CHint>(*this);
}

// The difficulty is asked at each draw, so a change of it shows at the next frame. Only the
// drawing is left out; the object stays in the scene.
void CHog::CHint::Render(lk::graphics::CRenderer& renderer)
{
    if (CProfileManager::GetInstance().GetDifficulty() == kHiddenAtDifficulty)
        return;
    qe::CClipObject::Render(renderer);
}

// CHog -------------------------------------------------------------------------------------------------------------

CHog::CHog(const Name& name, gamestate::ISavable* /*parentState*/) : CMinigame(name, nullptr)
{
    m_Objects.reserve(kReservedObjects);
}

CHog::~CHog()
{
    // Connections made under this pointer must not outlive the object, or a signal would call into
    // freed memory.
    CSignalHub::GetInstance().DisconnectAll(this);
}

bool CHog::IsFlagged(const CSceneObject& object)
{
    return object.HasFlag(CSceneObject::kInactive);
}

// All arguments are read before anything is collected, because "index" and "popup" may come in
// either order and the prefix needs the final index. Without "index" the prefix is "hog0_"; of a
// repeated key the last value counts.
void CHog::Setup()
{
    qe::CScene* scene = GetScene();
    qe::CLevel* level = scene != nullptr ? scene->GetLevel() : nullptr;
    int32_t index = 0;
    const qe::CScene* popup = nullptr;
    const uint32_t count = GetArgumentCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        const LevelText key = GetArgumentKey(i);
        const LevelText value = GetArgumentValue(i);
        if (key == LevelText("index"))
            index = ParseInt(value.c_str());
        else if (key == LevelText("item1"))
            m_RewardObject = scene != nullptr ? scene->FindObject(value) : nullptr;
        else if (key == LevelText("texture_list_view"))
            m_TextureListView = value == LevelText("true");
        else if (key == LevelText("popup"))
            popup = level != nullptr ? level->FindScene(value) : nullptr;
    }
    // Cleared first, so that a second Setup does not list each object twice.
    m_Objects.clear();
    // Index 3 gives "hog3_". The closing underscore matters: "hog1_" does not match an id such as
    // "hog12_key". The longest int still fits the 32 characters.
    char prefix[32];
    std::snprintf(prefix, sizeof(prefix), "hog%d_", static_cast<int>(index));
    if (scene != nullptr)
        CollectObjects(*scene, Name(prefix));
    if (popup != nullptr)
        CollectObjects(*popup, Name(prefix));
}

// The prefix may stand anywhere in the id, not only at its start. Ids with "*" are left out
// because "*hog1_key" holds the prefix too, but names the click area of "hog1_key" and is nothing
// to find.
void CHog::CollectObjects(const qe::CScene& scene, const Name& prefix)
{
    const std::string_view wanted(prefix.c_str(), prefix.size());
    for (const std::unique_ptr<CSceneObject>& object : scene.GetObjects())
    {
        const LevelText id = object->GetId();
        if (Contains(id, wanted) && !Contains(id, "*"))
            m_Objects.push_back(object.get());
    }
}

// The area is looked for in the game's own scene, also when the object came from the popup.
// OnClick tests the result for null before using it.
CSceneObject* CHog::ClickTarget(CSceneObject& object) const
{
    qe::CAreaObject* area = nullptr;
    const qe::CScene* scene = GetScene();
    if (scene != nullptr && scene->TryFindArea(LevelText((std::string("*") + object.GetId().c_str()).c_str()), area))
        return area;
    // A group without its picture "object" is hit-tested through the level's placeholder, with a message.
    if (object.GetType() == CSceneObject::kTypeGroup)
        return static_cast<qe::CGroupObject&>(object).FindImage(LevelText("object"));
    return &object;
}

// Objects are tried in list order and the first hit wins, so where two overlap the one collected
// earlier is taken, and those of the scene come before those of the popup.
bool CHog::OnClick(const lk::misc::FloatVector& scenePoint)
{
    const lk::misc::IntVector point = lk::misc::TruncateToInt(scenePoint);
    CSceneObject* taken = nullptr;
    // A taking may change the list: walk a copy.
    const std::vector<CSceneObject*> objects = m_Objects;
    for (CSceneObject* object : objects)
    {
        // Found objects stay in the list, so this test is what keeps one from being taken twice.
        if (object == nullptr || IsFlagged(*object))
            continue;
        CSceneObject* target = ClickTarget(*object);
        if (target != nullptr && target->HitTest(point))
        {
            taken = object;
            break;
        }
    }
    if (taken != nullptr)
    {
        static_cast<void>(PlayGameSound(Name("object_taken")));
        TakeObject(taken);
    }
    CSignalHub::HogSignals& signals = CSignalHub::GetInstance().GetHogSignals();
    // Fired for hits and misses alike, and after the taking has been announced.
    signals.m_HogClicked.Fire();
    if (taken == nullptr)
        signals.m_HogMissed.Fire();
    return taken != nullptr;
}

// The script's blocks are walked in order, and those that are not ready are passed over. The first
// ready one decides: its object is returned as it is, or, when it has none, the walk stops and
// later blocks are not asked. Only objects from the list go through ResolveHintTarget.
CSceneObject* CHog::GetHintObject(const LevelText& /*heldItem*/)
{
    const qe::CScene* scene = GetScene();
    const std::unique_ptr<qe::scripts::CBlockBase>* blocks = scene != nullptr ? scene->GetScriptBlocks() : nullptr;
    const int32_t count = blocks != nullptr ? scene->GetScriptBlockCount() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const qe::scripts::CBlockBase* block = blocks[i].get();
        CSceneObject* result = nullptr;
        if (const auto* action = dynamic_cast<const qe::scripts::CActionBlock*>(block))
        {
            if (!action->IsAvailable() || action->IsIgnoredByHint())
                continue;
            result = action->GetObject();
        }
        else if (const auto* exit = dynamic_cast<const qe::scripts::CSceneBlock*>(block))
        {
            CSceneObject* object = exit->GetObject();
            if (!exit->IsActiveObject(object))
                continue;
            result = object;
        }
        else
            continue;
        // A deciding block that names no object of the scene leaves the choice to the objects.
        if (result != nullptr)
            return result;
        break;
    }
    for (CSceneObject* object : m_Objects)
    {
        if (object != nullptr && !IsFlagged(*object))
            return ResolveHintTarget(object);
    }
    return nullptr;
}

// Sets no flag itself: without a subscriber that sets kTaken, the object stays pending and
// AreAllTaken stays false.
void CHog::TakeObject(CSceneObject* object)
{
    if (object == nullptr)
        return;
    SceneObjectTakenEvent().FireWithName(object, object->GetPath());
}

// Null entries count as found, so they cannot hold up completion. Only kTaken is tested: an object
// that is inactive for another reason is passed over by clicks and hints, yet still keeps the
// search open.
bool CHog::AreAllTaken() const
{
    return std::all_of(m_Objects.begin(), m_Objects.end(),
                       [](const CSceneObject* object) { return object == nullptr || object->HasFlag(kTaken); });
}

bool CHog::IsAnyTaken() const
{
    return std::any_of(m_Objects.begin(), m_Objects.end(),
                       [](const CSceneObject* object) { return object != nullptr && object->HasFlag(kTaken); });
}

void CHog::FireTakenForAll()
{
    // Subscribers run between the steps and may change m_Objects, which would break a loop over
    // the list itself.
    const std::vector<CSceneObject*> objects = m_Objects;
    for (CSceneObject* object : objects)
        TakeObject(object);
}

// "hint" is asked for first, so a group with both children is pointed at through "hint" and not
// through its picture.
CSceneObject* CHog::ResolveHintTarget(CSceneObject* object)
{
    if (object == nullptr || object->GetType() != CSceneObject::kTypeGroup)
        return object;
    const auto* group = static_cast<const qe::CGroupObject*>(object);
    for (const char* child : {"hint", "object"})
    {
        if (CSceneObject* found = group->FindObject(LevelText(child)))
            return found;
    }
    return object;
}

qe::CMinigameBase* CreateHog(const qe::LevelText& name)
{
    return new CHog(CMinigame::Name(name.c_str()), nullptr);
}

void RegisterHogMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(LevelText("hog"), &CreateHog);
}

void RegisterHogHintObjectType()
{
    RunAtFirstShown([] { qe::RegisterSceneObjectType(LevelText("hog_hint"), &CHog::CHint::Create); });
}
} // namespace game
