#include "gamestate/savable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/diag/log.h"
#include "core/misc/text.h"

namespace gamestate
{
CSavableNode::CSavableNode(ISavable* parent, const Id& id) : m_Id(id), m_Parent(parent)
{
    if (m_Parent)
        m_Parent->AddChild(this);
}

CSavableNode::~CSavableNode()
{
    if (m_Parent)
        m_Parent->RemoveChild(this);
}

CSavableGameState::CSavableGameState(ISavable* parent, const Id& id) : CSavableNode(parent, id) {}

CSavableGameState::~CSavableGameState() = default;

void CSavableGameState::AddChild(ISavable* child)
{
    if (child && std::find(m_Children.begin(), m_Children.end(), child) == m_Children.end())
        m_Children.push_back(child);
}

void CSavableGameState::RemoveChild(ISavable* child)
{
    const auto found = std::find(m_Children.begin(), m_Children.end(), child);
    if (found != m_Children.end())
        m_Children.erase(found);
}

bool CSavableGameState::Load(const Json::Value& value)
{
    if (!value.isNull() && !value.isObject())
        return false;
    if (value.isNull())
        return true;
    // "savable_id" is never loaded: a child of that id keeps its value.
    std::vector<Id> matched;
    matched.reserve(m_Children.size() + 1);
    matched.emplace_back("savable_id");
    for (const std::string& name : value.getMemberNames())
    {
        const Id memberId(name);
        bool taken = false;
        if (name.size() < Id::kCapacity)
        {
            for (ISavable* child : m_Children)
            {
                const Id childId = child->GetId();
                if (std::find(matched.begin(), matched.end(), childId) != matched.end() || childId != memberId)
                    continue;
                static_cast<void>(child->Load(value[name]));
                matched.push_back(childId);
                taken = true;
                break;
            }
        }
        if (!taken)
            LK_LOG("load_state", 2, "Couldn't load attribute '%s'", name.c_str());
    }
    return true;
}

void CSavableGameState::Save(Json::Value& value) const
{
    value = Json::Value(Json::objectValue);
    for (const ISavable* child : m_Children)
        child->Save(value[child->GetId().ToStdString()]);
}

void LogContainerLoad(const Id& id, size_t count)
{
    LK_LOG("load_savable_container", 0, "'%s' loaded %u element(s).", id.c_str(), static_cast<unsigned>(count));
}

namespace detail
{
namespace
{
// A JSON number or boolean as a double when it is one; integers beyond a double's precision are read by the
// callers that need them exactly.
bool NumberOf(const Json::Value& in, double& out)
{
    if (in.isBool())
    {
        out = in.asBool() ? 1.0 : 0.0;
        return true;
    }
    if (!in.isNumeric())
        return false;
    out = in.asDouble();
    return std::isfinite(out);
}

template <class I> I IntegerOf(const Json::Value& in)
{
    if (in.isBool())
        return in.asBool() ? 1 : 0;
    if (in.isInt64() && in.isIntegral())
    {
        const Json::Int64 v = in.asInt64();
        if (v >= std::numeric_limits<I>::min() && v <= std::numeric_limits<I>::max())
            return static_cast<I>(v);
        return 0;
    }
    double d = 0.0;
    if (in.isDouble() && NumberOf(in, d))
    {
        d = std::trunc(d);
        // The range test in double: the limits of a 64-bit integer round up, so the upper bound is exclusive.
        if (d >= static_cast<double>(std::numeric_limits<I>::min()) &&
            d < -static_cast<double>(std::numeric_limits<I>::min()))
            return static_cast<I>(d);
    }
    // Not a number, or a number the holder cannot hold: a wrong type.
    return 0;
}
} // namespace

void SaveValue(int32_t value, Json::Value& out)
{
    out = Json::Value(value);
}

void SaveValue(long long value, Json::Value& out)
{
    out = Json::Value(static_cast<Json::Int64>(value));
}

void SaveValue(float value, Json::Value& out)
{
    out = Json::Value(static_cast<double>(value));
}

void SaveValue(bool value, Json::Value& out)
{
    out = Json::Value(value);
}

void SaveValue(const Id& value, Json::Value& out)
{
    out = Json::Value(value.c_str(), value.c_str() + value.size());
}

void SaveValue(const WideText& value, Json::Value& out)
{
    out = Json::Value(lk::WideToUtf8(value.ToStdString()));
}

void LoadValue(const Json::Value& in, int32_t& value, const Id& /*owner*/)
{
    value = IntegerOf<int32_t>(in);
}

void LoadValue(const Json::Value& in, long long& value, const Id& /*owner*/)
{
    value = IntegerOf<long long>(in);
}

void LoadValue(const Json::Value& in, float& value, const Id& /*owner*/)
{
    double d = 0.0;
    value = NumberOf(in, d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())
                ? static_cast<float>(d)
                : 0.0f;
}

void LoadValue(const Json::Value& in, bool& value, const Id& /*owner*/)
{
    value = in.isBool() && in.asBool();
}

void LoadValue(const Json::Value& in, Id& value, const Id& owner)
{
    if (!in.isString())
    {
        value = Id();
        return;
    }
    const char* begin = nullptr;
    const char* end = nullptr;
    static_cast<void>(in.getString(&begin, &end));
    const auto length = static_cast<size_t>(end - begin);
    if (length >= Id::kCapacity)
    {
        LK_LOG("load_state", 2, "'%s': a text of %zu bytes does not fit (at most %u); the value stays", owner.c_str(),
               length, static_cast<unsigned>(Id::kCapacity - 1));
        return;
    }
    value.AssignCount(begin, length);
}

void LoadValue(const Json::Value& in, WideText& value, const Id& owner)
{
    if (!in.isString())
    {
        value = WideText();
        return;
    }
    const std::u16string text = lk::Utf8ToWide(in.asString());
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
