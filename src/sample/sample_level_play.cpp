#include "sample/sample_level_play.h"

#include <memory>
#include <vector>

#include "gui/base_widget.h"
#include "qe/actions/basic_actions.h"
#include "qe/actions/group_actions.h"
#include "qe/actions/move_action.h"
#include "qe/image_object.h"
#include "qe/minigame_base.h"
#include "qe/scene.h"
#include "qe/scripts/minigame_factory.h"

namespace
{
class CChestPuzzle : public qe::CMinigameBase
{
public:
    void Start() override {}
    qe::CSceneObject* GetHintObject(const qe::LevelText&) override { return nullptr; }
    void Skip() override { NotifyFinished(); }
};

constexpr float kLeafSize = 72.0f;
// The title's slide, in ms.
constexpr uint32_t kSlideTime = 700;
} // namespace

CLevelPagePlay::~CLevelPagePlay() = default;

void CLevelPagePlay::StartLeaf(qe::CScene* scene)
{
    if (!scene || m_Leaf.Get())
        return;
    std::unique_ptr<qe::CSceneObject> object = scene->CreateImageObject(qe::LevelText());
    auto* leaf = static_cast<qe::CImageObject*>(object.get());
    leaf->SetSize(kLeafSize, kLeafSize);
    leaf->SetImageId(qe::LevelText("leaf"));
    leaf->LoadAssets();
    m_Leaf = leaf;
    scene->InsertObjectOnTop(std::move(object));
    DropLeaf();
}

void CLevelPagePlay::DropLeaf()
{
    qe::CSceneObject* leaf = m_Leaf.Get();
    if (!leaf)
        return;
    const lk::misc::IntVector size = leaf->GetScene()->GetSize();
    // From above the scene to below it, drifting sideways, a little further along at each fall.
    const auto width = static_cast<float>(size.x > 0 ? size.x : 1366);
    const auto height = static_cast<float>(size.y > 0 ? size.y : 768);
    const float x = width * (0.2f + 0.15f * static_cast<float>(m_Drops % 5));
    ++m_Drops;
    const lk::misc::FloatVector start{x, -kLeafSize}, end{x + 160.0f, height + kLeafSize};
    // Slow at first, quicker as it falls: 4 s along the path under a constant pull.
    m_SceneActions->Add(new qe::actions::CMoveAction(leaf, start, end, 4000, {0.0f, 0.0001f}),
                        &CLevelPagePlay::OnLeafLanded, this, true);
}

void CLevelPagePlay::OnLeafLanded(void* context, qe::actions::CAction* /*action*/)
{
    static_cast<CLevelPagePlay*>(context)->DropLeaf();
}

void CLevelPagePlay::SlideIn(lk::gui::CBaseWidget* widget, const lk::misc::FloatVector& from,
                             const lk::misc::FloatVector& to)
{
    // Braking on the way: it comes in fast and settles.
    m_PageActions->Add(
        new qe::actions::CParallelAction(new qe::actions::CMoveAction2(widget, from, to, kSlideTime, -0.0008f),
                                         new qe::actions::CAlphaAction(widget, 0.0f, 1.0f, kSlideTime)),
        nullptr, nullptr, true);
}

void CLevelPagePlay::Update()
{
    m_PageActions->Update();
    m_SceneActions->Update();
}

void CLevelPagePlay::Stop()
{
    m_PageActions = std::make_unique<qe::actions::CActionList>();
    m_SceneActions = std::make_unique<qe::actions::CActionList>();
    if (qe::CSceneObject* leaf = m_Leaf.Get(); leaf && leaf->GetScene())
        leaf->GetScene()->RemoveObject(leaf);
    m_Leaf = qe::CSceneObjectRef();
}

void RegisterSampleMinigames()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText("chest_puzzle"), [](const qe::LevelText&) {
        // The game owns what it makes: the puzzles live as long as the sample.
        static std::vector<std::unique_ptr<CChestPuzzle>> puzzles;
        return puzzles.emplace_back(std::make_unique<CChestPuzzle>()).get();
    });
}
