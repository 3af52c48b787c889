/*
 * Matches pairs of threads picked through buttons and completes when no thread record is left.
 * Setup collects the scene pictures into m_Threads, links partners, loads the template and decides
 * in m_Playable whether buttons get bound at the start event. A press goes to OnThreadPressed,
 * which either remembers the first pick in m_Selected or passes the second to TryMatch. Partners,
 * map keys and button callbacks refer to the records by address, so a record must stay in its
 * place until its pair is erased.
 */
#include "game/minigames/fire_doll.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "game/minigames/puzzle_frame.h"
#include "game/widgets/custom_action.h"
#include "qe/actions/basic_actions.h"
#include "qe/clip_object.h"
#include "qe/group_object.h"
#include "qe/image_object.h"
#include "qe/scene.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
namespace
{
constexpr uint32_t kHiddenFlag = qe::CSceneObject::kHidden;
// Each thread number from 0 to 9 occurs once, and the smaller comes first, which is the order the
// clip names and the keys of m_PairClips follow.
constexpr int32_t kPairs[5][2] = {{0, 6}, {1, 9}, {2, 4}, {3, 8}, {5, 7}};

// Clears the hidden bit and keeps the object's other flags; a null object is skipped.
void ShowObject(qe::CSceneObject* object)
{
    if (object != nullptr)
        object->SetFlags(object->GetFlags() & ~kHiddenFlag);
}

// Hidden and nothing else: the flag word becomes the hidden flag alone.
void HideObject(qe::CSceneObject* object)
{
    if (object != nullptr)
        object->SetFlags(kHiddenFlag);
}
} // namespace

// The state decides the two pictures: matched shows neither, picked shows both, normal shows the
// primary alone. An unknown value changes no picture but is still stored.
void CFireDoll::Thread::SetState(int32_t state)
{
    switch (state)
    {
    case kMatched:
        HideObject(m_Primary);
        HideObject(m_Active);
        break;
    case kPicked:
        ShowObject(m_Primary);
        ShowObject(m_Active);
        break;
    case kNormal:
        ShowObject(m_Primary);
        HideObject(m_Active);
        break;
    default:
        break;
    }
    m_State = state;
}

// Orders by the first address, then by the second. The addresses are compared as integers because
// the built-in < on pointers to unrelated objects has no specified result.
bool CFireDoll::PairKeyLess::operator()(const PairKey& a, const PairKey& b) const
{
    const auto first = [](const PairKey& k) { return reinterpret_cast<uintptr_t>(k.first); };
    const auto second = [](const PairKey& k) { return reinterpret_cast<uintptr_t>(k.second); };
    return first(a) != first(b) ? first(a) < first(b) : second(a) < second(b);
}

