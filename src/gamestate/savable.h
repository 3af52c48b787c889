#pragma once
// The trees the game saves: each node has an id and knows its parent; a composite node is a JSON object with one
// member per child (keyed by the child's id), a value holder a JSON scalar, a container a JSON array. A node class
// builds its member nodes in its constructor with itself as their parent, so a tree is whole as soon as its root
// exists, and the members' declaration order is the children's order.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <json/value.h>

#include "core/misc/fixed_string.h"

namespace gamestate
{
using Id = lk::String<char, 88>;
using WideText = lk::String<char16_t, 124>;

class ISavable
{
public:
    virtual ~ISavable() = default;
    // False when the value has the wrong JSON type; the node then keeps what it holds.
    virtual bool Load(const Json::Value& value) = 0;
    // Replaces the value with the node's JSON form.
    virtual void Save(Json::Value& value) const = 0;
    virtual void SetId(const Id& id) = 0;
    virtual Id GetId() const = 0;
    virtual void AddChild(ISavable* child) = 0;
    virtual void RemoveChild(ISavable* child) = 0;
};

// What every node shares: its id and the parent it registered with (and leaves when it goes).
class CSavableNode : public ISavable
{
public:
    CSavableNode(ISavable* parent, const Id& id);
    ~CSavableNode() override;
    CSavableNode(const CSavableNode&) = delete;
    CSavableNode& operator=(const CSavableNode&) = delete;

    void SetId(const Id& id) override { m_Id = id; }
    Id GetId() const override { return m_Id; }
    void AddChild(ISavable*) override {}
    void RemoveChild(ISavable*) override {}

private:
    Id m_Id;
    ISavable* m_Parent;
};

// The composite node: a JSON object of its children.
class CSavableGameState : public CSavableNode
{
public:
    explicit CSavableGameState(ISavable* parent = nullptr, const Id& id = Id());
    ~CSavableGameState() override;

    // Each member goes to the first child of its name not yet given one; a member no child takes is logged.
    bool Load(const Json::Value& value) override;
    void Save(Json::Value& value) const override;
    void AddChild(ISavable* child) override;
    void RemoveChild(ISavable* child) override;
    const std::vector<ISavable*>& GetChildren() const { return m_Children; }

private:
    std::vector<ISavable*> m_Children;
};

// The JSON forms of the value types; a loader answers false for a value of the wrong type or one that does not
// fit (the holder then takes 0, false or the empty text), and for a text too long for its holder (logged; the
// holder keeps what it holds, `keep` is set).
namespace detail
{
void SaveValue(int32_t value, Json::Value& out);
void SaveValue(long long value, Json::Value& out);
void SaveValue(float value, Json::Value& out);
void SaveValue(bool value, Json::Value& out);
void SaveValue(const Id& value, Json::Value& out);
void SaveValue(const WideText& value, Json::Value& out);
// Each sets `value` from the JSON value as the node rules say.
void LoadValue(const Json::Value& in, int32_t& value, const Id& owner);
void LoadValue(const Json::Value& in, long long& value, const Id& owner);
void LoadValue(const Json::Value& in, float& value, const Id& owner);
void LoadValue(const Json::Value& in, bool& value, const Id& owner);
void LoadValue(const Json::Value& in, Id& value, const Id& owner);
void LoadValue(const Json::Value& in, WideText& value, const Id& owner);
} // namespace detail

// One value: 32-bit or 64-bit integer, float, bool, id text or wide text.
template <class T> class CSavable : public CSavableNode
{
public:
    explicit CSavable(ISavable* parent = nullptr, const Id& id = Id(), T value = T())
        : CSavableNode(parent, id), m_Value(value)
    {
    }

    bool Load(const Json::Value& value) override
    {
        detail::LoadValue(value, m_Value, GetId());
        return true;
    }
    void Save(Json::Value& value) const override { detail::SaveValue(m_Value, value); }

    const T& Get() const { return m_Value; }
    void Set(const T& value) { m_Value = value; }
    CSavable& operator=(const T& value)
    {
        m_Value = value;
        return *this;
    }
    operator const T&() const { return m_Value; }

private:
    T m_Value;
};

void LogContainerLoad(const Id& id, size_t count);

// A sequence: of values (32-bit integers, ids) or of nodes of a class derived from CSavableGameState, made with
// no parent and the empty id. Loading replaces the elements.
template <class T> class CSavableContainer : public CSavableNode
{
    static constexpr bool kNodes = std::is_base_of_v<CSavableGameState, T>;

public:
    explicit CSavableContainer(ISavable* parent = nullptr, const Id& id = Id()) : CSavableNode(parent, id) {}

    bool Load(const Json::Value& value) override
    {
        if (!value.isNull() && !value.isArray())
            return false;
        m_Elements.clear();
        for (const Json::Value& item : value)
        {
            T& element = Append();
            if constexpr (kNodes)
                static_cast<void>(element.Load(item));
            else
                detail::LoadValue(item, element, GetId());
        }
        LogContainerLoad(GetId(), m_Elements.size());
        return true;
    }
    void Save(Json::Value& value) const override
    {
        value = Json::Value(Json::arrayValue);
        for (const std::unique_ptr<T>& element : m_Elements)
        {
            Json::Value& item = value.append(Json::Value());
            if constexpr (kNodes)
                element->Save(item);
            else
                detail::SaveValue(*element, item);
        }
    }

    // A new element at the end: a node without parent and id, or a value of 0 or the empty text.
    T& Append()
    {
        if constexpr (kNodes)
            m_Elements.push_back(std::make_unique<T>(nullptr, Id()));
        else
            m_Elements.push_back(std::make_unique<T>());
        return *m_Elements.back();
    }
    void Clear() { m_Elements.clear(); }
    size_t Size() const { return m_Elements.size(); }
    T& operator[](size_t index) { return *m_Elements[index]; }
    const T& operator[](size_t index) const { return *m_Elements[index]; }
    const std::vector<std::unique_ptr<T>>& GetElements() const { return m_Elements; }

private:
    std::vector<std::unique_ptr<T>> m_Elements;
};

// {"first": key, "second": value}.
template <class K, class V> class CSavablePair : public CSavableGameState
{
public:
    explicit CSavablePair(ISavable* parent = nullptr, const Id& id = Id())
        : CSavableGameState(parent, id), m_First(this, Id("first")), m_Second(this, Id("second"))
    {
    }
    CSavable<K> m_First;
    CSavable<V> m_Second;
};

// A map kept as an array of pairs.
template <class K, class V> class CSavableMap : public CSavableContainer<CSavablePair<K, V>>
{
public:
    using CSavableContainer<CSavablePair<K, V>>::CSavableContainer;
};
} // namespace gamestate
