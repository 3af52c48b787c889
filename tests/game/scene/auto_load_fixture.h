/*
 * Builds the surroundings in which auto-loaded objects, arrows and their commands can run without
 * the game. A test calls LoadLevel first, which sets m_Scene; Object and As then look into that
 * scene, and Package shows the load count and state of a registered package. Make turns a name and
 * its arguments into a command bound to the current scene, and Frame runs that command for a frame
 * of a chosen length. Time stands still unless Tick moves m_Now or Frame sets the delta. TearDown
 * drops the level before the resource manager its objects load from.
 */
#pragma once
// A compiled level of the tests' own with the game's auto-loaded objects and arrows registered, packages of one
// asset each registered with the resource manager from memory, and command records written by hand (key and value
// pairs in the order given) that the command registry turns into commands.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/misc/little_endian.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "game/base/events.h"
#include "game/scene/auto_load_object.h"
#include "game/scene/scene_arrow.h"
#include "game/widgets/layout.h"
#include "game/widgets/widget_events.h"
#include "qe/level.h"
#include "qe/level_fixture.h"
#include "qe/scene.h"
#include "qe/script_data.h"
#include "qe/scripts/command_factory.h"
#include "res/lkg_builder.h"
#include "res/package.h"
#include "res/resource_factory.h"
#include "res/resource_manager.h"

namespace lk::test
{
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Lays the record out as the total size at offset 0, the command kind at 4, the name at 8, the
// argument count at 104, and then the arguments, each a key field followed by a value field. The
// offsets have to agree with what qe::CCommandView reads.
inline std::vector<uint8_t> CommandRecord(const char* name, const Pairs& arguments)
{
    // Zero filled, so bytes that no field writes have a fixed value.
    std::vector<uint8_t> out(qe::NamedCommandSize(static_cast<uint32_t>(arguments.size())), 0);
    lk::misc::PutU32(out.data(), static_cast<uint32_t>(out.size()));
    lk::misc::PutU32(out.data() + 4, qe::kCommandNamed);
    qe::WriteTextField(out.data() + 8, qe::LevelText(name));
    lk::misc::PutU32(out.data() + 104, static_cast<uint32_t>(arguments.size()));
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        // Argument i starts i whole arguments past the header: with two arguments, the second lies
        // kArgumentSize bytes after the first.
        uint8_t* argument = out.data() + qe::kNamedCommandHeaderSize + qe::kArgumentSize * i;
        qe::WriteTextField(argument, qe::LevelText(arguments[i].first.c_str()));
        qe::WriteTextField(argument + qe::kTextFieldSize, qe::LevelText(arguments[i].second.c_str()));
    }
    return out;
}

class AutoLoadTest : public qe::test::LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // The clock keeps the address of m_Now, so changing that member is enough to change the
        // time it tells.
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        lk::res::CResourceManager::CreateInstance();
        // The type name "Thing" is the one RegisterPackage gives to its assets; the two have to
        // agree for a package to find a factory.
        m_Factory = std::make_unique<lk::res::CEmptyResourceFactory>(lk::String<char, 88>("Thing"));
        for (const char* name : {"painting", "film"})
            RegisterPackage(name);
        game::RegisterAutoLoadImageObjectType();
        game::RegisterAutoLoadVideoObjectType();
        game::RegisterNavigationArrowObjectType();
        const lk::gui::WidgetPtr widget(new game::CLayoutWidget());
        game::WidgetEvents::Shown().FireWithName(game::WidgetRef(widget.get()), lk::String<char, 88>("window"));
    }
    void TearDown() override
    {
        // The level goes first, as its objects may still hold packages. The factory and the
        // manager follow, and the time system lets go of the clock that points into this fixture
        // before the fixture itself ends.
        m_Level.reset();
        qe::ClearSceneObjectTypes();
        qe::scripts::ResetCommandFactory();
        m_Factory.reset();
        lk::res::CResourceManager::DestroyInstance();
        lk::core::ResetTimeSystem();
        LevelTest::TearDown();
    }
    // The time system's clock moves on.
    void Tick(double ms)
    {
        // The clock has to move before the tick, or the time system would read the old time.
        m_Now += ms;
        lk::core::GetTimeSystem()->Tick();
    }

    // Registers a package under the given name; "film" gets the asset "film_asset". The asserts
    // leave only this helper, so a failure is recorded but the calling test runs on.
    void RegisterPackage(const std::string& name)
    {
        CLkgBuilder lkg(name);
        lkg.AddTable("", {{lkg.AddDesc(name + "_asset", "Thing"), lkg.AddBlock("x"), CLkgBuilder::kNoFile}});
        const std::vector<uint8_t> bytes = lkg.Build();
        lk::fs::FileData data;
        ASSERT_TRUE(lk::fs::AllocateFileData(data, static_cast<uint32_t>(bytes.size())));
        // FileData exposes its buffer as const, so the cast is needed to fill the freshly
        // allocated memory. The copy is needed because the built bytes end with this function.
        std::memcpy(const_cast<uint8_t*>(data.data), bytes.data(), bytes.size());
        lk::String<char, 88> registered;
        ASSERT_EQ(lk::res::CResourceManager::GetInstance()->RegisterPackage(data, registered, false, nullptr),
                  lk::res::kOk);
    }
    // The name has to be registered already: the result of FindPackage is used as an index without
    // a check.
    lk::res::CPackage& Package(const char* name)
    {
        lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
        return *manager->GetPackages()[static_cast<size_t>(manager->FindPackage(name, false))];
    }
    // The level of one scene "s" with the objects, loaded.
    void LoadLevel(const std::string& objects)
    {
        WriteSceneLevel(objects);
        ASSERT_EQ(Compile(), 0u);
        // Replaces any earlier level, which ends with all its objects. Pointers and references a
        // test took from the former scene must be looked up again.
        m_Level = std::make_unique<qe::CLevel>();
        ASSERT_TRUE(m_Level->Load(Level(), nullptr, nullptr, nullptr));
        m_Scene = m_Level->FindScene(qe::LevelText("s"));
        ASSERT_NE(m_Scene, nullptr);
    }
    qe::CSceneObject* Object(const char* id) const { return m_Scene->FindObject(qe::LevelText(id)); }
    template <class T> T& As(const char* id) const
    {
        T* object = dynamic_cast<T*>(Object(id));
        EXPECT_NE(object, nullptr) << id;
        return *object;
    }

    // The command gets m_Scene as it is now, so LoadLevel has to run first for a command that
    // needs a scene.
    qe::scripts::CommandPtr Make(const char* name, const Pairs& arguments)
    {
        // The command view is given a bare pointer into the record, so the bytes are kept until
        // the fixture ends and outlive the commands made from them.
        m_Records.push_back(std::make_unique<std::vector<uint8_t>>(CommandRecord(name, arguments)));
        return qe::scripts::GetCommandFactory()->Create(qe::CCommandView(m_Records.back()->data()), m_Scene, nullptr);
    }
    // Sets the delta directly and does not tick, so the command sees the frame length while the
    // clock stays where it was.
    static void Frame(qe::scripts::CCommandBase& command, int32_t delta)
    {
        lk::core::GetTimeSystem()->m_FrameDelta = delta;
        command.Update();
    }

    double m_Now = 0.0;
    std::unique_ptr<lk::res::CEmptyResourceFactory> m_Factory;
    std::unique_ptr<qe::CLevel> m_Level;
    // Owned by m_Level; null until the first LoadLevel.
    qe::CScene* m_Scene = nullptr;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_Records;
};

using AutoImage = game::CAutoLoadObject<qe::CImageObject>;
} // namespace lk::test
