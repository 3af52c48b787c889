#pragma once
// The minigame "gun": concentric rings (group "rings", children "1" to "N") turning without end, each carrying
// buttons whose pictures and glows (groups "buttons" and "button_glows", labelled with their ring's id) turn with
// it. The centre button sends a signal into ring 1 over the whole circle; a lit button, clicked, sends one into the
// next ring out ("forward") and/or in ("backward") over the angle it covers at that moment, and goes dark; a signal
// lights every dark button of its ring whose current angle overlaps it. A signal leaving the outermost ring over
// one of the three lamp sectors (group "lamp_areas", areas "1" to "3", measured about ring 1) posts
// ("minigame", "gun"), ("light", n) to the level: the scene scripts decide, the gun never completes itself. Angles
// are radians and ranges are not wrapped at +-pi, so a pair aligned across it does not match. Missing rings, lamp
// areas or button bindings, or a "ring_id" that is no integer, are content errors: logged, nothing turns or lights
// and only a skip ends it.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/misc/float_vector.h"
#include "game/base/events.h"
#include "game/scene/minigame.h"
#include "game/widgets/universal_button_widget.h"

namespace qe
{
class CGroupObject;
class CSceneObject;
} // namespace qe

namespace game
{
class CGun : public CMinigame
{
public:
    static constexpr const char* kName = "gun";
    static constexpr int32_t kLampCount = 3;
    // Low and high angle, radians.
    using Range = std::pair<float, float>;

    class CButton : public CUniversalButtonWidget
    {
    public:
        enum : uint32_t
        {
            kForward = 1,
            kBackward = 2,
        };

        explicit CButton(CGun& gun);
        ~CButton() override;

        // The universal button's keys, then "ring_id" and "directions".
        [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                            const lk::gui::TemplateLoadContext* context) override;

        void OnStarted();
        // The extent of the "area" binding's first two points about the centre.
        void ComputeAngles(const lk::misc::FloatVector& centre);
        void SetActive(bool lit);
        // The extent turned by the glow's current angle, low brought into [-pi, pi]; high may pass pi.
        Range GetCurrentRange() const;
        void OnPressed();
        void OnRingSignal(int32_t ring, const Range& range);

        // The scene objects of the children "area" and "glow", or null.
        qe::CSceneObject* GetAreaObject() const;
        qe::CSceneObject* GetGlowObject() const;
        // False when "ring_id" was no integer.
        bool HasValidRingId() const { return m_ValidRingId; }

        int32_t m_RingId = 0;
        uint32_t m_Directions = 0;
        bool m_Active = false;
        float m_AngleMin = 0.0f;
        float m_AngleMax = 0.0f;

    private:
        CGun& m_Gun;
        bool m_ValidRingId = true;
    };

    CGun(const Name& name, gamestate::ISavable* parentState);
    ~CGun() override;

    void OnStarted();
    // Turns the object back to angle 0 about the pivot, then about it without end by the ring's arguments.
    void StartRotation(qe::CSceneObject* object, const Name& ringId, const lk::misc::FloatVector& pivot);
    void OnCenterPressed();
    void OnLampSignal(int32_t ring, const Range& range);

    qe::CGroupObject* GetRings() const { return m_Rings; }
    const std::vector<CButton*>& GetButtons() const { return m_Buttons; }
    const std::vector<Range>& GetLampSectors() const { return m_LampSectors; }
    // False when the content was refused.
    bool IsPlayable() const { return m_Playable; }

    Event<int32_t, Range> m_RingSignal;

protected:
    void Setup() override;

private:
    lk::gui::WidgetPtr CreateButton();
    lk::gui::WidgetPtr CreateCenterButton();
    void AddTurn(qe::CSceneObject* object, const lk::misc::FloatVector& pivot, float angle, uint32_t duration);
    bool CheckBindings() const;
    void PlayClip(const char* id);

    qe::CGroupObject* m_Rings = nullptr;
    std::vector<Range> m_LampSectors;
    std::vector<CButton*> m_Buttons;
    bool m_Found = false;
    bool m_Playable = false;
    // Declared last: its subscriptions end first.
    Listener m_Listener;
};

// Whether the closed ranges overlap, taken as they stand (no wrap at +-pi).
bool RangesOverlap(const CGun::Range& a, const CGun::Range& b);
// The bearing range of two points about the centre, smaller angle first.
CGun::Range BearingRange(const lk::misc::FloatVector& p0, const lk::misc::FloatVector& p1,
                         const lk::misc::FloatVector& centre);

qe::CMinigameBase* CreateGunMinigame(const qe::LevelText& name);
void RegisterGunMinigame();
} // namespace game
