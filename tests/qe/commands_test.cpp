// Script commands made by the registry from command records written here, on a level of two scenes compiled by
// the engine's compiler; the frame delta is set by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/diag/message_box.h"
#include "core/misc/little_endian.h"
#include "core/time/time_system.h"
#include "level_fixture.h"
#include "qe/group_object.h"
#include "qe/level.h"
#include "qe/minigame_base.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/builtin_commands.h"
#include "qe/scripts/command_factory.h"
#include "qe/scripts/minigame_factory.h"
#include "qe/video_object.h"
#include "sound/recording_audio_manager.h"

namespace qe::scripts::test
{
namespace
{
using Bytes = std::vector<uint8_t>;

// Lays out one named command: total size at byte 0, kind at 4, name at 8, argument count at 104,
// then the arguments. Every argument gets the same name, "value", so the commands under test can
// tell arguments apart only by position.
Bytes Named(const char* name, const std::vector<std::string>& values)
{
    Bytes out(NamedCommandSize(static_cast<uint32_t>(values.size())), 0);
    lk::misc::PutU32(out.data(), static_cast<uint32_t>(out.size()));
    lk::misc::PutU32(out.data() + 4, kCommandNamed);
    WriteTextField(out.data() + 8, LevelText(name));
    lk::misc::PutU32(out.data() + 104, static_cast<uint32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
    {
        // An argument is two text fields back to back, name then value, and argument i starts i
        // strides after the header.
        uint8_t* argument = out.data() + kNamedCommandHeaderSize + kArgumentSize * i;
        WriteTextField(argument, LevelText("value"));
        WriteTextField(argument + kTextFieldSize, LevelText(values[i].c_str()));
    }
    return out;
}

// Copies whole child records behind a fixed group header. A child carries its own size and kind,
// so a group can itself be passed as a child.
Bytes Group(uint32_t kind, const std::vector<Bytes>& children)
{
    Bytes out(kCommandGroupSize, 0);
    for (const Bytes& child : children)
        out.insert(out.end(), child.begin(), child.end());
    // Written after the loop because the size covers the children too, and because the inserts may
    // have moved the buffer.
    lk::misc::PutU32(out.data(), static_cast<uint32_t>(out.size()));
    lk::misc::PutU32(out.data() + 4, kind);
    lk::misc::PutU32(out.data() + 8, static_cast<uint32_t>(children.size()));
    return out;
}

// Global because the message handler is a plain function pointer that takes no context. SetUp
// clears it, so each test counts only its own messages.
std::vector<std::string> g_Messages;
// Joins caption and text with a colon, so the expected strings in the tests start with the
// caption, as in "Error: Command is not registered: 'nope'".
int RecordMessage(int /*level*/, const char* caption, const char* text)
{
    g_Messages.push_back(std::string(caption) + ": " + text);
    return 1;
}
} // namespace

// Gives each test a freshly loaded level and empty logs. Commands are made against scene "s" and
// stepped one by one through Frame; the level itself is never updated.
class CommandsTest : public qe::test::LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        lk::core::ResetTimeSystem();
        // The factories are shared by the whole process, so a replaced "hide" or a registered
        // minigame would otherwise leak from one test into the next.
        ResetCommandFactory();
        ResetMinigameFactory();
        g_Messages.clear();
        lk::diag::SetMessageBoxLevel(1);
        m_PreviousHandler = lk::diag::SetMessageBoxHandler(&RecordMessage);
        m_Audio = lk::test::CRecordingAudioManager::Install();

        Write("level.xml", R"(<level id="l"><scenes><scene id="s" flags="1"/><scene id="t"/></scenes></level>)");
        // The ids are chosen to collide. "a" with child "b.c" and "a.b" with child "c" both spell
        // the path "a.b.c", and "key" exists in both scenes. "door" starts hidden through its
        // object flags, and "loop" is the video that repeats.
        Write("s.xml", R"(<scene id="s"><objects>
            <area id="key" guid="1"><point offset="0 0"/></area>
            <area id="door" guid="2" object_flags="2"><point offset="0 0"/></area>
            <group id="a" guid="3"><area id="b.c" guid="4"><point offset="0 0"/></area></group>
            <group id="a.b" guid="5"><area id="c" guid="6"><point offset="0 0"/></area></group>
            <video id="film" guid="7" video_id="none"/>
            <video id="loop" guid="8" video_id="none" animation_flags="2"/>
          </objects></scene>)");
        Write("t.xml",
              R"(<scene id="t"><objects><area id="key" guid="9"><point offset="0 0"/></area></objects></scene>)");
        // A fatal failure here makes gtest skip the test body but still run TearDown, which copes
        // with a level that was never made.
        ASSERT_EQ(Compile(), 0u);
        // Made after the reset: the level's clock lives in the time system of the test.
        m_Level = std::make_unique<CLevel>();
        ASSERT_TRUE(m_Level->Load(Level(), nullptr, nullptr, nullptr));
        m_Scene = m_Level->FindScene(LevelText("s"));
        ASSERT_NE(m_Scene, nullptr);
    }
    void TearDown() override
    {
        // The level goes first, while the audio manager, the factories and the recording handler
        // are still in place.
        m_Level.reset();
        lk::diag::SetMessageBoxHandler(m_PreviousHandler);
        lk::sound::DestroyAudioManager();
        ResetCommandFactory();
        ResetMinigameFactory();
        LevelTest::TearDown();
    }

