/*
 * Looks up attributes and direct children in a settings tree by name, without changing the tree.
 * The text lookups build on FindText, and the child lookups walk the children in document order.
 * SceneIds combines both to flatten a level's scenes and groups into one list.
 */
#include "qe/xml_access.h"

namespace qe::xml
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;

namespace
{
// Made once each, its hash computed, so lookups compare hashes first.
SettingsName Name(const char* text)
{
    SettingsName name(text);
    name.GetHash();
    return name;
}
} // namespace

// The pointer refers to text held by the element's value, so it must not be used after the tree
// has gone.
const std::string* FindText(const CSettingsGroup& element, const SettingsName& name)
{
    const CSettingsGroup::Value* value = element.FindValue(name);
    return value != nullptr ? &value->text.str() : nullptr;
}

// Returning the shared empty text makes a reference possible for a missing attribute. A caller
// that must tell missing from empty needs FindText.
const std::string& TextOf(const CSettingsGroup& element, const SettingsName& name)
{
    const std::string* text = FindText(element, name);
    return text != nullptr ? *text : CSettingsGroup::GetEmptyText();
}

std::string_view NameOf(const CSettingsGroup& element)
{
    return {element.GetName().c_str(), element.GetName().Length()};
}

// A scene with the id hall gives <scene id="hall">, one without an id gives <scene>.
std::string Describe(const CSettingsGroup& element)
{
    static const SettingsName idName = Name("id");
    std::string text = "<" + element.GetName().ToStdString();
    const std::string* id = FindText(element, idName);
    if (id != nullptr)
        text += " id=\"" + *id + "\"";
    return text + ">";
}

const CSettingsGroup* FirstChild(const CSettingsGroup& element, const SettingsName& name)
{
    for (const lk::core::SettingsGroupPtr& child : element.GetChildren())
    {
        if (child->GetName().Equals(name))
            return child.get();
    }
    return nullptr;
}

uint32_t CountChildren(const CSettingsGroup& element, const SettingsName& name)
{
    uint32_t count = 0;
    for (const lk::core::SettingsGroupPtr& child : element.GetChildren())
        count += child->GetName().Equals(name) ? 1u : 0u;
    return count;
}

// For a scene a, a group of b and c, and a scene d, the result is a, b, c, d. An element without
// an id still adds an empty string, so positions keep matching the elements.
std::vector<std::string> SceneIds(const CSettingsGroup& level)
{
    static const SettingsName scenesName = Name("scenes");
    static const SettingsName sceneName = Name("scene");
    static const SettingsName groupName = Name("group");
    static const SettingsName idName = Name("id");
    std::vector<std::string> ids;
    const CSettingsGroup* scenes = FirstChild(level, scenesName);
    if (scenes == nullptr)
        return ids;
    for (const lk::core::SettingsGroupPtr& child : scenes->GetChildren())
    {
        if (child->GetName().Equals(sceneName))
            ids.push_back(TextOf(*child, idName));
        else if (child->GetName().Equals(groupName))
        {
            // Goes one level down only: a group inside a group adds its own id, not those of its
            // members.
            for (const lk::core::SettingsGroupPtr& member : child->GetChildren())
                ids.push_back(TextOf(*member, idName));
        }
    }
    return ids;
}
} // namespace qe::xml
