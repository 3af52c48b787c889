#pragma once
// Game windows made from GUI templates of a test asset, on the recording device (with a renderer once a test starts
// it), with a recording audio manager, the
// engine's and the game's widget types, and a description whose "debug" level the test chooses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/system/game_description.h"
#include "core/time/time_system.h"
#include "game/app/registration.h"
#include "graphics/render_effect_fixture.h"
#include "gui/gui_factory.h"
#include "gui/widget_types.h"
#include "qe/actions/action.h"
#include "res/common_asset_desc.h"
#include "sound/recording_audio_manager.h"

namespace lk::test
{
// Loads a templates asset of the GUI factory from the layout (the "GUI" root's children are the templates) and the
// shared templates (the "GUITemplates" root's children); the documents keep the texts, which the asset reads in
// place.
inline void LoadGuiTemplates(std::string (&documents)[2], const std::string& layout, const std::string& shared = "",
                             const char* assetId = "test_gui")
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    documents[0] = header + "<GUI>" + layout + "</GUI>";
    documents[1] = header + "<GUITemplates>" + shared + "</GUITemplates>";
    auto data = std::make_unique<lk::res::AssetData>();
    for (const std::string& document : documents)
    {
        lk::fs::FileData& file = data->files[data->count++];
        file.data = reinterpret_cast<const uint8_t*>(document.data());
        file.size = static_cast<uint32_t>(document.size());
    }
    ASSERT_EQ(lk::res::CGuiFactory::GetInstance()->OnNewResource(new lk::res::CGuiAssetDesc("Gui", assetId, "en"),
                                                                 std::move(data)),
              lk::res::kOk);
}

class GameWindowTest : public RenderEffectDeviceTest
{
protected:
    void SetUp() override
    {
        RenderEffectDeviceTest::SetUp();
        lk::core::ResetTimeSystem();
        m_OldCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_Dir.Path());
        SetDebug(0);
        lk::res::CGuiFactory::CreateInstance();
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterGame();
        m_Audio = CRecordingAudioManager::Install();
    }
    void TearDown() override
    {
        lk::sound::DestroyAudioManager();
        lk::res::CGuiFactory::DestroyInstance();
        lk::core::DestroyGameDescription();
        std::filesystem::current_path(m_OldCwd);
        lk::core::ResetTimeSystem();
        RenderEffectDeviceTest::TearDown();
    }

    // The description's debug level, read from a fresh "game.xml".
    void SetDebug(int level)
    {
        std::ofstream(m_Dir / "game.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings debug=\"" << level << "\" product=\"test\"/>";
        lk::core::DestroyGameDescription();
        ASSERT_EQ(lk::core::GetGameDescription()->GetDebug(), level);
    }

    // A "Gui" asset of the layout document (its "GUI" root's children are the templates) and no shared templates.
    void LoadTemplates(const std::string& layout) { LoadGuiTemplates(m_Documents, layout); }

    // Frames of the clock "qe_actions", each followed by an update of the tree.
    static void Frames(lk::gui::CBaseWidget& root, int count, int32_t ms = 100)
    {
        for (int i = 0; i < count; ++i)
        {
            qe::actions::GetActionsClock()->Advance(ms);
            root.UpdateTree();
        }
    }

    std::string m_Documents[2];
    std::filesystem::path m_OldCwd;
    CRecordingAudioManager* m_Audio = nullptr;
};
} // namespace lk::test
