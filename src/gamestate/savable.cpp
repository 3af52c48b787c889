#include "gamestate/savable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "core/diag/log.h"
#include "core/misc/text.h"

namespace gamestate
{
namespace
{
std::string_view ViewOf(const Id& id)
{
    return std::string_view(id.c_str(), id.size());
}

// Byte order of the ids, as the JSON library orders an object's members.
bool IdLess(const CSavableGameState::SavedChild& a, std::string_view b)
{
    return ViewOf(*a.m_Id) < b;
}
} // namespace

const Id* SharedId(const Id& id)
{
    static const Id kEmpty;
    const size_t length = id.size();
    if (length == 0)
        return &kEmpty;
    const std::string_view text = ViewOf(id);
    // The ids a thread asked for last answer without the lock: trees are built of a few ids over and over.
    thread_local const Id* recent[64] = {};
    // The length and the first bytes tell the ids of a tree apart well enough for a hint.
    uint64_t head = 0;
    std::memcpy(&head, text.data(), std::min<size_t>(length, sizeof(head)));
    const size_t slot = static_cast<size_t>(((head ^ length) * 0x9E3779B97F4A7C15ull) >> 58);
    const Id* cached = recent[slot];
    if (cached && ViewOf(*cached) == text)
        return cached;
    // Ids are never given back: they are the names in the code, a bounded set. The table outlives every tree,
    // those that go at the process's exit included.
    static std::mutex lock;
    static auto& ids = *new std::unordered_map<std::string_view, std::unique_ptr<Id>>();
    const std::lock_guard<std::mutex> hold(lock);
    auto found = ids.find(text);
    if (found == ids.end())
    {
        auto copy = std::make_unique<Id>();
        copy->AssignCount(id.c_str(), length);
        // The hash is cached before the id is shared: comparing never writes to it then.
        copy->UpdateHash();
        const std::string_view key = ViewOf(*copy);
        found = ids.emplace(key, std::move(copy)).first;
    }
    recent[slot] = found->second.get();
    return recent[slot];
}

CSavableNode::CSavableNode(ISavable* parent, const Id& id) : m_Id(SharedId(id)), m_Parent(parent)
{
    if (m_Parent)
        m_Parent->AddChild(this);
}

CSavableNode::~CSavableNode()
{
    if (m_Parent)
        m_Parent->RemoveChild(this);
}

void CSavableNode::SetId(const Id& id)
{
    m_Id = SharedId(id);
    if (m_Parent)
        m_Parent->ChildRenamed(this);
}

CSavableGameState::CSavableGameState(ISavable* parent, const Id& id) : CSavableNode(parent, id) {}

CSavableGameState::~CSavableGameState() = default;

void CSavableGameState::AddChild(ISavable* child)
{
    if (!child || std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end())
        return;
    m_Children.push_back(child);
    Insert(child);
}

void CSavableGameState::Insert(ISavable* child)
{
    // The newest child of an id is the one saved: it takes the place of an older one of its id.
    const Id* id = &child->GetIdRef();
    const std::string_view key = ViewOf(*id);
    const auto at = std::lower_bound(m_Saved.begin(), m_Saved.end(), key, IdLess);
    if (at != m_Saved.end() && ViewOf(*at->m_Id) == key)
    {
        *at = {id, child};
        m_SharedIds = true;
    }
    else
        m_Saved.insert(at, {id, child});
}

void CSavableGameState::RemoveChild(ISavable* child)
{
    // Members leave in the reverse order of their making: the child is found from the back.
    const auto found = std::find(m_Children.rbegin(), m_Children.rend(), child);
    if (found == m_Children.rend())
        return;
    m_Children.erase(std::next(found).base());
    if (m_SharedIds)
    {
        Order();
        return;
    }
    const auto saved = std::find_if(m_Saved.begin(), m_Saved.end(),
                                    [child](const SavedChild& entry) { return entry.m_Child == child; });
    if (saved != m_Saved.end())
        m_Saved.erase(saved);
}

void CSavableGameState::ChildRenamed(ISavable*)
{
    Order();
}

void CSavableGameState::Order()
{
    m_Saved.clear();
    m_SharedIds = false;
    for (ISavable* child : m_Children)
        Insert(child);
}

LoadStep CSavableGameState::Begin(const JsonValue& value)
{
    if (value.m_Kind == JsonValue::kObject)
        return LoadStep::kContents;
    return value.m_Kind == JsonValue::kNull ? LoadStep::kDone : LoadStep::kWrongType;
}

ILoadTarget* CSavableGameState::Member(std::string_view name)
{
    // "savable_id" is never loaded: a child of that id keeps its value.
    if (name != "savable_id")
    {
        if (!m_SharedIds)
        {
            // Every child is saved under its own id: the saved ones are all the children.
            const size_t count = m_Saved.size();
            if (m_NextMember < count && ViewOf(*m_Saved[m_NextMember].m_Id) == name)
                return m_Saved[m_NextMember++].m_Child;
            for (size_t i = 0; i < count; ++i)
            {
                if (ViewOf(*m_Saved[i].m_Id) == name)
                {
                    m_NextMember = static_cast<uint32_t>(i + 1);
                    return m_Saved[i].m_Child;
                }
            }
        }
        else
        {
            for (ISavable* child : m_Children)
            {
                if (ViewOf(child->GetIdRef()) == name)
                    return child;
            }
        }
    }
    const std::string text(name);
    LK_LOG("load_state", 2, "Couldn't load attribute '%s'", text.c_str());
    return nullptr;
}

void CSavableGameState::Save(IJsonSink& out) const
{
    out.StartObject();
    // The children lie together in their node's allocation: fetched ahead, their reads do not wait in turn.
    for (const SavedChild& entry : m_Saved)
        __builtin_prefetch(entry.m_Child);
    for (const SavedChild& entry : m_Saved)
    {
        out.Key(ViewOf(*entry.m_Id));
        entry.m_Child->Save(out);
    }
    out.EndObject();
}

void LogContainerLoad(const Id& id, size_t count)
{
    LK_LOG("load_savable_container", 0, "'%s' loaded %u element(s).", id.c_str(), static_cast<unsigned>(count));
}

std::string SavedText(const ISavable& node)
{
    CStyledWriter writer;
    node.Save(writer);
    return writer.Finish();
}

void CopyState(const ISavable& source, ILoadTarget& target)
{
    CLoadDriver driver(target);
    source.Save(driver);
}

namespace detail
{
namespace
{
// An integer holder's value: a number that fits it, truncated toward zero; 1 or 0 for a boolean; else 0.
template <class I> I IntegerOf(const JsonValue& in)
{
    switch (in.m_Kind)
    {
    case JsonValue::kBool:
        return in.m_Bool ? 1 : 0;
    case JsonValue::kInt:
        return in.m_Int >= std::numeric_limits<I>::min() && in.m_Int <= std::numeric_limits<I>::max()
                   ? static_cast<I>(in.m_Int)
                   : 0;
    case JsonValue::kDouble: {
        if (!std::isfinite(in.m_Double))
            return 0;
        const double d = std::trunc(in.m_Double);
        // The range test in double: the limits of a 64-bit integer round up, so the upper bound is exclusive.
        if (d >= static_cast<double>(std::numeric_limits<I>::min()) &&
            d < -static_cast<double>(std::numeric_limits<I>::min()))
            return static_cast<I>(d);
        return 0;
    }
    default:
        // Not a number, or one above every signed 64-bit integer: a wrong type.
        return 0;
    }
}
} // namespace

void SaveValue(const WideText& value, IJsonSink& out)
{
    out.String(lk::WideToUtf8(value.ToStdString()));
}

void LoadValue(const JsonValue& in, int32_t& value, const Id& /*owner*/)
{
    value = IntegerOf<int32_t>(in);
}

void LoadValue(const JsonValue& in, long long& value, const Id& /*owner*/)
{
    value = IntegerOf<long long>(in);
}

void LoadValue(const JsonValue& in, float& value, const Id& /*owner*/)
{
    const bool number = in.IsNumber() || in.m_Kind == JsonValue::kBool;
    const double d = in.AsDouble();
    value = number && std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())
                ? static_cast<float>(d)
                : 0.0f;
}

void LoadValue(const JsonValue& in, bool& value, const Id& /*owner*/)
{
    value = in.m_Kind == JsonValue::kBool && in.m_Bool;
}

void LoadValue(const JsonValue& in, Id& value, const Id& owner)
{
    if (in.m_Kind != JsonValue::kString)
    {
        value = Id();
        return;
    }
    const size_t length = in.m_Text.size();
    if (length >= Id::kCapacity)
    {
        LK_LOG("load_state", 2, "'%s': a text of %zu bytes does not fit (at most %u); the value stays", owner.c_str(),
               length, static_cast<unsigned>(Id::kCapacity - 1));
        return;
    }
    value.AssignCount(in.m_Text.data(), length);
}

void LoadValue(const JsonValue& in, WideText& value, const Id& owner)
{
    if (in.m_Kind != JsonValue::kString)
    {
        value = WideText();
        return;
    }
    const std::u16string text = lk::Utf8ToWide(std::string(in.m_Text));
    if (text.size() >= WideText::kCapacity)
    {
        LK_LOG("load_state", 2, "'%s': a text of %zu characters does not fit (at most %u); the value stays",
               owner.c_str(), text.size(), static_cast<unsigned>(WideText::kCapacity - 1));
        return;
    }
    value.AssignCount(text.data(), text.size());
}
} // namespace detail
} // namespace gamestate
