/*
 * Answers small questions for the rest of the game, mostly by turning a missing object, an
 * unmatched name or unreadable text into an empty name, null or zero, so callers test the result
 * instead of handling errors. The scene and widget lookups hand back pointers to objects that live
 * elsewhere. The one value stored here between calls is the platform version name:
 * ResetPlatformVersionName marks it stale and the next GetPlatformVersionName works it out again.
 */
#include "game/base/game_functions.h"

#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "anim/clip.h"
#include "anim/image_object.h"
#include "core/misc/text.h"
#include "core/system/game_description.h"
#include "core/system/system_info.h"
#include "gui/window.h"
#include "qe/group_object.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/script_reader.h"

namespace game
{
namespace
{
const std::ctype<wchar_t>& CaseFacet()
{
    return std::use_facet<std::ctype<wchar_t>>(lk::core::GetUserLocale());
}

Name ImageIdOf(const qe::CSceneObject* object)
{
    // The cast yields null for a null object as well as for another type, so both end in an empty
    // name.
    const auto* image = dynamic_cast<const qe::CImageObject*>(object);
    return image ? image->GetImageId() : Name();
}
} // namespace

bool IsDebugOn()
{
    return lk::core::GetGameDescription()->GetDebug() >= 1;
}

uint32_t RechargeTimeForDifficulty(int32_t difficulty)
{
    // Debug is tested first and outranks the difficulty: level 3 then gives 1000, not 90000.
    if (IsDebugOn())
        return 1000;
    switch (difficulty)
    {
    case 1:
        return 30000;
    case 2:
        return 60000;
    case 3:
        return 90000;
    default:
        return 1000;
    }
}

namespace
{
struct PlatformVersion
{
    bool known = false;
    Name name;
};

PlatformVersion& GetPlatformVersion()
{
    static PlatformVersion version;
    return version;
}
} // namespace

const Name& GetPlatformVersionName()
{
    PlatformVersion& version = GetPlatformVersion();
    if (version.known)
        return version.name;
    // Set before the search so that finding no key is remembered too; the name is cleared because
    // a reset leaves the old one in place.
    version.known = true;
    version.name = Name();
    const lk::core::CSettingsGroup* settings =
        lk::core::GetGameDescription()->GetSettings().FindGroup(lk::core::SettingsName("settings"), false);
    for (const char* key : kPlatformVersions)
    {
        // The first match ends the loop, so the order of the key list decides: with both "steam"
        // and "demo" set to "true", the result is "steam".
        if (settings && settings->GetValue(lk::core::SettingsName(key)) == "true")
        {
            version.name = Name(key);
            break;
        }
    }
    return version.name;
}

void ResetPlatformVersionName()
{
    GetPlatformVersion().known = false;
}

std::u16string MakeStringRef(int32_t id)
{
    return u"$" + lk::Utf8ToWide(std::to_string(id));
}

std::u16string GetObjectTextRef(const qe::CSceneObject& object)
{
    if (!object.HasRecord())
        return u"$";
    const std::u16string text = lk::AnsiToWide(object.GetLabel());
    // The empty test must come first, since front() needs at least one character. A label "door"
    // becomes "$door", while "$door" is returned as it is.
    if (text.empty() || text.front() == u'$')
        return text;
    return u"$" + text;
}

Name GetInventoryName(const qe::CSceneObject& object)
{
    if (object.GetType() == qe::CSceneObject::kTypeImage)
        return ImageIdOf(&object);
    const auto* group = dynamic_cast<const qe::CGroupObject*>(&object);
    if (!group)
        return Name();
    for (const char* child : {"__inv", "inv", "object"})
    {
        qe::CImageObject* image = nullptr;
        // The first child found settles the answer, even if its image id is empty; the later names
        // are then not tried.
        if (group->TryFindImage(Name(child), image))
            return image->GetImageId();
    }
    return Name();
}

Name GetObjectProperty(const qe::CSceneObject& object, const Name& name)
{
    const auto& attributes = object.GetAttributes();
    const auto it = attributes.find(name);
    return it != attributes.end() ? it->second : Name();
}

Name GetChildImageId(qe::CGroupObject* group, const Name& child)
{
    qe::CImageObject* image = nullptr;
    if (!group || !group->TryFindImage(child, image))
        return Name();
    // The result of loading is dropped on purpose: the id is returned whatever the call reports.
    static_cast<void>(image->LoadAssets());
    return image->GetImageId();
}

qe::CImageObject* FindChildImage(qe::CSceneObject* object, const Name& child)
{
    if (object == nullptr || object->GetType() != qe::CSceneObject::kTypeGroup)
        return nullptr;
    qe::CImageObject* image = nullptr;
    // The type test above is what makes this static cast valid. The pointer counts only when the
    // search returns true; anything it left there otherwise is discarded.
    return static_cast<qe::CGroupObject*>(object)->TryFindImage(child, image) ? image : nullptr;
}

qe::CSceneObject* FindSceneObject(qe::CScene* scene, const Name& name)
{
    if (!scene)
        return nullptr;
    const std::string_view text(name.c_str(), name.size());
    // Only the first slash splits: "hall/door/knob" asks the scene "hall" for the object
    // "door/knob", which goes to FindObject without a second split.
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return scene->FindObject(name);
    const qe::CLevel* level = scene->GetLevel();
    if (!level)
        return nullptr;
    const std::string_view sceneId = text.substr(0, slash);
    const std::string_view objectId = text.substr(slash + 1);
    Name owner;
    owner.AssignCount(sceneId.data(), sceneId.size());
    Name object;
    object.AssignCount(objectId.data(), objectId.size());
    qe::CScene* found = level->FindScene(owner);
    return found ? found->FindObject(object) : nullptr;
}

std::map<Name, Name> CommandArgsToMap(const qe::CCommandView& command)
{
    std::map<Name, Name> arguments;
    if (command.IsGroup())
        return arguments;
    const uint32_t count = command.GetArgumentCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        const std::string_view key = command.GetArgumentKey(i).GetText();
        const std::string_view value = command.GetArgumentValue(i).GetText();
        Name keyName;
        keyName.AssignCount(key.data(), key.size());
        Name valueName;
        valueName.AssignCount(value.data(), value.size());
        arguments.emplace(keyName, valueName);
    }
    return arguments;
}

