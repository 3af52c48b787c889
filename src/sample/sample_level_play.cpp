#include "sample/sample_level_play.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "core/fs/file_data.h"
#include "core/misc/little_endian.h"
#include "gui/base_widget.h"
#include "qe/actions/basic_actions.h"
#include "qe/actions/group_actions.h"
#include "qe/actions/move_action.h"
#include "qe/image_object.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/script_reader.h"
#include "qe/scripts/command_factory.h"

namespace
{
// The part of an action block that holds its correct commands.
constexpr uint32_t kCorrectCommands = 2;
constexpr float kLeafSize = 72.0f;
// The title's slide, in ms.
constexpr uint32_t kSlideTime = 700;
} // namespace

std::vector<uint8_t> MakeSequenceRecord(const std::vector<qe::CCommandView>& children)
{
    std::vector<uint8_t> record(qe::kCommandGroupSize, 0);
    for (const qe::CCommandView& child : children)
        record.insert(record.end(), child.GetRecord(), child.GetRecord() + child.GetSize());
    lk::misc::PutU32(record.data(), static_cast<uint32_t>(record.size()));
    lk::misc::PutU32(record.data() + 4, qe::kCommandSequence);
    lk::misc::PutU32(record.data() + 8, static_cast<uint32_t>(children.size()));
    return record;
}

CLevelPagePlay::~CLevelPagePlay() = default;

bool CLevelPagePlay::LoadCommands(const qe::CLevelDescription& level, std::string& error)
{
    const uint8_t* record = level.GetLevelId() ? level.FindScriptRecord(*level.GetLevelId()) : nullptr;
    if (record == nullptr)
    {
        error = "the level has no script";
        return false;
    }
    const qe::CSceneScriptView scene = qe::CScriptLevelView(record).GetFirstScene();
    std::vector<qe::CCommandView> trees;
    for (const char* id : {"open_door", "use_key"})
    {
        qe::CBlockView block = scene.GetFirstBlock(qe::kActionBlock);
        for (uint32_t i = 0; i < scene.GetBlockCount(qe::kActionBlock); ++i, block = block.GetNext())
        {
            if (block.GetId().GetText() == std::string_view(id) && block.HasTree(kCorrectCommands))
                trees.push_back(block.GetTree(kCorrectCommands));
        }
    }
    if (trees.size() != 2)
    {
        error = "the first scene's script has no correct commands of \"open_door\" and \"use_key\"";
        return false;
    }
    m_Tree = MakeSequenceRecord(trees);
    m_OpenTree = MakeSequenceRecord({trees.front()});
    return true;
}

bool CLevelPagePlay::RunCommands(qe::CScene* scene)
{
    return Run(m_Tree, scene);
}

bool CLevelPagePlay::RunOpenDoor(qe::CScene* scene)
{
    return Run(m_OpenTree, scene);
}

bool CLevelPagePlay::Run(const std::vector<uint8_t>& tree, qe::CScene* scene)
{
    if (m_Command || tree.empty() || !scene)
        return false;
    m_Command = qe::scripts::GetCommandFactory()->Create(qe::CCommandView(tree.data()), scene, nullptr);
    if (m_Command && m_Command->IsComplete())
        m_Command.reset();
    return true;
}

void CLevelPagePlay::StartLeaf(qe::CScene* scene)
{
    if (!scene || m_Leaf)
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
    const lk::misc::IntVector size = m_Leaf->GetScene()->GetSize();
    // From above the scene to below it, drifting sideways, a little further along at each fall.
    const auto width = static_cast<float>(size.x > 0 ? size.x : 1366);
    const auto height = static_cast<float>(size.y > 0 ? size.y : 768);
    const float x = width * (0.2f + 0.15f * static_cast<float>(m_Drops % 5));
    ++m_Drops;
    const lk::misc::FloatVector start{x, -kLeafSize}, end{x + 160.0f, height + kLeafSize};
    // Slow at first, quicker as it falls: 4 s along the path under a constant pull.
    m_SceneActions->Add(new qe::actions::CMoveAction(m_Leaf, start, end, 4000, {0.0f, 0.0001f}),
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
    if (m_Command)
    {
        m_Command->Update();
        if (m_Command->IsComplete())
            m_Command.reset();
    }
    m_PageActions->Update();
    m_SceneActions->Update();
}

void CLevelPagePlay::Stop()
{
    m_Command.reset();
    m_PageActions = std::make_unique<qe::actions::CActionList>();
    m_SceneActions = std::make_unique<qe::actions::CActionList>();
    if (m_Leaf && m_Leaf->GetScene())
        m_Leaf->GetScene()->RemoveObject(m_Leaf);
    m_Leaf = nullptr;
}
