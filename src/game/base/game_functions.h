#pragma once
// Small functions many game parts share: text references, lookups on scene objects, widgets and clips, point
// arithmetic, case conversion and random ids.
#include <cstdint>
#include <map>
#include <string>

#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"

namespace lk::gui
{
class CBaseWidget;
class CBaseWindow;
} // namespace lk::gui
namespace lk::misc::anim
{
class CClip;
}
namespace qe
{
class CCommandView;
class CGroupObject;
class CImageObject;
class CScene;
class CSceneObject;
} // namespace qe

namespace game
{
using Name = lk::String<char, 88>;

// A "debug" level of 1 or more in the game's description: the developers' keys, overlays and cheat window answer.
bool IsDebugOn();
// How long the hint and skip buttons recharge, in ms: 30, 60 or 90 s by difficulty 1 to 3, 1 s with "debug" on or
// at any other level.
uint32_t RechargeTimeForDifficulty(int32_t difficulty);
// The platform version of the build: the first key of kPlatformVersions whose value in the description's
// "settings" group is "true"; empty when none is. Worked out at the first call.
inline constexpr const char* kPlatformVersions[] = {"collectors_edition", "steam", "demo"};
const Name& GetPlatformVersionName();
// The next call works it out again (tests that change the description).
void ResetPlatformVersionName();
// The keys of the developers' aids: letters keep their capitals' codes; Ctrl is the modifier of the chords.
namespace developer_keys
{
inline constexpr int32_t kA = 'A';
inline constexpr int32_t kC = 'C';
inline constexpr int32_t kD = 'D';
inline constexpr int32_t kE = 'E';
inline constexpr int32_t kG = 'G';
inline constexpr int32_t kH = 'H';
inline constexpr int32_t kL = 'L';
inline constexpr int32_t kM = 'M';
inline constexpr int32_t kR = 'R';
inline constexpr int32_t kS = 'S';
inline constexpr int32_t kW = 'W';
inline constexpr int32_t kX = 'X';
inline constexpr int32_t kZ = 'Z';
inline constexpr uint32_t kCtrl = 2;
} // namespace developer_keys

// "$<id>": the reference the strings factory resolves.
std::u16string MakeStringRef(int32_t id);
// The reference of the object's text (its label): "$" put in front unless it has one; "$" for an object without a
// record, empty for a record without a text.
std::u16string GetObjectTextRef(const qe::CSceneObject& object);
// The image that stands for the object in the inventory: an image object's own, a group's first child image of
// "__inv", "inv", "object" (in this order); empty otherwise.
Name GetInventoryName(const qe::CSceneObject& object);
// The value of the object's named property; empty when it has none.
Name GetObjectProperty(const qe::CSceneObject& object, const Name& name);
// The image of the group's child image of that name, its assets loaded first; empty without group or child.
Name GetChildImageId(qe::CGroupObject* group, const Name& child);
// The object's child image of that name when the object is a group that has one; null otherwise (never the level's
// placeholder, whose flags are everyone's).
qe::CImageObject* FindChildImage(qe::CSceneObject* object, const Name& child);
// The object of the name: "scene/object" through the scene's level (the scene of the id before the first "/"), any
// other name in the scene itself ("group.child" inside the group). Null without a scene or when nothing matches.
qe::CSceneObject* FindSceneObject(qe::CScene* scene, const Name& name);
// The named command's arguments by key, in the record's order: of a key given twice the first value stays.
std::map<Name, Name> CommandArgsToMap(const qe::CCommandView& command);
// The nearest window among the widget and its parents; null when there is none.
lk::gui::CBaseWindow* FindParentWindow(lk::gui::CBaseWidget* widget);
// Gives the image to every image object of the clip of that name; true when any matched.
bool SetClipImage(lk::misc::anim::CClip& clip, const Name& objectName, const Name& image);
// The leading decimal integer of the text; 0 when it does not begin with one.
int32_t ParseInt(const char* text);
// Case mapping of the user's locale (C.UTF-8 when that is plain C, so other alphabets map too).
std::u16string ToLower(const std::u16string& text);
std::u16string ToUpper(const std::u16string& text);
char16_t ToLower(char16_t c);
char16_t ToUpper(char16_t c);
// Eight characters of 0-9 and a-z from the C random generator, then a zero; returns the buffer.
char* MakeRandomUid(char (&buffer)[9]);
bool EqualCStrings(const char* a, const char* b);

// Halves go away from zero.
float RoundToNearest(float x);
float Distance(const lk::misc::FloatVector& a, const lk::misc::FloatVector& b);
lk::misc::FloatVector LerpPoint(const lk::misc::FloatVector& from, const lk::misc::FloatVector& to, float t);
} // namespace game
