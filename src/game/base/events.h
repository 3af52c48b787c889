#pragma once
// Typed events of the game side: an event is a list of handlers fired with a fixed argument list; a registry of
// named events lets code that does not know each other meet on a pair of names; a subscriber keeps its
// subscriptions in a Listener so that they all end when it goes. Main thread only.
//
// Handlers live in a list whose positions stay valid: ending a subscription empties its handler in place, and
// emptied handlers leave the list at the end of the outermost fire, so a fire may subscribe, unsubscribe and fire
// again while it walks.
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/fixed_string.h"
#include "gui/base_widget.h"

namespace game
{
using EventName = lk::String<char, 88>;

namespace detail
{
// A handler object in an event's list.
template <class... Args> class IHandler
{
public:
    virtual ~IHandler() = default;
    virtual void Call(Args... args) = 0;
};

template <class F, class... Args> class CPlainHandler : public IHandler<Args...>
{
public:
    explicit CPlainHandler(F f) : m_F(std::move(f)) {}
    void Call(Args... args) override { m_F(args...); }

private:
    F m_F;
};
} // namespace detail

template <class... Args> class Event
{
public:
    using HandlerPtr = std::unique_ptr<detail::IHandler<Args...>>;
    using Position = typename std::list<HandlerPtr>::iterator;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    virtual ~Event() = default;

    // Calls every handler in list order, those appended during the walk included; emptied ones are skipped.
    virtual void Fire(Args... args)
    {
        ++m_FireDepth;
        for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it)
        {
            if (*it)
                (*it)->Call(args...);
        }
        if (--m_FireDepth == 0)
            m_Handlers.remove(nullptr);
    }

    // A plain callable with no subscription handle; it stays until the event goes.
    template <class F> void Append(F f)
    {
        m_Handlers.push_back(std::make_unique<detail::CPlainHandler<F, Args...>>(std::move(f)));
    }
    // An empty handler at the end, to be filled: the subscription's place.
    Position AppendEmpty() { return m_Handlers.insert(m_Handlers.end(), nullptr); }
    // Destroys the handler object at the place (it may be the one being called) and leaves the place empty.
    void Empty(Position at)
    {
        HandlerPtr gone = std::move(*at);
        *at = nullptr;
    }
    size_t GetHandlerCount() const { return m_Handlers.size(); }

private:
    std::list<HandlerPtr> m_Handlers;
    int m_FireDepth = 0;
};

// An event with named children; firing it calls only its own handlers.
template <class... Args> class CEvents : public Event<Args...>
{
public:
    ~CEvents() override { m_Children.clear(); }

    // The child of the name, made empty when there is none.
    CEvents& Child(const EventName& name)
    {
        std::unique_ptr<CEvents>& child = m_Children[name];
        if (!child)
            child = std::make_unique<CEvents>();
        return *child;
    }
    // The general handlers, then those of the one object named.
    void FireWithName(Args... args, const EventName& name)
    {
        this->Fire(args...);
        Child(name).Fire(args...);
    }

private:
    std::map<EventName, std::unique_ptr<CEvents>> m_Children;
};

// The one registry root of an argument list, made on first use.
template <class... Args> CEvents<Args...>& EventRegistry()
{
    static CEvents<Args...> root;
    return root;
}

// The named event (first, second): the root's child named second, then its child named first.
template <class... Args> CEvents<Args...>& NamedEvent(const char* first, const char* second)
{
    return EventRegistry<Args...>().Child(EventName(second)).Child(EventName(first));
}

class Listener
{
public:
    // One subscription; disconnecting it early empties its handler.
    class Abstract
    {
    public:
        virtual ~Abstract() = default;
        virtual void Disconnect() {}
        bool IsConnected() const { return m_Connected; }
        // Cleared by the handler object when it goes.
        bool m_Connected = true;
    };

    // The handle of one event's subscription.
    template <class... Args> class Wrapper : public Abstract
    {
    public:
        Wrapper(Event<Args...>& event, typename Event<Args...>::Position at) : m_Event(&event), m_Position(at) {}
        ~Wrapper() override { Disconnect(); }
        void Disconnect() override
        {
            if (!m_Connected)
                return;
            m_Event->Empty(m_Position);
            m_Connected = false;
        }

    private:
        Event<Args...>* m_Event;
        typename Event<Args...>::Position m_Position;
    };

