// libFuzzer target: compiled script data that the validation pass accepts can be walked by the views, every level,
// scene, block, part, item command list and command tree of it, without a read outside the data; and the script
// runtime built from each level record (without scenes) starts, plays frames, clicks, events and a save and load.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/diag/message_box.h"
#include "qe/quest_state.h"
#include "qe/script_reader.h"
#include "qe/scripts/command_factory.h"
#include "qe/scripts/level_script.h"
#include "qe/scripts/scene_script.h"
#include "quiet_fuzz_target.h"
#include "view_walk.h"

namespace
{
// Walks compiled script records and hands each record range and text to the inherited Inside and
// Text. The target sets begin and end to the heap copy's bounds first, as they are what a range is
// measured against.
struct Walk : lk::test::ViewWalk
{
    // Walks one command tree in document order. The root goes in with a count of 1, so its own
    // siblings are not visited. For a group with two children, the root's count drops to 0, {first
    // child, 2} is pushed and used up, and then both entries are popped.
    void Tree(qe::CCommandView root)
    {
        // Groups nest as deep as the data allows: a stack of (next command, commands left) instead of recursion.
        std::vector<std::pair<qe::CCommandView, uint32_t>> stack{{root, 1}};
        while (!stack.empty())
        {
            auto& [command, left] = stack.back();
            if (left == 0)
            {
                stack.pop_back();
                continue;
            }
            // The entry is advanced before the group case pushes, because emplace_back may move
            // the vector's storage and leave the command and left references dangling. From here
            // on only the copy is used.
            const qe::CCommandView current = command;
            --left;
            command = current.GetNext();
            Inside(current.GetRecord(), current.GetSize());
            if (current.IsGroup())
            {
                stack.emplace_back(current.GetFirstChild(), current.GetChildCount());
                continue;
            }
            Text(current.GetName());
            for (uint32_t i = 0; i < current.GetArgumentCount(); ++i)
            {
                Text(current.GetArgumentKey(i));
                Text(current.GetArgumentValue(i));
            }
        }
    }
    void Block(const qe::CBlockView& block)
    {
        // Both the whole block and the fixed part its layout prescribes must lie in the data,
        // since the texts and parts below are found through that layout.
        Inside(block.GetRecord(), block.GetSize());
        Inside(block.GetRecord(), block.GetLayout().fixedSize);
        Text(block.GetId());
        // Nothing tests the sum; adding to it is what makes the guid be read.
        sum = sum + static_cast<uint32_t>(block.GetGuid());
        const qe::BlockLayout& layout = block.GetLayout();
        for (uint32_t i = 0; i < layout.textCount; ++i)
            Text(block.GetText(i));
        for (uint32_t p = 0; p < layout.partCount; ++p)
        {
            // What the count means depends on the part: guids, arguments or item lists. A tree
            // part doesn't use it and asks HasTree instead.
            const uint32_t count = block.GetCount(p);
            switch (layout.parts[p].type)
            {
            case qe::PartType::kGuids:
            case qe::PartType::kMembers:
                // An empty part has no bytes to check, so its address is not asked for.
                if (count != 0)
                    Inside(block.GetPart(p), size_t{qe::kGuidSize} * count);
                for (uint32_t i = 0; i < count; ++i)
                    sum = sum + static_cast<uint32_t>(block.GetGuid(p, i));
                break;
            case qe::PartType::kArguments:
                for (uint32_t i = 0; i < count; ++i)
                {
                    Text(block.GetArgumentKey(p, i));
                    Text(block.GetArgumentValue(p, i));
                }
                break;
            case qe::PartType::kTree:
                if (block.HasTree(p))
                    Tree(block.GetTree(p));
                break;
            case qe::PartType::kItemLists: {
                qe::CItemListView list = block.GetFirstItemList(p);
                // The step after the last list still forms a view, but the count ends the loop
                // before it is read.
                for (uint32_t i = 0; i < count; ++i, list = list.GetNext())
                {
                    Inside(list.GetRecord(), list.GetSize());
                    Text(list.GetHeldItem());
                    if (list.HasTree())
                        Tree(list.GetTree());
                }
                break;
            }
            }
        }
    }
};
// Every command name runs for one frame: lists stay busy across an update without the built-ins' sounds and videos.
class CFrameCommand : public qe::scripts::CCommandBase
{
public:
    using CCommandBase::CCommandBase;
    // Completes on the first update, whatever the command's arguments say.
    void Update() override { SetComplete(); }
};

// Stands in for the message box: drops the text and answers 1 at once, so a report can't hold up
// the run.
int Quiet(int, const char*, const char*)
{
    return 1;
}

// The handler and the command factory outlive a single input, while libFuzzer calls the target
// many times in one process, so the flag lets the set-up happen once.
void PrepareRegistries()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    lk::diag::SetMessageBoxHandler(&Quiet);
    for (const char* name : {"hide", "show", "sleep", "play_sound", "play_animation", "stop_video", "open_scene"})
        qe::scripts::GetCommandFactory()->Register(qe::LevelText(name),
                                                   [](const qe::CCommandView&, qe::CScene* scene, void* context) {
                                                       return std::make_unique<CFrameCommand>(scene, context);
                                                   });
}

