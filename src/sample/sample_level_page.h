#pragma once
// The sample's level page: the demo level, taken from the level registry when the page is made (compiled from its
// XML in a live game folder, read from its bindump in a packed one; a line names which), built into the game's quest
// view, which shows its start scene; buttons open the other scene and the miniscene over it and close the scene
// shown, outline the object a hint names and, with "debug" 1 or more in game.xml, switch the cheat overlay. Under
// the pointer the view writes what a click would do. A click that nothing in the scene takes names the front object
// under the pointer; the lines under the view
// give the last scene events and the outline of the scene shown (its objects and its script blocks by kind), or the
// log line of a level or script that does not compile.
#include <memory>
#include <string>
#include <vector>

#include "core/fs/file_data.h"
#include "core/fs/path.h"
#include "core/misc/int_vector.h"
#include "qe/scene_object.h"
#include "sample/sample_page.h"

namespace qe
{
class CLevelDescription;
class CScene;
} // namespace qe

// Compiles the level folder into data that passed validation; false with the reason otherwise.
bool CompileLevel(const lk::fs::CPath& folder, lk::fs::FileData& data, std::string& error);
// The front object (the first of the list) that is neither disabled nor hidden and is hit by the point.
const qe::CSceneObject* FindFrontObject(const std::vector<std::unique_ptr<qe::CSceneObject>>& objects,
                                        lk::misc::IntVector point);

// The outline's lines: the level, then per scene a line of its objects and one of its script blocks; one line naming
// the failure when the level does not compile or its data is refused, and a last one when its scripts fail so.
std::vector<std::u16string> MakeLevelOutline(const lk::fs::CPath& folder);
// The same lines of a registered level's data; a level without a script record has no block lines.
std::vector<std::u16string> MakeLevelOutline(const qe::CLevelDescription& description);

// What a click at the point (scene units) of the scene would do with nothing held: the analysis kind, the object and
// the target scene of an exit; empty when nothing would happen.
std::string DescribeClick(qe::CScene& scene, lk::misc::IntVector point);

std::unique_ptr<CSamplePage> MakeLevelPage();