    // The handler object of an every-time subscription.
    template <class F, class... Args> class Oner : public detail::IHandler<Args...>
    {
    public:
        explicit Oner(F f) : m_F(std::move(f)) {}
        ~Oner() override
        {
            if (m_Handle)
                m_Handle->m_Connected = false;
        }
        void Call(Args... args) override { m_F(args...); }
        Abstract* m_Handle = nullptr;

    private:
        F m_F;
    };

    // The handler object of a first-time-only subscription: after its call it ends its own subscription.
    template <class F, class... Args> class Oncer : public detail::IHandler<Args...>
    {
    public:
        explicit Oncer(F f) : m_F(std::move(f)) {}
        ~Oncer() override
        {
            if (m_Handle)
                m_Handle->m_Connected = false;
        }
        void Call(Args... args) override
        {
            m_F(args...);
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

    // One callable over several events; the inner handles end their own subscriptions when it goes.
    class AnyWrapper : public Abstract
    {
    public:
        ~AnyWrapper() override { Disconnect(); }
        void Disconnect() override
        {
            // Moved out first: a handler of one of the events may be the caller.
            std::vector<std::unique_ptr<Abstract>> inner = std::move(m_Inner);
            m_Inner.clear();
            inner.clear();
            m_Connected = false;
        }
        std::vector<std::unique_ptr<Abstract>> m_Inner;
    };

    Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener()
    {
        for (std::unique_ptr<Abstract>& handle : m_Handles)
            handle.reset();
    }

    template <class... Args, class F> Abstract& Listen(Event<Args...>& event, F f)
    {
        return Subscribe<Oner<F, Args...>>(event, std::move(f), m_Handles);
    }
    template <class... Args, class F> Abstract& ListenOnce(Event<Args...>& event, F f)
    {
        return Subscribe<Oncer<F, Args...>>(event, std::move(f), m_Handles);
    }
    // F runs every time any of the events fires; the events may carry different arguments, each of which F takes.
    template <class F, class... Events> Abstract& ListenAny(F f, Events&... events)
    {
        static_assert(sizeof...(Events) > 0, "ListenAny needs an event");
        auto shared = std::make_shared<F>(std::move(f));
        auto any = std::make_unique<AnyWrapper>();
        AnyWrapper& handle = *any;
        (SubscribeShared(events, shared, handle.m_Inner), ...);
        m_Handles.push_back(std::move(any));
        return handle;
    }
    // F runs once, on whichever of the events fires first.
    template <class F, class... Events> Abstract& ListenAnyOnce(F f, Events&... events)
    {
        static_assert(sizeof...(Events) > 0, "ListenAnyOnce needs an event");
        auto shared = std::make_shared<F>(std::move(f));
        auto any = std::make_unique<AnyWrapper>();
        AnyWrapper& handle = *any;
        (SubscribeSharedOnce(events, shared, &handle), ...);
        m_Handles.push_back(std::move(any));
        return handle;
    }

    const std::vector<std::unique_ptr<Abstract>>& GetHandles() const { return m_Handles; }

private:
    // One event's part of a subscription over several: its handler calls the shared callable.
    template <class F, class... Args>
    static void SubscribeShared(Event<Args...>& event, const std::shared_ptr<F>& shared,
                                std::vector<std::unique_ptr<Abstract>>& into)
    {
        auto call = [shared](Args... args) { (*shared)(args...); };
        Subscribe<Oner<decltype(call), Args...>>(event, call, into);
    }
    template <class F, class... Args>
    static void SubscribeSharedOnce(Event<Args...>& event, const std::shared_ptr<F>& shared, AnyWrapper* whole)
    {
        auto call = [shared, whole](Args... args) {
            // Kept alive over the disconnection, which destroys this callable.
            const std::shared_ptr<F> keep = shared;
            (*keep)(args...);
            whole->Disconnect();
        };
        Subscribe<Oner<decltype(call), Args...>>(event, call, whole->m_Inner);
    }

    template <class H, class F, class... Args>
    static Abstract& Subscribe(Event<Args...>& event, F f, std::vector<std::unique_ptr<Abstract>>& into)
    {
        const typename Event<Args...>::Position at = event.AppendEmpty();
        auto handle = std::make_unique<Wrapper<Args...>>(event, at);
        auto object = std::make_unique<H>(std::move(f));
        H* raw = object.get();
        *at = std::move(object);
        into.push_back(std::move(handle));
        raw->m_Handle = into.back().get();
        return *into.back();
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
// and its handler then empties itself, so later "shown" events pass it by.
void RunAtFirstShown(std::function<void()> setUp);
} // namespace game