    // Keeps a heap copy of the record for the life of the fixture, because the view is built on a
    // bare pointer into it. Growing m_Records moves only the owning pointers, not the bytes. The
    // result is null when a top-level name is not registered.
    CommandPtr Make(const Bytes& record)
    {
        m_Records.push_back(std::make_unique<Bytes>(record));
        return GetCommandFactory()->Create(CCommandView(m_Records.back()->data()), m_Scene, &m_Context);
    }
    // The delta must be set before Update, since the command reads the elapsed time from the time
    // system and not from a parameter.
    void Frame(CCommandBase& command, int32_t delta)
    {
        lk::core::GetTimeSystem()->m_FrameDelta = delta;
        command.Update();
    }
    // Looks in scene "s" by the scene's own path rules and gives null for an unknown id.
    CSceneObject* Object(const char* id) { return m_Scene->FindObject(LevelText(id)); }

    std::unique_ptr<CLevel> m_Level;
    // Borrowed from m_Level and dangling once TearDown has reset it.
    CScene* m_Scene = nullptr;
    // Only its address matters: it is the opaque context pointer handed to the commands, and its
    // value is never read.
    int m_Context = 0;
    std::vector<std::unique_ptr<Bytes>> m_Records;
    // Not deleted by the fixture; TearDown ends it through DestroyAudioManager.
    lk::test::CRecordingAudioManager* m_Audio = nullptr;
    lk::diag::MessageBoxHandler m_PreviousHandler = nullptr;
};

TEST_F(CommandsTest, GroupsCompleteWhenTheirChildrenHaveAndSkipUnregisteredNames)
{
    // Instant children: the sequence is complete when made.
    CommandPtr instant = Make(Group(kCommandSequence, {Named("sleep", {"0"}), Named("hide", {"nothing"})}));
    ASSERT_NE(instant, nullptr);
    EXPECT_TRUE(instant->IsComplete());
    EXPECT_TRUE(Make(Group(kCommandParallel, {}))->IsComplete());
    EXPECT_TRUE(Make(Group(kCommandSequence, {}))->IsComplete());

    // A parallel of a timed and an instant child lasts as long as the timed one.
    CommandPtr parallel = Make(Group(kCommandParallel, {Named("sleep", {"300"}), Named("hide", {"key"})}));
    EXPECT_TRUE(Object("key")->HasFlag(CSceneObject::kHidden));
    // The cast holds because the record's kind was kCommandParallel. "hide" finished while the
    // group was being made, so only the sleep is still running.
    EXPECT_EQ(static_cast<CParallelCommand*>(parallel.get())->GetRunningCount(), 1u);
    // 200 of 300 leaves the sleep running; the second frame brings it to 400 and ends it.
    Frame(*parallel, 200);
    EXPECT_FALSE(parallel->IsComplete());
    Frame(*parallel, 200);
    EXPECT_TRUE(parallel->IsComplete());

    // An unregistered name is reported and skipped in a group; at the top nothing is made.
    CommandPtr sequence =
        Make(Group(kCommandSequence, {Named("nope", {}), Named("sleep", {"100"}), Named("show", {"key"})}));
    ASSERT_NE(sequence, nullptr);
    // The report comes while the group is being made, before any update.
    EXPECT_EQ(g_Messages, (std::vector<std::string>{"Error: Command is not registered: 'nope'"}));
    EXPECT_FALSE(sequence->IsComplete());
    EXPECT_TRUE(Object("key")->HasFlag(CSceneObject::kHidden)); // "show" waits for the sleep
    // The sleep ends at exactly 100, and the same update goes on to run "show", so the sequence
    // needs no further frame.
    Frame(*sequence, 100);
    EXPECT_TRUE(sequence->IsComplete());
    EXPECT_FALSE(Object("key")->HasFlag(CSceneObject::kHidden));
    EXPECT_EQ(Make(Named("nope", {})), nullptr);
    EXPECT_EQ(g_Messages.size(), 2u);
}

