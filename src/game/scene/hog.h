#pragma once
// The hidden-object game "hog": the objects of its scene (and of a popup scene) whose ids hold "hog<index>_" are the
// ones to find. It knows which of them are still to be found, which one a click in the scene takes, and what the
// hint points at; taking is the announcement "taken", on which the hidden-object widget marks the object and flies
// it away. It keeps no saved values: the taken flags live in the scene objects and are saved with the scene. It
// cannot be skipped, and it never completes as a minigame: its block finishes when the widget is hidden after the
// last object was found.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/misc/float_vector.h"
#include "game/scene/minigame.h"
#include "qe/clip_object.h"
#include "qe/scene_object.h"

namespace qe
{
class CScene;
}

namespace game
{
class CHog : public CMinigame
{
public:
    // The marker that levels place in hidden-object scenes as objects of the type "hog_hint": a clip that is not
    // drawn on the hardest difficulty.
    class CHint : public qe::CClipObject
    {
    public:
        static constexpr uint16_t kHiddenAtDifficulty = 3;

        using qe::CClipObject::CClipObject;
        // The quest engine's creator of the type: the scene initialises the object from its record.
        static std::unique_ptr<qe::CSceneObject> Create(qe::CScene* scene);
        std::unique_ptr<qe::CSceneObject> Clone() const override;
        void Render(lk::graphics::CRenderer& renderer) override;
    };

    static constexpr size_t kReservedObjects = 12;
    // The flag bit of a found object.
    static constexpr uint32_t kTaken = qe::CSceneObject::kHiddenByGame;

    // The parent state is not used: a hidden-object game keeps nothing of its own.
    CHog(const Name& name, gamestate::ISavable* parentState);
    ~CHog() override;

    // At most one pending object per click: the "*<id>" area of the scene when there is one, else a group's image
    // "object", else the object itself must take the point. Clicked, then Missed when nothing was taken.
    bool OnClick(const lk::misc::FloatVector& scenePoint) override;
    // A ready action block of the scene (not ignored by the hint) or a usable scene block first, then the first
    // object still to be found.
    qe::CSceneObject* GetHintObject(const qe::LevelText& heldItem) override;
    // A hidden-object scene cannot be skipped.
    void Skip() override {}

    // "taken" with the object, to the general subscribers and then under its path; nothing for none.
    void TakeObject(qe::CSceneObject* object);
    // What the script command "take_text_hog_item" asks for through the HUD signal.
    void OnTextHogItemTaken(qe::CSceneObject* object) { TakeObject(object); }
    // True for an empty list.
    bool AreAllTaken() const;
    bool IsAnyTaken() const;
    // "taken" for every object of the list, found or not (developer commands finish a search with it).
    void FireTakenForAll();
    // A group's child "hint", else its child "object", else the group; any other object as it is.
    static qe::CSceneObject* ResolveHintTarget(qe::CSceneObject* object);

    const std::vector<qe::CSceneObject*>& GetObjects() const { return m_Objects; }
    // The reward ("item1"), shown when the search is complete; null when the block names none.
    qe::CSceneObject* GetRewardObject() const { return m_RewardObject; }
    bool IsTextureListView() const { return m_TextureListView; }

    // Disabled, hidden or taken.
    static bool IsFlagged(const qe::CSceneObject& object);

protected:
    // The block's own arguments ("index", "item1", "texture_list_view", "popup"), then the objects.
    void Setup() override;

private:
    void CollectObjects(const qe::CScene& scene, const Name& prefix);
    // Where a click must land to take the object.
    qe::CSceneObject* ClickTarget(qe::CSceneObject& object) const;

    std::vector<qe::CSceneObject*> m_Objects;
    qe::CSceneObject* m_RewardObject = nullptr;
    bool m_TextureListView = false;
};

// "hog" in the minigame factory.
qe::CMinigameBase* CreateHog(const qe::LevelText& name);
void RegisterHogMinigame();
// "hog_hint" joins the custom scene-object types at the first "shown" widget event.
void RegisterHogHintObjectType();
} // namespace game