CFireDoll::CFireDoll(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

CFireDoll::~CFireDoll()
{
    // The raw button pointers are dropped before the children they point to, and the threads go
    // last because the buttons' callbacks hold references to them.
    m_Buttons.clear();
    RemoveAllChildren(false);
    m_PairClips.clear();
    m_Threads.clear();
}

void CFireDoll::Setup()
{
    qe::CScene* scene = GetScene();
    if (scene == nullptr)
        return;
    for (int32_t i = 0; i < kThreadCount; ++i)
    {
        std::ostringstream name;
        name << "Thread" << i;
        qe::CGroupObject* group = scene->FindGroup(qe::LevelText(name.str().c_str()));
        Thread thread;
        thread.m_Id = Name(lk::IntToString(i));
        thread.m_Primary = group->FindImage(qe::LevelText("primary"));
        thread.m_Active = group->FindImage(qe::LevelText("active"));
        // The record is stored before its state is set, and m_Threads is a list, so later
        // additions do not move it and its address can be handed out.
        m_Threads.push_back(thread);
        m_Threads.back().SetState(Thread::kNormal);
    }
    // Linking needs all ten records in place, as it takes the addresses of two of them at a time.
    for (const auto& pair : kPairs)
        LinkPair(pair[0], pair[1]);
    m_DollSkin = scene->FindGroup(qe::LevelText("doll"))->FindImage(qe::LevelText("skin"));
    ShowObject(m_DollSkin);
    RegisterLocalWidgetType(Name("button"), [this, scene]() -> lk::gui::WidgetPtr {
        const boost::intrusive_ptr<Button> button(new Button(scene));
        m_Buttons.push_back(button.get());
        // m_Playable is read when the start event comes and not when the button is made: the
        // template is still loading then and its check has not run.
        button->Once(m_OnStarted, [this, raw = button.get()] {
            if (m_Playable)
                BindButton(*raw);
        });
        return button;
    });
    static_cast<void>(ApplyTemplate(GetId()));
    m_Playable = CheckTemplate();
}

// Reports every bad button before answering, so one load shows all the errors. An empty id has the
// terminating zero as its first character and is refused too. The layout child is required because
// TryMatch uses it without a test.
bool CFireDoll::CheckTemplate()
{
    bool ok = true;
    for (const Button* button : m_Buttons)
    {
        const char first = button->GetId().c_str()[0];
        if (first < '0' || first > '9')
        {
            LK_LOG("game", 3, "%s: button '%s' names no thread (its id must start with a digit)", GetId().c_str(),
                   button->GetId().c_str());
            ok = false;
        }
    }
    if (dynamic_cast<CLayoutWidget*>(FindChild(Name("action_holder"))) == nullptr)
    {
        LK_LOG("game", 3, "%s: the template has no layout child \"action_holder\"", GetId().c_str());
        ok = false;
    }
    if (!ok)
        LK_LOG("game", 3, "%s: the template is refused: the doll stays inert", GetId().c_str());
    return ok;
}

// Makes the two records each other's partner and files their clip under both addresses. For 0 and
// 6 the clip is "0-6"; it stays hidden until the pair is matched.
void CFireDoll::LinkPair(int32_t a, int32_t b)
{
    Thread& first = *std::next(m_Threads.begin(), a);
    Thread& second = *std::next(m_Threads.begin(), b);
    first.m_Partner = &second;
    second.m_Partner = &first;
    const std::string name = std::to_string(a) + "-" + std::to_string(b);
    qe::CClipObject* clip = GetScene()->FindGroup(qe::LevelText("clips"))->FindClip(qe::LevelText(name.c_str()));
    clip->SetFlags(clip->GetFlags() | kHiddenFlag);
    m_PairClips[{&first, &second}] = clip;
}

void CFireDoll::BindButton(Button& button)
{
    // Only the first character counts: "7" and "7b" both lead to thread 7.
    const auto index = static_cast<size_t>(button.GetId().c_str()[0] - '0');
    if (index >= m_Threads.size())
        return;
    Thread& thread = *std::next(m_Threads.begin(), static_cast<std::ptrdiff_t>(index));
    button.SetPressedCallback([this, &thread] { OnThreadPressed(thread); });
}

void CFireDoll::OnThreadPressed(Thread& thread)
{
    // With a thread already picked, this press is the second one and TryMatch settles it,
    // whichever thread it names.
    if (m_Selected != nullptr)
    {
        TryMatch(thread);
        return;
    }
    PlayClipAction(*this, GetScene()->FindClip(qe::LevelText("press_sound")));
    thread.SetState(Thread::kPicked);
    m_Selected = &thread;
    HideObject(m_DollSkin);
}

void CFireDoll::TryMatch(Thread& thread)
{
    Thread& picked = *m_Selected;
    // Pressing the picked thread again also lands here, since no thread is its own partner: it
    // simply drops back to normal.
    if (picked.m_Partner != &thread || thread.m_Partner != &picked)
    {
        thread.SetState(Thread::kNormal);
        picked.SetState(Thread::kNormal);
    }
    else
    {
        thread.SetState(Thread::kMatched);
        picked.SetState(Thread::kMatched);
        const auto pickedAt = std::find(m_Threads.begin(), m_Threads.end(), picked);
        const auto threadAt = std::find(m_Threads.begin(), m_Threads.end(), thread);
        const bool pickedFirst =
            std::distance(m_Threads.begin(), pickedAt) < std::distance(m_Threads.begin(), threadAt);
        // The key is rebuilt with the earlier record first, whatever the order of the presses:
        // picking 6 and then 0 still gives the key of 0 and 6. Another order would make at()
        // throw. Erased pairs shift the positions but not the order of those left.
        const PairKey key = pickedFirst ? PairKey{&*pickedAt, &*threadAt} : PairKey{&*threadAt, &*pickedAt};
        qe::CClipObject* clip = m_PairClips.at(key);
        ShowObject(clip);
        clip->Play();
        // A negative duration is raised to 0, as the cast would turn it into a very long delay.
        const auto length = static_cast<uint32_t>(std::max(clip->GetDuration(false), 0));
        auto* holder = dynamic_cast<CLayoutWidget*>(FindChild(Name("action_holder")));
        // The scene may go before the minigame closes.
        const auto hide = [ref = qe::CSceneObjectRef(clip)] {
            if (qe::CSceneObject* object = ref.Get())
                object->SetFlags(object->GetFlags() | kHiddenFlag);
        };
        holder->GetActions().Add(new CAction<qe::actions::CDelayAction>(
                                     length, nullptr, [hide](CAction<qe::actions::CDelayAction>&) { hide(); }),
                                 nullptr, nullptr, true);
        // The clip is hidden when the delay ends or when the minigame closes; if both happen, the
        // second only sets the same flag again.
        m_Listener.Once(m_OnClosed, hide);
        for (const Name& id : {thread.m_Id, picked.m_Id})
        {
            if (const lk::gui::WidgetPtr button = lk::gui::CBaseWidget::FindChild(id, true))
                button->AddFlags(kClosed);
        }
        // Both records go: nothing of them is touched afterwards.
        m_Selected = nullptr;
        // Erasing from a list leaves other iterators valid, so pickedAt still holds after threadAt
        // has gone. From here on the references thread and picked are dead.
        m_Threads.erase(threadAt);
        m_Threads.erase(pickedAt);
        if (m_Threads.empty())
            Complete();
    }
    // Reached after a match as well as a miss: the next press is a first pick again and the skin
    // returns.
    m_Selected = nullptr;
    ShowObject(m_DollSkin);
}

qe::CMinigameBase* CreateFireDoll(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CFireDoll(id, GetMinigameParentState(id));
}

void RegisterFireDollMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CFireDoll::kName), &CreateFireDoll);
}
} // namespace game
