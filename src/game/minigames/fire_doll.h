#pragma once
// The minigame "fire_doll": ten threads on a doll (groups "Thread0" to "Thread9", each with the images "primary"
// and "active") joined in five fixed pairs. A first pick lights a thread and hides the doll's skin; a second pick of
// its partner hides both, plays the pair's clip of the group "clips" and closes their buttons, any other second pick
// drops both back. The fifth pair completes it. Buttons are the template's "button" nodes named by the thread's
// digit; a button id not starting with a digit, or no layout child "action_holder", is refused at the template's
// load: the doll then stays inert and can only be skipped.
#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include "game/base/events.h"
#include "game/scene/minigame.h"
#include "game/scene/scene_object_widget.h"

namespace qe
{
class CClipObject;
class CImageObject;
} // namespace qe

namespace game
{
class CFireDoll : public CMinigame
{
public:
    static constexpr const char* kName = "fire_doll";
    static constexpr int32_t kThreadCount = 10;
    using Button = CSceneObjectWidget<CLayout<lk::gui::CButtonWidget>>;

    struct Thread
    {
        enum : int32_t
        {
            kMatched = 0,
            kPicked = 1,
            kNormal = 2,
        };
        int32_t m_State = kNormal;
        qe::CImageObject* m_Primary = nullptr;
        qe::CImageObject* m_Active = nullptr;
        Thread* m_Partner = nullptr;
        Name m_Id;

        void SetState(int32_t state);
        bool operator==(const Thread& other) const
        {
            return m_Primary == other.m_Primary && m_Active == other.m_Active && m_Partner == other.m_Partner;
        }
    };
    // The pair's records, the smaller thread number first, compared as addresses.
    using PairKey = std::pair<const Thread*, const Thread*>;
    struct PairKeyLess
    {
        bool operator()(const PairKey& a, const PairKey& b) const;
    };

    CFireDoll(const Name& name, gamestate::ISavable* parentState);
    ~CFireDoll() override;

    void BindButton(Button& button);
    void OnThreadPressed(Thread& thread);
    void TryMatch(Thread& thread);

    const std::list<Thread>& GetThreads() const { return m_Threads; }
    const Thread* GetSelected() const { return m_Selected; }
    qe::CImageObject* GetDollSkin() const { return m_DollSkin; }
    // False when the template was refused.
    bool IsPlayable() const { return m_Playable; }

protected:
    void Setup() override;

private:
    void LinkPair(int32_t a, int32_t b);
    bool CheckTemplate();

    std::list<Thread> m_Threads;
    Thread* m_Selected = nullptr;
    std::map<PairKey, qe::CClipObject*, PairKeyLess> m_PairClips;
    qe::CImageObject* m_DollSkin = nullptr;
    std::vector<Button*> m_Buttons;
    bool m_Playable = false;
    // Declared last: its subscriptions to the base's events end first.
    Listener m_Listener;
};

qe::CMinigameBase* CreateFireDoll(const qe::LevelText& name);
void RegisterFireDollMinigame();
} // namespace game