TEST_F(CommandsTest, HideAndShowFadeByTheFrameDeltaAndActOnlyOnObjectsInTheOtherState)
{
    CSceneObject* key = Object("key");
    CommandPtr hide = Make(Named("hide", {"key", "500"}));
    EXPECT_FLOAT_EQ(key->GetAlpha(), 1.0f);
    std::vector<float> alphas;
    for (int i = 0; i < 2; ++i)
    {
        Frame(*hide, 200);
        alphas.push_back(key->GetAlpha());
    }
    EXPECT_NEAR(alphas[0], 0.6f, 1e-6f);
    EXPECT_NEAR(alphas[1], 0.2f, 1e-6f);
    EXPECT_FALSE(hide->IsComplete());
    // The hidden flag is set only when the fade ends; until then the object counts as shown.
    EXPECT_FALSE(key->HasFlag(CSceneObject::kHidden));
    Frame(*hide, 200);
    EXPECT_TRUE(hide->IsComplete());
    EXPECT_TRUE(key->HasFlag(CSceneObject::kHidden));
    // A finished fade leaves -1, not the last faded value; the same holds after "show".
    EXPECT_FLOAT_EQ(key->GetAlpha(), -1.0f);

    CommandPtr show = Make(Named("show", {"key", "400"}));
    // "show" works the other way round: the flag is cleared when the command is made and alpha
    // starts at 0, so the object can be seen fading in. After 100 of 400 it is at 0.25.
    EXPECT_FALSE(key->HasFlag(CSceneObject::kHidden));
    EXPECT_FLOAT_EQ(key->GetAlpha(), 0.0f);
    Frame(*show, 100);
    EXPECT_FLOAT_EQ(key->GetAlpha(), 0.25f);
    Frame(*show, 1000);
    EXPECT_TRUE(show->IsComplete());
    EXPECT_FLOAT_EQ(key->GetAlpha(), -1.0f);

    // Complete at once and nothing changed: the object is already in that state, missing, or the argument count
    // is wrong.
    struct Case
    {
        const char* name;
        std::vector<std::string> values;
    };
    // The order matters. "key" is visible after the fade above, which makes "show key" a no-op,
    // and the fade of 0 comes last because it really hides the key.
    const Case instant[] = {
        {"hide", {"door", "500"}},   {"show", {"key", "500"}}, {"hide", {"ghost"}},    {"hide", {}},
        {"hide", {"key", "1", "2"}}, {"show", {"t/ghost"}},    {"hide", {"key", "0"}},
    };
    // A marker value: a "hide" that wrongly started on the hidden door would overwrite it.
    Object("door")->SetAlpha(0.5f);
    for (const Case& c : instant)
    {
        const bool keyHidden = Object("key")->HasFlag(CSceneObject::kHidden);
        CommandPtr command = Make(Named(c.name, c.values));
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(command->IsComplete()) << c.name << " " << c.values.size();
        if (c.values.size() == 2 && c.values[1] == "0")
            EXPECT_TRUE(Object("key")->HasFlag(CSceneObject::kHidden)); // a fade of 0 hides at once
        else
            EXPECT_EQ(Object("key")->HasFlag(CSceneObject::kHidden), keyHidden);
    }
    EXPECT_FLOAT_EQ(Object("door")->GetAlpha(), 0.5f);
}

TEST_F(CommandsTest, AFadeWhoseObjectTheSceneDeletesEndsWithoutIt)
{
    CommandPtr hide = Make(Named("hide", {"key", "500"}));
    Frame(*hide, 200);
    // Removal takes effect in ApplyObjectChanges. By the next frame only 400 of the 500 have
    // passed, so the command completes because its object is gone and not because its time is up.
    m_Scene->RemoveObject(Object("key"));
    m_Scene->ApplyObjectChanges();
    ASSERT_EQ(Object("key"), nullptr);
    Frame(*hide, 200);
    EXPECT_TRUE(hide->IsComplete());
}