// Runs one level's script through its life: start, three frames, save, then load into a second
// script built from the same record. Both scripts get null for the other two arguments, and clicks
// and hovers pass a null object.
void Play(const qe::CScriptLevelView& level)
{
    qe::scripts::CLevelScript script(level, nullptr, nullptr);
    script.Start();
    const qe::LevelText held[] = {qe::LevelText(), qe::LevelText("key")};
    for (int frame = 0; frame < 3; ++frame)
    {
        for (const auto& scene : script.GetSceneScripts())
        {
            for (const qe::LevelText& item : held)
            {
                (void)scene->OnObjectHover(nullptr, item);
                (void)scene->OnObjectClick(nullptr, item);
            }
            // Over the three frames the scene event is 0, 1 and 0.
            scene->OnSceneEvent(frame % 2);
        }
        script.PostEvent({});
        script.Update();
    }
    qe::CLevelScriptState state;
    script.SaveState(state);
    qe::scripts::CLevelScript again(level, nullptr, nullptr);
    // A state just saved from the same level record has to be accepted, and it is loaded before
    // Start; a refusal stops the run.
    lk::test::FuzzCheck(again.LoadState(state));
    again.Start();
    again.Update();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap copy of the exact size, so that reading past the end is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(copy.get(), data, size);
    if (qe::ValidateScriptData(copy.get(), size, "fuzz") != 0)
        return 0;
    const qe::CScriptDataView script(copy.get(), size);
    Walk walk;
    walk.begin = copy.get();
    walk.end = copy.get() + size;
    for (const uint8_t* record = script.GetFirstLevel(); script.IsLevel(record); record = script.GetNextLevel(record))
    {
        const qe::CScriptLevelView level(record);
        walk.Inside(record, level.GetSize());
        walk.Text(level.GetId());
        qe::CSceneScriptView scene = level.GetFirstScene();
        for (uint32_t s = 0; s < level.GetSceneCount(); ++s, scene = scene.GetNext())
        {
            walk.Inside(scene.GetRecord(), scene.GetSize());
            // A kind may have no blocks; its first view is then formed but not walked.
            for (uint32_t kind = 0; kind < qe::kBlockKindCount; ++kind)
            {
                qe::CBlockView block = scene.GetFirstBlock(kind);
                for (uint32_t i = 0; i < scene.GetBlockCount(kind); ++i, block = block.GetNext())
                    walk.Block(block);
            }
        }
    }
    // Must come before Play, so that the commands are registered when the scripts run. Refused
    // input returns earlier and never gets here.
    PrepareRegistries();
    // A second pass, so that every level has been walked before the first script is built.
    for (const uint8_t* record = script.GetFirstLevel(); script.IsLevel(record); record = script.GetNextLevel(record))
        Play(qe::CScriptLevelView(record));
    return 0;
}
