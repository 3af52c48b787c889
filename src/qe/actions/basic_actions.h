#pragma once
// The simple timed actions: a wait, a fade of the alpha, and a clip played for a while. Each finishes in the update
// that finds it expired, so the value it applies never looks past its duration; Finish applies the end value.
#include "qe/actions/action.h"
#include "qe/actions/action_target.h"

namespace qe
{
class CClipObject;
}

namespace qe::actions
{
class CDelayAction : public CAction
{
public:
    // No clock: "qe_actions". kFinishAtOnce ends it at its first update.
    explicit CDelayAction(uint32_t duration, lk::core::CTimeLine* clock = nullptr);
    void Update() override;
    void OnFinish() override {}
};

class CAlphaAction : public CAction
{
public:
    // A period of 0 fades once from the one alpha to the other over the duration; a positive period goes there
    // and back every two periods until the duration is over.
    CAlphaAction(const CActionTarget& target, float from, float to, uint32_t duration, uint32_t period = 0);
    void Start(uint32_t time) override;
    void Update() override;
    void OnFinish() override;

    // The alpha at that many milliseconds after the start.
    float GetAlphaAt(uint32_t elapsed) const;

private:
    CActionTarget m_Target;
    float m_From;
    float m_To;
    uint32_t m_Period;
};

class CPlayClipAction : public CAction
{
public:
    // A negative duration is the clip's length without its looping tracks. With the remove flag, the clip object
    // leaves its scene when the action goes.
    CPlayClipAction(CClipObject* clip, bool remove, int32_t duration = -1);
    ~CPlayClipAction() override;
    void Start(uint32_t time) override;
    void Update() override;
    void OnStop() override;
    void OnFinish() override {}
    bool RemovesClip() const { return m_Remove; }
    // Null once the scene has deleted it: the action then ends at its next update.
    CClipObject* GetClip() const;

private:
    CSceneObjectRef m_Clip;
    bool m_Remove;
};
} // namespace qe::actions
