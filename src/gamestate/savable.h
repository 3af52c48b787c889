#pragma once
// The trees the game saves: each node has an id and knows its parent; a composite node is a JSON object with one
// member per child (keyed by the child's id), a value holder a JSON scalar, a container a JSON array. A node class
// builds its member nodes in its constructor with itself as their parent, so a tree is whole as soon as its root
// exists, and the members' declaration order is the children's order.
//
// A node saves itself as values into a sink (json_text.h: the styled writer makes the file's text of them) and is
// loaded as a load target, the values of a text or of another tree's save handed to it as they come.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "core/misc/fixed_string.h"
#include "gamestate/json_text.h"

namespace gamestate
{
using Id = lk::String<char, 88>;
using WideText = lk::String<char16_t, 124>;

class ISavable : public ILoadTarget
{
public:
    virtual ~ISavable() = default;
    // The node's JSON value into the sink.
    virtual void Save(IJsonSink& out) const = 0;
    virtual void SetId(const Id& id) = 0;
    virtual Id GetId() const = 0;
    // The id without a copy, for the writer and the loader.
    virtual const Id& GetIdRef() const = 0;
    virtual void AddChild(ISavable* child) = 0;
    virtual void RemoveChild(ISavable* child) = 0;
    // A child's id changed: a node that orders its children by id orders them again.
    virtual void ChildRenamed(ISavable*) {}
};

// What every node shares: its id and the parent it registered with (and leaves when it goes).
class CSavableNode : public ISavable
{
public:
    CSavableNode(ISavable* parent, const Id& id);
    ~CSavableNode() override;
    CSavableNode(const CSavableNode&) = delete;
    CSavableNode& operator=(const CSavableNode&) = delete;

    void SetId(const Id& id) override;
    Id GetId() const override { return *m_Id; }
    const Id& GetIdRef() const override { return *m_Id; }
    void AddChild(ISavable*) override {}
    void RemoveChild(ISavable*) override {}
    ILoadTarget* Member(std::string_view) override { return nullptr; }
    ILoadTarget* Item() override { return nullptr; }
    void End() override {}

private:
    // Shared by every node of the same id (SharedId): a tree of thousands of nodes holds a few dozen ids.
    const Id* m_Id;
    ISavable* m_Parent;
};

// The one lasting copy of the id's text, shared by all who ask for it; safe from any thread.
const Id* SharedId(const Id& id);

// The composite node: a JSON object of its children.
class CSavableGameState : public CSavableNode
{
public:
    explicit CSavableGameState(ISavable* parent = nullptr, const Id& id = Id());
    ~CSavableGameState() override;

    // Members in byte order of the ids; of two children of one id the later one's value.
    void Save(IJsonSink& out) const override;
    // An object: each member goes to the first child of its name (a repeated member to the same child again);
    // "savable_id" and a member no child takes are logged and skipped. Null loads nothing; another type is wrong.
    LoadStep Begin(const JsonValue& value) override;
    ILoadTarget* Member(std::string_view name) override;
    void AddChild(ISavable* child) override;
    void RemoveChild(ISavable* child) override;
    void ChildRenamed(ISavable* child) override;
    // Inline for the few children most nodes have: a loaded tree makes thousands of nodes.
    using Children = boost::container::small_vector<ISavable*, 6>;
    const Children& GetChildren() const { return m_Children; }
    // A saved child with its id beside it: writing and loading find the names without visiting each child.
    struct SavedChild
    {
        const Id* m_Id;
        ISavable* m_Child;
    };
    using SavedChildren = boost::container::small_vector<SavedChild, 6>;
    // The children a save writes, in the order it writes them.
    const SavedChildren& GetSavedChildren() const { return m_Saved; }

private:
    void Order();
    void Insert(ISavable* child);