TEST_F(CommandsTest, SleepAndPlaySoundCountDownTheFrameDelta)
{
    struct Case
    {
        std::vector<std::string> values;
        int updates; // until complete; 0: complete when made
    };
    // With frames of 200, "300" and "250.9" both need a second update (400), while "0.05" is
    // already over when made. No argument or two arguments are wrong counts and complete at once.
    const Case sleeps[] = {{{"0.05"}, 0}, {{"0.5"}, 1}, {{"300"}, 2}, {{"250.9"}, 2}, {{}, 0}, {{"1", "2"}, 0}};
    for (const Case& c : sleeps)
    {
        CommandPtr sleep = Make(Named("sleep", c.values));
        int updates = 0;
        // The cap keeps a sleep that never completes from hanging the test; it then shows up as 10
        // updates.
        while (!sleep->IsComplete() && updates < 10)
        {
            Frame(*sleep, 200);
            ++updates;
        }
        EXPECT_EQ(updates, c.updates) << (c.values.empty() ? "" : c.values[0]);
    }

    // One argument: plays on. A time of -1: plays on, complete at once. Another time: stopped with a fade after it.
    EXPECT_TRUE(Make(Named("play_sound", {"bell"}))->IsComplete());
    // With two arguments the time comes first and the sound name second.
    EXPECT_TRUE(Make(Named("play_sound", {"-1", "chime"}))->IsComplete());
    CommandPtr timed = Make(Named("play_sound", {"250", "gong"}));
    EXPECT_FALSE(timed->IsComplete());
    Frame(*timed, 200);
    EXPECT_FALSE(timed->IsComplete());
    Frame(*timed, 200);
    EXPECT_TRUE(timed->IsComplete());
    EXPECT_TRUE(Make(Named("play_sound", {"a", "b", "c"}))->IsComplete());
    // Three plays and one stop: the call with three arguments must not reach the audio manager.
    // Asserted because the lines below index the list.
    ASSERT_EQ(m_Audio->m_Calls.size(), 4u);
    // rfind from position 0 is a prefix test; what follows the arrow is not fixed here.
    EXPECT_EQ(m_Audio->m_Calls[0].rfind("play bell -> ", 0), 0u);
    EXPECT_EQ(m_Audio->m_Calls[1].rfind("play chime -> ", 0), 0u);
    // Takes what follows the last space of the gong's play entry, so the stop can be checked to
    // name that same sound, with a fade of 300.
    const std::string gong = m_Audio->m_Calls[2].substr(m_Audio->m_Calls[2].rfind(' ') + 1);
    EXPECT_EQ(m_Audio->m_Calls[3], "stop " + gong + " 300");
}

TEST_F(CommandsTest, PlayAnimationAndStopVideo)
{
    auto* film = static_cast<CVideoObject*>(Object("film"));
    // A video without a loaded clip has the length 0: complete at the first update.
    CommandPtr play = Make(Named("play_animation", {"film"}));
    // Playback starts when the command is made, but completion waits for an update even at length
    // 0.
    EXPECT_TRUE(film->IsPlaying());
    EXPECT_FALSE(play->IsComplete());
    Frame(*play, 16);
    EXPECT_TRUE(play->IsComplete());
    // A looping video plays and is complete at once; a given time counts instead of the length.
    EXPECT_TRUE(Make(Named("play_animation", {"loop"}))->IsComplete());
    EXPECT_TRUE(static_cast<CVideoObject*>(Object("loop"))->IsPlaying());
    CommandPtr timed = Make(Named("play_animation", {"film", "100"}));
    // 60 of 100 is not enough; the second frame reaches 120.
    Frame(*timed, 60);
    EXPECT_FALSE(timed->IsComplete());
    Frame(*timed, 60);
    EXPECT_TRUE(timed->IsComplete());
    // Other kinds, missing objects and wrong counts: complete at once.
    for (const std::vector<std::string>& values : {std::vector<std::string>{"key"}, {"ghost"}, {}, {"film", "1", "2"}})
        EXPECT_TRUE(Make(Named("play_animation", values))->IsComplete());

    EXPECT_TRUE(Make(Named("stop_video", {"film"}))->IsComplete());
    EXPECT_FALSE(film->IsPlaying());
    EXPECT_TRUE(Make(Named("stop_video", {"key"}))->IsComplete());
}

