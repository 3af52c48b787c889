#pragma once
// Typed events of the game side: an event is a list of handler entries fired with a fixed argument list; a registry
// of named events per argument list lets code that does not know each other meet on a path of names; a subscriber
// keeps its subscriptions in a Listener so that they all end when it goes. Main thread only.
//
// Entries live in a list whose positions stay valid: ending a subscription empties its entry in place, and emptied
// entries leave the list at the end of the outermost fire, so a fire may subscribe, unsubscribe and fire again while
// it walks.
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/fixed_string.h"
#include "gui/base_widget.h"

namespace game
{
using EventName = lk::String<char, 88>;

template <class... Args> class Event
{
public:
    using Handler = std::function<void(Args...)>;
    using Position = typename std::list<Handler>::iterator;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Calls every entry in list order, those appended during the walk included; emptied ones are skipped.
    virtual void Fire(Args... args)
    {
        ++m_FireDepth;
        for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it)
        {
            if (*it)
                (*it)(args...);
        }
        --m_FireDepth;
        if (m_Emptied != 0)
            Purge();
    }
    virtual ~Event() = default;

    // Appends an entry (it may be empty, to be filled through its position) and returns its position.
    Position AddHandler(Handler handler) { return m_Handlers.insert(m_Handlers.end(), std::move(handler)); }
    // Empties the entry, destroying its callable (it may be the one being called); the entry stays in the list.
    void Empty(Position at)
    {
        *at = nullptr;
        ++m_Emptied;
    }
    // Removes the emptied entries; a fire of this event that is still walking makes it wait for its end.
    void Purge()
    {
        if (m_FireDepth != 0)
            return;
        m_Handlers.remove_if([](const Handler& handler) { return !handler; });
        m_Emptied = 0;
    }
    size_t GetHandlerCount() const { return m_Handlers.size(); }

private:
    std::list<Handler> m_Handlers;
    int m_FireDepth = 0;
    // Entries emptied since the last purge: a fire that emptied none leaves the list as it is.
    size_t m_Emptied = 0;
};

// An event with named children; firing it calls only its own entries.
template <class... Args> class CEvents : public Event<Args...>
{
public:
    ~CEvents() override { m_Children.clear(); }

    // The child of the name, made empty when there is none.
    CEvents& Get(const EventName& name)
    {
        std::unique_ptr<CEvents>& child = m_Children[name];
        if (!child)
            child = std::make_unique<CEvents>();
        return *child;
    }
    // The general subscribers, then those of the one object named.
    void FireWithName(Args... args, const EventName& name)
    {
        this->Fire(args...);
        Get(name).Fire(args...);
    }

private:
    std::map<EventName, std::unique_ptr<CEvents>> m_Children;
};

// The registry of named events of an argument list: its root, made on first use.
template <class... Args> CEvents<Args...>& EventRegistry()
{
    static CEvents<Args...> root;
    return root;
}

// Where a named event lies in the registry of its argument list: one or two names, looked up from the root in this
// order ("completed" / "level", "note" / "add").
template <class... Args> struct EventPath
{
    const char* m_First;
    const char* m_Second = nullptr;

    // The event, its path made on first use.
    CEvents<Args...>& Get() const
    {
        CEvents<Args...>& first = EventRegistry<Args...>().Get(EventName(m_First));
        return m_Second ? first.Get(EventName(m_Second)) : first;
    }
};

namespace detail
{
// Several events (two or more, of any argument lists) for one subscription.
template <class... Es> struct Any
{
    static_assert(sizeof...(Es) >= 2, "a group holds two events or more");
    explicit Any(Es&... events) : m_Events(events...) {}
    std::tuple<Es&...> m_Events;
};
template <class... Es> Any(Es&...) -> Any<Es...>;
} // namespace detail