lk::gui::CBaseWindow* FindParentWindow(lk::gui::CBaseWidget* widget)
{
    for (; widget; widget = widget->GetParent())
    {
        if (auto* window = dynamic_cast<lk::gui::CBaseWindow*>(widget))
            return window;
    }
    return nullptr;
}

bool SetClipImage(lk::misc::anim::CClip& clip, const Name& objectName, const Name& image)
{
    bool matched = false;
    for (const std::unique_ptr<lk::misc::anim::CClipObject>& object : clip.GetObjects())
    {
        // The kind must be checked before the static cast below. The loop does not stop at a
        // match, because several objects of a clip may share one name.
        if (!object || std::string_view(object->KindName()) != "image" || !(object->GetName() == objectName))
            continue;
        static_cast<lk::misc::anim::CImageObject&>(*object).SetImage(image);
        matched = true;
    }
    return matched;
}

int32_t ParseInt(const char* text)
{
    if (!text)
        return 0;
    std::istringstream in{std::string(text)};
    int32_t value = 0;
    in >> value;
    // Leading white space is skipped and reading stops at the first character that does not fit: "
    // 12px" gives 12 and "px12" gives 0. A number too large for int32_t also sets the fail state,
    // so it gives 0 and not the limit the stream stored.
    return in.fail() ? 0 : value;
}

char16_t ToLower(char16_t c)
{
    // Maps a single UTF-16 unit to a single unit, so the string overloads built on this keep the
    // length of their text.
    return static_cast<char16_t>(CaseFacet().tolower(static_cast<wchar_t>(c)));
}

char16_t ToUpper(char16_t c)
{
    return static_cast<char16_t>(CaseFacet().toupper(static_cast<wchar_t>(c)));
}

std::u16string ToLower(const std::u16string& text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = ToLower(c);
    return out;
}

std::u16string ToUpper(const std::u16string& text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = ToUpper(c);
    return out;
}

char* MakeRandomUid(char (&buffer)[9])
{
    for (int i = 0; i < 8; ++i)
    {
        const int value = std::rand() % 36;
        // Values 0 to 9 become digits and 10 to 35 letters: 10 gives 'a' and 35 gives 'z'. Each id
        // takes eight draws from the shared C generator, so its seed decides the sequence of ids.
        buffer[i] = static_cast<char>(value < 10 ? '0' + value : 'a' + (value - 10));
    }
    buffer[8] = 0;
    return buffer;
}

bool EqualCStrings(const char* a, const char* b)
{
    // Two null pointers are equal, but null differs from an empty string; the views below must not
    // be built from null.
    if (!a || !b)
        return a == b;
    return std::string_view(a) == std::string_view(b);
}

float RoundToNearest(float x)
{
    // The sign picks the direction: 2.5 goes through floor(3.0) to 3, and -2.5 through ceil(-3.0)
    // to -3, where floor(x + 0.5) would give -2.
    return x < 0.0f ? std::ceil(x - 0.5f) : std::floor(x + 0.5f);
}

float Distance(const lk::misc::FloatVector& a, const lk::misc::FloatVector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

lk::misc::FloatVector LerpPoint(const lk::misc::FloatVector& from, const lk::misc::FloatVector& to, float t)
{
    if (from == to)
        return from;
    // t is not clamped: from 10 to 20, 0.5 gives 15 and 1.5 runs on to 25.
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}
} // namespace game