TEST_F(CommandsTest, CommandsAndScenesSplitObjectPathsByTheirOwnRules)
{
    // Built directly, without record or factory, to reach the base class's path lookup.
    CCommandBase command(m_Scene, &m_Context);
    EXPECT_EQ(command.GetValue(), &m_Context);
    CSceneObject* groupChild = command.FindObject("a.b.c");             // first dot: group "a", child "b.c"
    CSceneObject* sceneChild = m_Scene->FindObject(LevelText("a.b.c")); // last dot: group "a.b", child "c"
    ASSERT_NE(groupChild, nullptr);
    ASSERT_NE(sceneChild, nullptr);
    EXPECT_EQ(groupChild->GetId(), LevelText("b.c"));
    EXPECT_EQ(sceneChild->GetId(), LevelText("c"));

    CScene* other = m_Level->FindScene(LevelText("t"));
    EXPECT_EQ(command.FindObject("t/key"), other->FindObject(LevelText("key")));
    EXPECT_EQ(command.FindObject("key"), Object("key"));
    // In turn: no such scene, "key" is not a group, group "a" holds only "b.c", no such object, no
    // such group in "t", and an empty path.
    for (const char* missing : {"u/key", "key.c", "a.c", "ghost", "t/a.b.c", ""})
        EXPECT_EQ(command.FindObject(missing), nullptr) << missing;
}

TEST_F(CommandsTest, ARegistrationReplacesTheBuiltinOfItsName)
{
    // Adds no behaviour; its type alone shows through dynamic_cast which creator ran.
    struct CGameHide : CCommandBase
    {
        using CCommandBase::CCommandBase;
    };
    void* seenContext = nullptr;
    // Captures a local by reference, which is fine as long as the creator is called only within
    // this test; TearDown resets the factory.
    GetCommandFactory()->Register(LevelText("hide"), [&](const CCommandView&, CScene* scene, void* context) {
        seenContext = context;
        return std::make_unique<CGameHide>(scene, context);
    });
    CommandPtr command = Make(Named("hide", {"key"}));
    EXPECT_NE(dynamic_cast<CGameHide*>(command.get()), nullptr);
    EXPECT_EQ(seenContext, &m_Context);
    // The built-in would have hidden the key at once, so a visible key shows that it did not run
    // as well.
    EXPECT_FALSE(Object("key")->HasFlag(CSceneObject::kHidden));
    for (const char* name : {"show", "sleep", "play_sound", "play_animation", "stop_video"})
        EXPECT_TRUE(GetCommandFactory()->IsRegistered(LevelText(name))) << name;
}

TEST_F(CommandsTest, MinigamesAreMadeStartedAndAnnouncedByName)
{
    // Logs whether the block was already set when Start ran, which pins the order: block first,
    // then start.
    struct CPuzzle : CMinigameBase
    {
        explicit CPuzzle(std::vector<std::string>* log) : m_Log(log) {}
        void Start() override { m_Log->push_back(GetBlock() ? "start with block" : "start"); }
        CSceneObject* GetHintObject(const LevelText&) override { return nullptr; }
        void Skip() override {}
        std::vector<std::string>* m_Log;
    };
    std::vector<std::string> log;
    // The factory hands out a raw pointer, so the test owns the minigame here. Declared after the
    // log, it is destroyed before the log it points to.
    std::unique_ptr<CMinigameBase> made;
    CMinigameFactory* factory = GetMinigameFactory();
    factory->Register(LevelText("lens"), [&](const LevelText&) {
        made = std::make_unique<CPuzzle>(&log);
        return made.get();
    });
    // Registered, but makes nothing: Create returns null without the "not registered" message that
    // "clock" causes.
    factory->Register(LevelText("broken"), [](const LevelText&) -> CMinigameBase* { return nullptr; });
    // The callback takes a context pointer, here the same log, so one list shows that the
    // announcement follows the start.
    factory->SetCreatedCallback(
        [](const LevelText& name, CMinigameBase*, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(std::string("created ") + name.c_str());
        },
        &log);

    // Not a real block, only a distinct address to compare; it must never be dereferenced.
    auto* block = reinterpret_cast<CMinigameBlock*>(&m_Context);
    CMinigameBase* minigame = factory->Create(block, LevelText("lens"));
    EXPECT_EQ(minigame, made.get());
    EXPECT_EQ(made->GetBlock(), block);
    EXPECT_EQ(made->GetCheatObject(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"start with block", "created lens"}));

    EXPECT_EQ(factory->Create(block, LevelText("broken")), nullptr);
    EXPECT_EQ(factory->Create(block, LevelText("clock")), nullptr);
    EXPECT_EQ(g_Messages, (std::vector<std::string>{"Error: Minigame is not registered: 'clock'"}));
    // Neither failed creation started or announced anything.
    EXPECT_EQ(log.size(), 2u);
    // The block is a stand-in: the minigame must not tell it that it goes.
    made->SetBlock(nullptr);
}
} // namespace qe::scripts::test