class Listener
{
public:
    // A subscription's handle.
    class Abstract
    {
    public:
        virtual void Disconnect() {}
        virtual ~Abstract() = default;
        bool IsConnected() const { return m_Connected; }
        // Cleared by the entry's callable when it goes.
        bool m_Connected = true;
    };

    template <class E> class Wrapper;

    // The handle of one event's subscription.
    template <class E> class Wrapper<E&> : public Abstract
    {
    public:
        explicit Wrapper(E& event) : m_Event(&event) {}
        // Empties the entry, destroying its callable (which may be the one running); the entry leaves the list at
        // the event's next purge.
        void Disconnect() override
        {
            if (!m_Connected)
                return;
            m_Event->Empty(m_Entry);
            m_Connected = false;
        }
        ~Wrapper() override
        {
            if (m_Connected)
                Wrapper::Disconnect();
        }

        E* m_Event;
        typename E::Position m_Entry{};
    };

    // What a subscription over several events ends: its inner listener, which holds one handle per event.
    struct InnerHolder
    {
        std::unique_ptr<Listener> m_Inner;
    };

    // The handle of a subscription over several events.
    template <class... Es> class Wrapper<detail::Any<Es...>> : public Abstract
    {
    public:
        Wrapper(detail::Any<Es...> group, std::shared_ptr<InnerHolder> holder)
            : m_Group(group), m_Holder(std::move(holder))
        {
        }
        // Ends every subscription of the group.
        void Disconnect() override
        {
            // Moved out first: a handler of one of the events may be running.
            std::unique_ptr<Listener> inner = std::move(m_Holder->m_Inner);
            inner.reset();
            m_Connected = false;
        }
        ~Wrapper() override
        {
            if (m_Connected)
                Wrapper::Disconnect();
        }

        detail::Any<Es...> m_Group;
        std::shared_ptr<InnerHolder> m_Holder;
    };

    // The inner listener's last handle in a once-subscription over several events: its end disconnects the owner.
    class Notifier : public Abstract
    {
    public:
        explicit Notifier(Abstract* owner) : m_Owner(owner) {}
        void Disconnect() override {}
        ~Notifier() override { m_Owner->m_Connected = false; }

    private:
        Abstract* m_Owner;
    };

    // The callable of an every-time subscription. Its end marks its handle disconnected; a move passes the handle
    // on, so filling the entry never disconnects. A copy is never the subscription's callable and has no handle.
    template <class F> class Oner
    {
    public:
        explicit Oner(F f) : m_F(std::move(f)) {}
        Oner(Oner&& other) noexcept : m_Handle(std::exchange(other.m_Handle, nullptr)), m_F(std::move(other.m_F)) {}
        Oner(const Oner& other) : m_F(other.m_F) {}
        Oner& operator=(const Oner&) = delete;
        ~Oner()
        {
            if (m_Handle)
                m_Handle->m_Connected = false;
        }
        template <class... A> void operator()(A&&... args) { m_F(std::forward<A>(args)...); }

        Abstract* m_Handle = nullptr;

    private:
        F m_F;
    };

    // The callable of a first-time-only subscription: after f it ends its own subscription, which destroys it.
    template <class F> class Oncer
    {
    public:
        explicit Oncer(F f) : m_F(std::move(f)) {}
        Oncer(Oncer&& other) noexcept : m_Handle(std::exchange(other.m_Handle, nullptr)), m_F(std::move(other.m_F)) {}
        Oncer(const Oncer& other) : m_F(other.m_F) {}
        Oncer& operator=(const Oncer&) = delete;
        ~Oncer()
        {
            if (m_Handle)
                m_Handle->m_Connected = false;
        }
        template <class... A> void operator()(A&&... args)
        {
            m_F(std::forward<A>(args)...);
            if (Abstract* handle = m_Handle)
            {
                m_Handle = nullptr;
                // Destroys this object: nothing of it is touched afterwards.
                handle->Disconnect();
            }
        }

        Abstract* m_Handle = nullptr;

    private:
        F m_F;
    };

    Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener()
    {
        for (std::unique_ptr<Abstract>& handle : m_Handles)
            handle.reset();
    }