    Children m_Children;
    SavedChildren m_Saved;
    // Where the next member of a text is looked for first: a text lists them in the order they are saved.
    uint32_t m_NextMember = 0;
    // Two children share an id: removing the saved one brings the other back.
    bool m_SharedIds = false;
};

// The JSON forms of the value types; a loader sets the holder to 0, false or the empty text for a value of the
// wrong type or one that does not fit, and keeps what the holder holds for a text too long for it (logged).
namespace detail
{
inline void SaveValue(int32_t value, IJsonSink& out)
{
    out.Int(value);
}
inline void SaveValue(long long value, IJsonSink& out)
{
    out.Int(value);
}
inline void SaveValue(float value, IJsonSink& out)
{
    out.Double(static_cast<double>(value));
}
inline void SaveValue(bool value, IJsonSink& out)
{
    out.Bool(value);
}
inline void SaveValue(const Id& value, IJsonSink& out)
{
    out.String(std::string_view(value.c_str(), value.size()));
}
void SaveValue(const WideText& value, IJsonSink& out);
void LoadValue(const JsonValue& in, int32_t& value, const Id& owner);
void LoadValue(const JsonValue& in, long long& value, const Id& owner);
void LoadValue(const JsonValue& in, float& value, const Id& owner);
void LoadValue(const JsonValue& in, bool& value, const Id& owner);
void LoadValue(const JsonValue& in, Id& value, const Id& owner);
void LoadValue(const JsonValue& in, WideText& value, const Id& owner);

// The target of one value element of a container.
template <class T> class CValueItem final : public ILoadTarget
{
public:
    void Bind(T* value, const Id* owner)
    {
        m_Value = value;
        m_Owner = owner;
    }
    LoadStep Begin(const JsonValue& value) override
    {
        LoadValue(value, *m_Value, *m_Owner);
        return LoadStep::kDone;
    }
    ILoadTarget* Member(std::string_view) override { return nullptr; }
    ILoadTarget* Item() override { return nullptr; }
    void End() override {}

private:
    T* m_Value = nullptr;
    const Id* m_Owner = nullptr;
};
} // namespace detail

// One value: 32-bit or 64-bit integer, float, bool, id text or wide text.
template <class T> class CSavable : public CSavableNode
{
public:
    explicit CSavable(ISavable* parent = nullptr, const Id& id = Id(), T value = T())
        : CSavableNode(parent, id), m_Value(value)
    {
    }

    // Any value: a holder is never of the wrong type, it takes 0, false or the empty text.
    LoadStep Begin(const JsonValue& value) override
    {
        detail::LoadValue(value, m_Value, GetIdRef());
        return LoadStep::kDone;
    }
    void Save(IJsonSink& out) const override { detail::SaveValue(m_Value, out); }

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
// no parent and the empty id. Loading replaces the elements. A node class may hold a container of its own class.
template <class T> class CSavableContainer : public CSavableNode
{
    // Told apart without T's definition, which a node holding a container of its own class does not have yet.
    static constexpr bool kNodes = !(std::is_arithmetic_v<T> || std::is_same_v<T, Id> || std::is_same_v<T, WideText>);

public:
    explicit CSavableContainer(ISavable* parent = nullptr, const Id& id = Id()) : CSavableNode(parent, id) {}

    // An array replaces the elements, null empties the container; another type is wrong.
    LoadStep Begin(const JsonValue& value) override
    {
        if (value.m_Kind != JsonValue::kNull && value.m_Kind != JsonValue::kArray)
            return LoadStep::kWrongType;
        m_Elements.clear();
        if (value.m_Kind == JsonValue::kArray)
            return LoadStep::kContents;
        End();
        return LoadStep::kDone;
    }
    ILoadTarget* Item() override
    {
        T& element = Append();
        if constexpr (kNodes)
            return &element;
        else
        {
            m_Item.Bind(&element, &GetIdRef());
            return &m_Item;
        }
    }
    void End() override { LogContainerLoad(GetIdRef(), m_Elements.size()); }
    void Save(IJsonSink& out) const override
    {
        out.StartArray();
        const size_t count = m_Elements.size();
        for (size_t i = 0; i < count; ++i)
        {
            // Each element is an allocation of its own: the next ones are fetched while this one is written, a
            // node whole (its members lie in it).
            if (i + 2 < count)
            {
                const char* next = reinterpret_cast<const char*>(m_Elements[i + 2].get());
                if constexpr (kNodes)
                {
                    for (size_t line = 0; line < sizeof(T); line += 64)
                        __builtin_prefetch(next + line);
                }
                else
                    __builtin_prefetch(next);
            }
            if constexpr (kNodes)
                m_Elements[i]->Save(out);
            else
                detail::SaveValue(*m_Elements[i], out);
        }
        out.EndArray();
    }

    // A new element at the end: a node without parent and id, or a value of 0 or the empty text.
    T& Append()
    {
        static_assert(!kNodes || std::is_base_of_v<CSavableGameState, T>, "elements are values or nodes");
        if constexpr (kNodes)
            m_Elements.push_back(std::make_unique<T>(nullptr, Id()));
        else
            m_Elements.push_back(std::make_unique<T>());
        return *m_Elements.back();
    }
    void Clear() { m_Elements.clear(); }
    // Keeps the first elements as they are and appends new ones up to the count: a tree saved again and again
    // writes into the elements it already has.
    void Resize(size_t count)
    {
        if (m_Elements.size() > count)
            m_Elements.resize(count);
        while (m_Elements.size() < count)
            Append();
    }
    size_t Size() const { return m_Elements.size(); }
    T& operator[](size_t index) { return *m_Elements[index]; }
    const T& operator[](size_t index) const { return *m_Elements[index]; }
    const std::vector<std::unique_ptr<T>>& GetElements() const { return m_Elements; }

private:
    std::vector<std::unique_ptr<T>> m_Elements;
    struct NoItem
    {
    };
    [[no_unique_address]] std::conditional_t<kNodes, NoItem, detail::CValueItem<T>> m_Item;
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

// The styled text of a node's value alone, as a file would hold it were the node its only content.
std::string SavedText(const ISavable& node);
// Gives the target the values of the source's save: a copy of the tree where both have the same form.
void CopyState(const ISavable& source, ILoadTarget& target);
} // namespace gamestate
