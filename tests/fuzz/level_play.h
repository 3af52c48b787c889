#pragma once
// Shared by the level fuzz targets: a level they accept is played as the game plays it. It goes into a quest view
// with the game's own "open_scene", whose start scene opens (scene events run their scripts) and whose scripts
// start; then frames pass, with a click on objects of the scene shown and on their cheat squares. Nothing breaks and
// nothing nests without end.
#include <cstddef>
#include <memory>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/float_to_int.h"
#include "core/time/time_system.h"
#include "game/play/scene_commands.h"
#include "game/scene/quest_view.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/scene_script.h"
#include "sound/recording_audio_manager.h"

namespace lk::test
{
inline void PlayLevel(qe::CLevelDescription& description)
{
    // Scripts play sounds: on silent voices, whatever the names.
    static lk::test::CRecordingAudioManager* const audio = [] {
        game::RegisterOpenSceneCommand();
        lk::core::GetTimeSystem()->m_FrameDelta = 16;
        return lk::test::CRecordingAudioManager::Install();
    }();
    std::unique_ptr<qe::CLevel> built = description.CreateLevel(nullptr, nullptr);
    if (!built)
        return;
    qe::CScene* start = built->GetStartScene();
    const boost::intrusive_ptr<game::CQuestView> view(new game::CQuestView());
    view->SetSize(683.0f, 384.0f);
    view->SetLevel(std::move(built));
    qe::CLevel& level = *view->GetLevel();
    if (start != nullptr)
        view->OpenScene(start, false);
    level.StartScripts();
    level.SetCheatOverlayVisible(true);
    // Bounded: hostile data may hold many objects and scripts that never end.
    for (int frame = 0; frame < 8; ++frame)
    {
        level.Update();
        view->OnUpdate();
        qe::CScene* scene = view->GetCurrentScene();
        if (scene == nullptr || frame % 2 != 0)
            continue;
        for (size_t i = 0; i < 8 && i < scene->GetObjects().size() && scene == view->GetCurrentScene(); ++i)
        {
            qe::CSceneObject* object = scene->GetObjects()[i].get();
            const lk::misc::IntVector at = lk::misc::TruncateToInt(object->GetPosition());
            if (scene->GetScript() != nullptr)
                static_cast<void>(scene->GetScript()->OnObjectClick(object, qe::LevelText()));
            // The click may have changed the scene shown, and with it the objects.
            if (scene == view->GetCurrentScene())
                static_cast<void>(scene->HitTestCheat(at));
            if (scene == view->GetCurrentScene())
                static_cast<void>(scene->OnClick(at, qe::LevelText()));
        }
    }
    audio->m_Calls.clear();
}
} // namespace lk::test