    // f runs at every fire of the event.
    template <class E, class F> Abstract& On(E& event, F f)
    {
        return Subscribe<Oner<F>>(event, std::move(f), m_Handles);
    }
    // f runs at the next fire of the event only.
    template <class E, class F> Abstract& Once(E& event, F f)
    {
        return Subscribe<Oncer<F>>(event, std::move(f), m_Handles);
    }
    // f runs at every fire of each event of the group; it takes each event's arguments.
    template <class... Es, class F> Abstract& On(detail::Any<Es...>&& events, F f)
    {
        auto holder = std::make_shared<InnerHolder>();
        auto handle = std::make_unique<Wrapper<detail::Any<Es...>>>(events, holder);
        Abstract& result = *handle;
        m_Handles.push_back(std::move(handle));
        auto inner = std::make_unique<Listener>();
        std::apply([&](auto&... each) { (Subscribe<Oner<F>>(each, f, inner->m_Handles), ...); }, events.m_Events);
        holder->m_Inner = std::move(inner);
        return result;
    }
    // f runs once, at the first fire of any event of the group; the others are then left.
    template <class... Es, class F> Abstract& Once(detail::Any<Es...>&& events, F f)
    {
        struct OnceState : InnerHolder
        {
            explicit OnceState(F f) : m_F(std::move(f)) {}
            F m_F;
        };
        auto state = std::make_shared<OnceState>(std::move(f));
        auto handle = std::make_unique<Wrapper<detail::Any<Es...>>>(events, state);
        Abstract* outer = handle.get();
        m_Handles.push_back(std::move(handle));
        auto inner = std::make_unique<Listener>();
        auto call = [state](auto&&... args) {
            F copy = state->m_F;
            std::unique_ptr<Listener> ending = std::move(state->m_Inner);
            // Empties every entry of the group, this callable's own among them: only locals are used afterwards.
            ending.reset();
            copy(args...);
        };
        std::apply([&](auto&... each) { (Subscribe<Oner<decltype(call)>>(each, call, inner->m_Handles), ...); },
                   events.m_Events);
        inner->m_Handles.push_back(std::make_unique<Notifier>(outer));
        state->m_Inner = std::move(inner);
        return *outer;
    }

    // Every subscription made, ended ones included, in the order they were made.
    const std::vector<std::unique_ptr<Abstract>>& GetHandles() const { return m_Handles; }

private:
    template <class H, class E, class F>
    static Abstract& Subscribe(E& event, F f, std::vector<std::unique_ptr<Abstract>>& into)
    {
        auto handle = std::make_unique<Wrapper<E&>>(event);
        Wrapper<E&>* raw = handle.get();
        raw->m_Entry = event.AddHandler(nullptr);
        *raw->m_Entry = H(std::move(f));
        into.push_back(std::move(handle));
        raw->m_Entry->template target<H>()->m_Handle = raw;
        return *raw;
    }

    std::vector<std::unique_ptr<Abstract>> m_Handles;
};

// The widget events: fired with the widget and its id, so a subscriber hears every widget or one id.
using WidgetRef = boost::intrusive_ptr<lk::gui::CBaseWidget>;
CEvents<WidgetRef>& WidgetEventRegistry();

struct WidgetEvents
{
    static CEvents<WidgetRef>& Showing();
    static CEvents<WidgetRef>& Shown();
    static CEvents<WidgetRef>& Hiding();
    static CEvents<WidgetRef>& Hidden();
    static CEvents<WidgetRef>& Closing();
    static CEvents<WidgetRef>& Closed();
    static CEvents<WidgetRef>& Pressed();
};

// A unit's set-up that needs the property files: it runs at the first "shown" widget event after this call, once,
// and its entry then empties itself, so later "shown" events pass it by.
void RunAtFirstShown(std::function<void()> setUp);
} // namespace game
