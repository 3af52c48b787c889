// The map opened over a generated level of 40 scenes (in fours: two plain scenes, then two miniscenes that open
// each other as well as the next scene) with 30 items held: the map layout loaded from a template of one node per
// scene, which works out the reachable scenes and each node's look, beside the hint target finder run bare on the
// same scenes, the searches the nodes' looks are made of (each reachable scene from itself, then the miniscenes it
// opens, each once, until one finds something). Microseconds of thread CPU time, the mean of many loads, in one run.
//
// Goal: the map takes at most 1.3 times the finder runs.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_fakes.h"
#include "core/diag/log.h"
#include "core/fs/path.h"
#include "core/settings/settings.h"
#include "cpu_time.h"
#include "game/base/events.h"
#include "game/frontend/map_widgets.h"
#include "game/hud/hint_target_finder.h"
#include "game/hud/inventory_events.h"
#include "game/hud/inventory_item.h"
#include "game/scene/quest_view.h"
#include "game/widgets/layout.h"
#include "game/widgets/switch_widget.h"
#include "generated_level.h"
#include "gui/widget_manager.h"
#include "gui/widget_types.h"
#include "gui/window.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
using qe::LevelText;

constexpr int kScenes = 40;
constexpr int kItems = 30;
constexpr int kRuns = 50;
constexpr double kGoal = 1.3;

std::string MapTemplate()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map_widget id=\"map\" width=\"1366\" height=\"768\">";
    for (int s = 0; s < kScenes; ++s)
    {
        xml += "<node id=\"scene_" + std::to_string(s) + "\">";
        for (const char* look :
             {"not_available", "available", "available_current", "available_actions", "available_current_actions"})
            xml += std::string("<layout_widget id=\"") + look + "\" width=\"72\" height=\"72\"/>";
        xml += "</node>";
    }
    return xml + "</map_widget>";
}
// The searches of one node: true once one finds something.
bool Search(qe::CScene* node, qe::CScene* scene, const std::vector<game::CInventoryItem>& items,
            std::vector<const qe::CScene*>& passed)
{
    for (const qe::CScene* seen : passed)
        if (seen == scene)
            return false;
    passed.push_back(scene);
    const game::CHintTargetFinder finder(node, scene, LevelText(), items, false);
    if (finder.m_Target != nullptr)
        return true;
    qe::CScene* exits[16] = {};
    const int32_t count = scene->GetMiniSceneExitScenes(exits, 16);
    for (int32_t i = 0; i < count; ++i)
        if (Search(node, exits[i], items, passed))
            return true;
    return false;
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(4);
    lk::bench::LevelShape shape;
    shape.scenes = kScenes;
    shape.miniscenes = true;
    qe::CLevelDescription description;
    std::unique_ptr<qe::CLevel> level = lk::bench::BuildGeneratedLevel(description, "lk-bench-map-open", shape);
    if (!level)
    {
        std::printf("the generated level did not build: see the log\n");
        return 1;
    }
    qe::CLevel* live = level.get();

    // The main window holds the quest view that shows the level's first scene.
    std::vector<std::string> journal;
    lk::test::CFakeShell shell(&journal);
    lk::test::CTestApplication app(&journal);
    app.SetSystemIntegration(&shell);
    lk::gui::RegisterEngineWidgetTypes();
    game::RegisterLayoutWidgetType();
    game::RegisterSwitchWidgetType();
    game::RegisterMapWidgetType();
    lk::gui::WindowPtr window(new lk::gui::CWindow());
    window->SetSize(1366, 768);
    lk::core::CSettings viewTemplate;
    bool ok = viewTemplate.LoadXmlString(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quest_view_widget id=\"quest_view\" width=\"1366\" "
        "height=\"768\"/>");
    boost::intrusive_ptr<game::CQuestView> view(new game::CQuestView());
    ok = ok && view->LoadFromTemplate(viewTemplate.GetFirstGroup(), nullptr);
    view->SetLevel(std::move(level));
    window->AddChild(view);
    app.SetMainWindow(window);
    app.m_WidgetManager->Update();
    ok = ok && view->OpenSceneByName(LevelText("scene_0"), true);
    qe::CScene* main = live->FindScene(LevelText("scene_0"));
    if (!ok || main == nullptr || view->GetMainSceneView().GetScene() != main)
    {
        std::printf("the quest view does not show the generated level\n");
        return 1;
    }

    std::vector<game::CInventoryItem> items;
    for (int i = 0; i < kItems; ++i)
        items.emplace_back(main->FindObject(LevelText(("object_" + std::to_string(i)).c_str())), nullptr);
    game::Listener inventory;
    inventory.On(game::InventoryGatherEvent(), [&items](std::vector<game::CInventoryItem>& out) {
        out.insert(out.end(), items.begin(), items.end());
    });
    std::vector<qe::CScene*> scenes;
    for (int s = 0; s < kScenes; ++s)
        scenes.push_back(live->FindScene(LevelText(("scene_" + std::to_string(s)).c_str())));

    lk::core::CSettings mapTemplate;
    if (!mapTemplate.LoadXmlString(MapTemplate().c_str()))
        return 1;
    size_t sink = 0;
    int reachable = 0;
    int withActions = 0;
    {
        boost::intrusive_ptr<game::CMapWidget> map(new game::CMapWidget());
        static_cast<void>(map->LoadFromTemplate(mapTemplate.GetFirstGroup(), nullptr));
        for (qe::CScene* scene : scenes)
        {
            const auto node = map->FindChildAs<game::CMapNodeWidget>(scene->GetId(), true);
            const std::string look = node && node->GetShownChild() ? node->GetShownChild()->GetId().c_str() : "";
            reachable += look.rfind("available", 0) == 0;
            withActions += look.find("_actions") != std::string::npos;
        }
    }
    const double mapUs = lk::bench::MeanCpuUs(kRuns, [&] {
        boost::intrusive_ptr<game::CMapWidget> map(new game::CMapWidget());
        sink += map->LoadFromTemplate(mapTemplate.GetFirstGroup(), nullptr);
    });
    game::SceneIdSet reached{main->GetId()};
    game::CollectReachableScenes(main, reached);
    const double finderUs = lk::bench::MeanCpuUs(kRuns, [&] {
        for (qe::CScene* scene : scenes)
        {
            if (reached.count(scene->GetId()) == 0)
                continue;
            std::vector<const qe::CScene*> passed;
            sink += Search(scene, scene, items, passed);
        }
    });
    const double ratio = finderUs > 0 ? mapUs / finderUs : 0.0;
    std::printf("map over %d scenes (%d miniscenes), %d items held (%zu)\n", kScenes, kScenes / 2, kItems, sink % 2);
    std::printf("  nodes reachable: %d, with something to do: %d\n", reachable, withActions);
    std::printf("  the map loaded             %10.1f us\n", mapUs);
    std::printf("  the finder's searches      %10.1f us\n", finderUs);
    std::printf("  map / finder: %.2f (goal at most %.1f): %s\n", ratio, kGoal, ratio <= kGoal ? "met" : "missed");
    window.reset();
    view.reset();
    return 0;
}
