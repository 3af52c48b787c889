#pragma once
// Game actions on the quest engine's timed actions: a custom action hands a value running from 0 to 1 (eased when
// an easing is set) to a callback over its duration, and CAction<T> gives any action class a completion callback of
// its own, called after the action's own end state is applied.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <tuple>
#include <utility>

#include "game/widgets/easing.h"
#include "qe/actions/action.h"

namespace game
{
class CCustomAction : public qe::actions::CAction
{
public:
    // On the clock "qe_actions".
    CCustomAction(uint32_t duration, std::function<void(float)> valueCallback);
    ~CCustomAction() override;

    // Hands 0 first.
    void Start(uint32_t time) override;
    // Hands elapsed over duration, eased.
    void Update() override;
    // Hands exactly 1, whatever the curve gives near the end.
    void OnFinish() override;

    void SetValue(float value);
    float GetValue() const { return m_Value; }

private:
    std::function<void(float)> m_ValueCallback;
    float m_Value = 0.0f;

public:
    // None: the plain ratio. Declared last so that it goes before the value callback.
    Easing m_Easing;
};

// T's constructor arguments, then the completion callback (it may be empty): CAction<CCustomAction>(500, nullptr,
// [](CAction<CCustomAction>& a) { ... }). A stopped action never calls it.
template <class T> class CAction : public T
{
public:
    using Completion = std::function<void(CAction&)>;

    template <class... A>
    requires(sizeof...(A) >= 1) explicit CAction(A&&... args)
        : CAction(kSplit, std::forward_as_tuple(std::forward<A>(args)...), std::make_index_sequence<sizeof...(A) - 1>{})
    {
    }
    ~CAction() override = default;

    void OnFinish() override
    {
        T::OnFinish();
        if (m_Completion)
            m_Completion(*this);
    }

    Completion m_Completion;

private:
    struct Split
    {
    };
    static constexpr Split kSplit{};

    // The last of the arguments is the completion; the others are T's.
    template <class Tuple, size_t... I>
    CAction(Split, Tuple&& args, std::index_sequence<I...>)
        : T(std::get<I>(std::move(args))...), m_Completion(std::get<sizeof...(I)>(std::move(args)))
    {
    }
};
} // namespace game
