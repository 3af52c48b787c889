// A drag piece of 100 x 100 scene units confined to a polygon area of 1000 x 1000 (an octagon), in a quest view that
// shows the scene at scale 1 inside a game window. The pointer runs one path outside the top and the right edges, so
// that every move searches along the edge; the path is dragged twice in one run: first with the piece's area cache
// cold, then warm. Main-thread CPU microseconds per move.
//
// Goal: warm moves at least 20 times faster than cold ones.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/path.h"
#include "core/settings/settings.h"
#include "cpu_time.h"
#include "game/base/game_interfaces.h"
#include "game/scene/box_object.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_object_drag_widget.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"

namespace
{
using lk::misc::FloatVector;
using lk::misc::IntVector;

constexpr float kGoal = 20.0f;

class CBenchGameWindow : public lk::gui::CWidget, public game::IGameWindow
{
public:
    void UpdateCursor() override {}
    void GoToMainMenu() override {}
    bool IsBusy() const override { return false; }
    game::CActiveObject* GetActiveObject() const override { return nullptr; }
    lk::gui::CBaseWidget* GetRootWidget() override { return this; }
    game::CQuestView* GetQuestView() const override { return m_View; }

    game::CQuestView* m_View = nullptr;
};

std::string Point(float x, float y)
{
    return "<point offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
}

// The level: one scene of 1200 x 1200 with the octagon "area" from (100, 100) to (1100, 1100).
bool WriteLevel(const std::filesystem::path& dir)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    std::ofstream(dir / "level.xml") << decl << R"(<level id="l"><scenes><scene id="s"/></scenes></level>)";
    std::string area = "<area id=\"area\">";
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{
             {300, 100}, {900, 100}, {1100, 300}, {1100, 900}, {900, 1100}, {300, 1100}, {100, 900}, {100, 300}})
        area += Point(x, y);
    area += "</area>";
    std::ofstream(dir / "s.xml") << decl << R"(<scene id="s" guid="a" flags="1" size="1200 1200"><objects>)" << area
                                 << "</objects><scripts/></scene>";
    return std::filesystem::exists(dir / "s.xml");
}

// Where the piece starts, near the top edge.
constexpr FloatVector kStart{320.0f, 200.0f};

// The pointer's path in scene points, 60 units outside the octagon: along the top edge, round the corner, down the
// right edge.
std::vector<FloatVector> Path()
{
    std::vector<FloatVector> path;
    for (float x = 320.0f; x < 880.0f; x += 4.0f)
        path.push_back({x, 40.0f});
    for (float d = 0.0f; d < 280.0f; d += 4.0f)
        path.push_back({880.0f + d, 40.0f + d});
    for (float y = 320.0f; y <= 880.0f; y += 4.0f)
        path.push_back({1160.0f, y});
    return path;
}

// CPU microseconds per move of one drag along the path, from the start.
double UsPerMove(game::CQuestView& view, game::CSceneObjectDragWidget& piece, lk::test::CBoxObject& box,
                 const std::vector<FloatVector>& path)
{
    const auto local = [&](FloatVector scene) {
        const FloatVector s = view.SceneToScreenF(scene);
        const FloatVector abs = piece.GetAbsolutePosition(false);
        return IntVector{static_cast<int32_t>(s.x - abs.x), static_cast<int32_t>(s.y - abs.y)};
    };
    static_cast<void>(piece.OnMouseDown(local(box.GetPosition()), 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    const double start = lk::bench::ThreadCpuUs();
    for (const FloatVector& to : path)
        static_cast<void>(piece.OnMouseMove(local(to), 0, lk::gui::CBaseWidget::kHitTestPass));
    const double us = lk::bench::ThreadCpuUs() - start;
    static_cast<void>(piece.OnMouseUp(local(path.back()), 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    return us / static_cast<double>(path.size());
}

int Run(const std::filesystem::path& dir)
{
    if (!WriteLevel(dir))
        return 1;
    qe::CLevelDescription description;
    if (!description.LoadFromPath(lk::fs::CPath::FromNarrow(dir / "level.xml")))
    {
        std::fprintf(stderr, "drag_area: the level does not load\n");
        return 1;
    }
    boost::intrusive_ptr<CBenchGameWindow> window(new CBenchGameWindow());
    window->SetSize(1200.0f, 1200.0f);
    boost::intrusive_ptr<game::CQuestView> view(new game::CQuestView());
    window->AddChild(view);
    view->SetSize(1200.0f, 1200.0f);
    view->SetGameWindow(window.get());
    window->m_View = view.get();
    game::SetGameWindowInterface(window.get());
    view->SetLevel(description.CreateLevel(nullptr, nullptr));
    view->OpenSceneByName(qe::LevelText("s"), true);
    qe::CScene* scene = view->GetLevel() ? view->GetLevel()->FindScene(qe::LevelText("s")) : nullptr;
    if (!scene)
    {
        std::fprintf(stderr, "drag_area: the scene does not open\n");
        game::SetGameWindowInterface(nullptr);
        return 1;
    }
    auto* box = new lk::test::CBoxObject(scene, kStart, {100.0f, 100.0f});
    scene->InsertObjectOnTop(std::unique_ptr<qe::CSceneObject>(box));
    scene->ApplyObjectChanges();

    lk::core::CSettings settings;
    if (!settings.LoadXmlString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drag id=\"piece\" objects=\"\" "
                                "center=\"false\" area=\"area\"/>"))
        return 1;
    boost::intrusive_ptr<game::CSceneObjectDragWidget> piece(new game::CSceneObjectDragWidget(scene));
    window->AddChild(piece);
    static_cast<void>(piece->LoadFromTemplate(settings.GetFirstGroup(), nullptr));
    piece->AddObject(box, true);
    // Left where the first drag ends, so that the second starts from the same place.
    piece->SetStayWhereDropped(true);

    const std::vector<FloatVector> path = Path();
    const double cold = UsPerMove(*view, *piece, *box, path);
    const FloatVector end = box->GetPosition();
    piece->SetPosition({piece->GetPosition().x + kStart.x - end.x, piece->GetPosition().y + kStart.y - end.y});
    const double warm = UsPerMove(*view, *piece, *box, path);
    game::SetGameWindowInterface(nullptr);
    if (warm <= 0.0)
    {
        std::fprintf(stderr, "drag_area: the warm moves took no time\n");
        return 1;
    }
    const double ratio = cold / warm;
    std::printf("drag_area: us per move of a 100 x 100 piece along the edge of a 1000 x 1000 area, %zu moves: cold "
                "%.1f, warm %.2f (%.1fx; goal at least %.0fx): %s\n",
                path.size(), cold, warm, ratio, kGoal, ratio >= kGoal ? "met" : "missed");
    return 0;
}
} // namespace

int main()
{
    char pattern[] = "/tmp/lk-drag-area-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        return 1;
    const std::filesystem::path dir(made);
    const int rc = Run(dir);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return rc;
}
