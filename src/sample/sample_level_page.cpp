/*
 * Plays the demo level inside a page of the sample and prints what its data and scripts hold; it
 * also compiles, checks and outlines a level folder for other callers. Init finds the level in the
 * registry, turns its description into text lines and hands the loaded level to a quest view.
 * OnShow then opens the remembered scenes with their cursors and music, Draw runs the level's
 * scripts once a frame and lays out the text, and OnHide records the open scenes before closing
 * them. Clicks, hints and scene events all write to one status line, so the latest of them is what
 * shows. Init has to come before OnShow, which reads the application pointer and the view that
 * Init sets.
 */
#include "sample/sample_level_page.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "core/misc/matrix3x3.h"
#include "core/misc/text.h"
#include "core/system/game_description.h"
#include "core/time/time_system.h"
#include "game/app/cursor_manager.h"
#include "game/app/scene_music.h"
#include "game/base/events.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "gui/base_widget.h"
#include "gui/cursor_manager.h"
#include "gui/window.h"
#include "qe/area_object.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/level_description.h"
#include "qe/level_reader.h"
#include "qe/level_registry.h"
#include "qe/scene.h"
#include "qe/scene_view.h"
#include "qe/script_reader.h"
#include "qe/scripts/block_base.h"
#include "qe/scripts/interactive_blocks.h"
#include "qe/scripts/level_script.h"
#include "qe/scripts/scene_script.h"
#include "sample/sample_application.h"
#include "sample/sample_level_play.h"
#include "sound/audio_manager.h"

namespace
{
const qe::LevelText kLevelId("demo");

// Objects of each kind in a scene, group children included.
std::array<uint32_t, 6> CountKinds(const qe::CSceneDataView& scene)
{
    // Walks the object tree without recursion. Each stack entry is the next sibling to visit and
    // how many are left at that level; an entry is popped when its count reaches 0, so the object
    // stored after the last sibling is never looked at.
    std::array<uint32_t, 6> counts{};
    std::vector<std::pair<qe::CObjectView, uint32_t>> stack{{scene.GetFirstObject(), scene.GetObjectCount()}};
    while (!stack.empty())
    {
        auto& [object, left] = stack.back();
        if (left == 0)
        {
            stack.pop_back();
            continue;
        }
        // The object is copied out because object and left refer into the stack: the emplace_back
        // for a group may reallocate the vector and leave both references dangling. The entry is
        // therefore advanced before the children are pushed.
        const qe::CObjectView current = object;
        --left;
        object = current.GetNext();
        // A kind past kObjectVideo goes to slot 0 instead of indexing by its raw value. SceneLine
        // starts its loop at kObjectGroup.
        ++counts[current.GetKind() <= qe::kObjectVideo ? current.GetKind() : 0];
        if (current.GetKind() == qe::kObjectGroup)
            stack.emplace_back(current.GetFirstChild(), current.GetChildCount());
    }
    return counts;
}

// Builds a line such as: Scene "scene_a" (start), 1920 x 1080: 1 area, 2 images. CLevelPage::Draw
// finds the line of the scene shown by its beginning, so the word Scene, the space and the quoted
// id must stay first and unchanged.
std::string SceneLine(const qe::CSceneDataView& scene)
{
    const qe::SceneHeader header = scene.GetHeader();
    std::string line = "Scene \"" + std::string(scene.GetId().GetText()) + "\"";
    if ((header.flags & qe::kSceneStart) != 0)
        line += " (start)";
    if ((header.flags & qe::kSceneMiniscene) != 0)
        line += " (miniscene)";
    line += ", " + std::to_string(header.width) + " x " + std::to_string(header.height) + ":";
    const std::array<uint32_t, 6> counts = CountKinds(scene);
    const char* const plurals[] = {"", "groups", "areas", "images", "clips", "videos"};
    const char* const singulars[] = {"", "group", "area", "image", "clip", "video"};
    bool first = true;
    for (uint32_t kind = qe::kObjectGroup; kind <= qe::kObjectVideo; ++kind)
    {
        if (counts[kind] == 0)
            continue;
        line += (first ? " " : ", ") + std::to_string(counts[kind]) + " " +
                (counts[kind] == 1 ? singulars[kind] : plurals[kind]);
        first = false;
    }
    // The flag first is still true here only when no kind had a count, so it also serves as the
    // test for an empty scene.
    return first ? line + " no objects" : line;
}

// The blocks of a scene's script by kind.
std::string BlocksLine(const qe::CSceneScriptView& scene)
{
    // CLevelPage::Draw recognises this line by the text "Blocks:" at its start; a change here
    // needs the same change there.
    std::string line = "Blocks:";
    bool first = true;
    for (uint32_t kind = 0; kind < qe::kBlockKindCount; ++kind)
    {
        const uint32_t count = scene.GetBlockCount(kind);
        if (count == 0)
            continue;
        line += (first ? " " : ", ") + std::to_string(count) + " " + qe::GetBlockLayout(kind).name;
        first = false;
    }
    return first ? line + " none" : line;
}

// What the scene script of the scene shown offers now and what of it is done.
std::string ScriptLine(const qe::scripts::CSceneScript& script)
{
    // Two comma-separated lists: usable takes what the block graph offers now, actions before
    // scenes, while done is gathered from all blocks of the script by their flag.
    std::string usable, done;
    const auto add = [](std::string& list, const qe::LevelText& id) {
        list += (list.empty() ? "" : ", ") + std::string(id.c_str());
    };
    const qe::scripts::CBlockGraph& graph = script.GetBlockGraph();
    for (const qe::scripts::CActionBlock* block : graph.GetAvailableActions())
        add(usable, block->GetId());
    for (const qe::scripts::CSceneBlock* block : graph.GetAvailableScenes())
        add(usable, block->GetId());
    for (const std::unique_ptr<qe::scripts::CBlockBase>& block : script.GetBlocks())
    {
        const uint32_t kind = block->GetKind();
        // Bit 0 is "done" for these kinds (locked for the others).
        const bool ends = kind == qe::kActionBlock || kind == qe::kAutoActionBlock || kind == qe::kMinigameBlock ||
                          kind == qe::kSceneEventBlock || kind == qe::kOrBlock || kind == qe::kExternalEventBlock;
        // The kind is tested first because the same bit means something else for the other kinds,
        // which would otherwise be listed as done.
        if (ends && block->HasFlag(1))
            add(done, block->GetId());
    }
    return "Script: usable " + (usable.empty() ? std::string("none") : usable) + "; done " +
           (done.empty() ? std::string("none") : done) + (script.GetLevelScript()->IsBusy() ? " (busy)" : "");
}

// The quest view across the top of the design area, the buttons under it, then the lines.
constexpr float kViewWidth = 960.0f;
constexpr float kViewHeight = 540.0f;
constexpr float kViewY = 16.0f;
constexpr float kButtonWidth = 170.0f;
constexpr float kButtonHeight = 40.0f;
constexpr float kButtonGap = 20.0f;
constexpr int32_t kLineStep = 34;
// The title's distance from the scene's top left corner.
constexpr float kTitleY = 12.0f;

// The order differs from the tables in SceneLine: these words follow the type numbers of live
// scene objects, which start with area at 0, while the tables there follow the kinds of the level
// data. A number outside 0 to 4 gives "object".
const char* KindWord(int32_t type)
{
    static const char* const words[] = {"area", "group", "image", "clip", "video"};
    return type >= 0 && type <= 4 ? words[type] : "object";
}

// The quest view of the page: under the pointer it writes what a click would do and lets the game's cursors choose
// from the same analysis; it outlines the object of the last hint; a click on a square of the cheat overlay runs its
// block; a click that nothing in the scene takes names the front object under it.
class CPageQuestView : public game::CQuestView
{
public:
    // The callback also reports a block run from the cheat overlay, not just missed clicks. It is
    // called without a test, so it must not be empty.
    CPageQuestView(lk::fonts::CFont* font, std::function<void(const std::string&)> onMiss)
        : m_Font(font), m_OnMiss(std::move(onMiss))
    {
    }
    // The pointer is borrowed. The page sets it to null before it destroys the cursor manager,
    // since the next mouse move would use it.
    void SetCursors(game::CCursorManager* cursors) { m_Cursors = cursors; }
    // Naming the click does not consume the move: whatever was found, the base class gets the
    // event and its result is returned.
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override
    {
        if (pass == kHitTestPass)
        {
            // Draw places the text at this point, so it is stored even when the hit test below
            // finds nothing.
            m_Pointer = point;
            m_ClickText.clear();
            if (HitTest(point) && GetCurrentScene())
            {
                // The scene's hit analysis at the point (nothing held), then the cursor for what it found.
                m_ClickText = DescribeClick(*GetCurrentScene(), ScenePoint(point));
                if (m_Cursors)
                    m_Cursors->Choose(GetCurrentScene());
            }
        }
        // The broadcast reaches the view wherever the pointer is: off the view nothing is named.
        else if (!HitTest(point))
            m_ClickText.clear();
        return CQuestView::OnMouseMove(point, modifiers, pass);
    }
    // Takes a release in three steps: the cheat overlay first, so that a square wins over the
    // object beneath it, then the base class with the normal click, and last the naming of the
    // front object, which also consumes the event.
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override
    {
        if (pass == kHitTestPass && button == 0 && HitTest(point) && GetCurrentScene() &&
            GetCurrentScene()->HitTestCheat(ScenePoint(point)))
        {
            m_OnMiss("The cheat overlay ran a block");
            return true;
        }
        if (CQuestView::OnMouseUp(point, button, modifiers, pass))
            return true;
        // Reached when the base class did not take the release. The scene is asked for again here,
        // after the base class has had its turn.
        if (pass != kHitTestPass || button != 0 || !HitTest(point) || !GetCurrentScene())
            return false;
        const lk::misc::IntVector scenePoint = ScenePoint(point);
        const qe::CScene& scene = *GetCurrentScene();
        std::string text = "Clicked " + std::string(scene.GetId().c_str()) + " at (" + std::to_string(scenePoint.x) +
                           ", " + std::to_string(scenePoint.y) + "): ";
        // Unlike the hover text, which uses the scene's click analysis, this names the first
        // active object under the point even if a click on it does nothing.
        const qe::CSceneObject* hit = FindFrontObject(scene.GetObjects(), scenePoint);
        text += hit ? std::string(hit->GetId().c_str()) + " (" + KindWord(hit->GetType()) + ")" : "nothing";
        m_OnMiss(text);
        return true;
    }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        // The scene is drawn first, then the hint outline over it, then the hover text, so neither
        // is covered by the picture.
        CQuestView::Draw(renderer);
        DrawHint(renderer);
        if (!m_ClickText.empty() && m_Font)
        {
            const std::u16string text = lk::Utf8ToWide(m_ClickText);
            // The measured width limits the left edge. In a view 960 wide, a text 300 wide with
            // the pointer at 800 starts at min(808, 652) = 652 and ends 8 short of the right edge.
            const auto width = static_cast<float>(m_Font->GetStringWidth(text));
            // Under the pointer, kept inside the view.
            const float x = std::min(static_cast<float>(m_Pointer.x) + 8.0f, GetSize().x - width - 8.0f);
            // The same limit downwards: in a view 540 high with the pointer at 500, the text goes
            // to min(526, 506) = 506.
            const float y = std::min(static_cast<float>(m_Pointer.y) + 26.0f, GetSize().y - 34.0f);
            // The lower bound of 4 is applied last, so a text wider than the view begins at its
            // left edge and runs over on the right rather than losing its start.
            renderer.DrawStringAt(m_Font, text, std::max(x, 4.0f), y, -1, -1, lk::misc::Color(255, 255, 220, 255),
                                  lk::misc::Color(12, 14, 32, 220));
        }
    }
    // The object a hint names now in the scene shown (or the exit towards it), outlined until the scene changes.
    std::string ShowHint()
    {
        m_HintScene = GetCurrentScene();
        // Cleared before the search, so an earlier outline goes away even when no new hint is
        // found.
        m_HintObject.clear();
        if (m_HintScene == nullptr)
            return "No scene is shown";
        const qe::LevelText nothing;
        const qe::CSceneObject* target = m_HintScene->FindHintTarget(&nothing, false);
        if (target == nullptr)
            return m_HintScene->GetLevel() && m_HintScene->GetLevel()->IsScriptBusy() ? "No hint while the scripts run"
                                                                                      : "No hint: nothing to do";
        // The id is kept rather than the object's pointer; DrawHint looks the object up again in
        // each frame and draws nothing if it is no longer found.
        m_HintObject = target->GetId().c_str();
        return "Hint: " + m_HintObject;
    }

private:
    // The hover text, the cheat test and the click naming all use this conversion, so they agree
    // on the point. The casts cut towards zero: 10.9 becomes 10.
    lk::misc::IntVector ScenePoint(lk::misc::IntVector point) const
    {
        const lk::misc::FloatVector at = ScreenToSceneF({static_cast<float>(point.x), static_cast<float>(point.y)});
        return {static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)};
    }
    void DrawHint(lk::graphics::CRenderer& renderer)
    {
        // m_HintScene is only compared until it proves to be the current scene, so a pointer to a
        // scene that has been left is not followed. A non-empty m_HintObject also means that
        // m_HintScene was not null, as ShowHint clears the id first and returns early without a
        // scene.
        if (m_HintObject.empty() || GetCurrentScene() != m_HintScene)
            return;
        const qe::CSceneObject* object = m_HintScene->FindObject(qe::LevelText(m_HintObject.c_str()));
        if (object == nullptr)
            return;
        // Left, top, right and bottom in scene units. The type test is what makes the cast to
        // CAreaObject below valid.
        float rect[4];
        if (object->GetType() == qe::CSceneObject::kTypeArea)
            static_cast<const qe::CAreaObject*>(object)->GetBoundingRect(rect);
        else
        {
            // The position of the other objects is their centre: with x 400 and width 100 the
            // rectangle runs from 350 to 450.
            const lk::misc::FloatVector at = object->GetPosition();
            const lk::misc::FloatVector size = object->GetSize();
            rect[0] = at.x - size.x / 2.0f;
            rect[1] = at.y - size.y / 2.0f;
            rect[2] = at.x + size.x / 2.0f;
            rect[3] = at.y + size.y / 2.0f;
        }
        const lk::misc::FloatVector a = SceneToScreenF({rect[0], rect[1]});
        const lk::misc::FloatVector b = SceneToScreenF({rect[2], rect[3]});
        // Three frames a pixel apart, so that the outline shows on any picture.
        for (float grow = 0.0f; grow < 3.0f; grow += 1.0f)
        {
            // Left, top, width and height. The size grows by twice the shift so that the frame
            // stays centred: for an object from 100 to 200, the first frame runs from 97 to 203
            // and the third from 95 to 205.
            const float frame[4] = {a.x - 3.0f - grow, a.y - 3.0f - grow, b.x - a.x + 6.0f + 2.0f * grow,
                                    b.y - a.y + 6.0f + 2.0f * grow};
            // The middle frame is dark between two yellow ones, which gives contrast on both light
            // and dark pictures.
            renderer.DrawRectFrame(frame, grow == 1.0f ? lk::misc::Color(20, 20, 20, 255)
                                                       : lk::misc::Color(255, 220, 60, 255));
        }
    }

    lk::fonts::CFont* m_Font;
    std::function<void(const std::string&)> m_OnMiss;
    game::CCursorManager* m_Cursors = nullptr;
    lk::misc::IntVector m_Pointer{0, 0};
    std::string m_ClickText;
    const qe::CScene* m_HintScene = nullptr;
    std::string m_HintObject;
};

// The ids of the GUI's cursor manager and of the game's are cases of one switch, so they must all
// differ: two equal values would not compile.
const char* CursorName(int32_t id)
{
    switch (id)
    {
    case lk::gui::CCursorManager::kPointer:
        return "pointer";
    case lk::gui::CCursorManager::kHand:
        return "hand";
    case lk::gui::CCursorManager::kHourglass:
        return "hourglass";
    case game::CCursorManager::kPointerItem:
        return "item";
    case game::CCursorManager::kPointerGear:
        return "gear";
    case game::CCursorManager::kMagnifier:
        return "magnifier";
    case game::CCursorManager::kMagnifierPuzzle:
        return "puzzle magnifier";
    case game::CCursorManager::kArrowLeft:
        return "arrow left";
    case game::CCursorManager::kArrowRight:
        return "arrow right";
    case game::CCursorManager::kArrowUp:
        return "arrow up";
    case game::CCursorManager::kArrowDown:
        return "arrow down";
    default:
        return "other";
    }
}

// A plain button of the page, drawn in the sample's colours with its caption.
class CPageButton : public lk::gui::CWidget
{
public:
    // The event mask asks for presses and releases only; the button has no hover state.
    CPageButton(lk::fonts::CFont* font, std::u16string caption, std::function<void()> onPress)
        : CWidget(lk::String<char, 88>(), 0, lk::gui::kEventMouseDown | lk::gui::kEventMouseUp), m_Font(font),
          m_Caption(std::move(caption)), m_OnPress(std::move(onPress))
    {
        SetSize(kButtonWidth, kButtonHeight);
    }
    // The clone takes the font, caption and action, but not the position or the pressed state. The
    // copied action still refers to whatever the first one captured, so a clone of a page button
    // works on the same page.
    lk::gui::WidgetPtr Clone() const override { return new CPageButton(m_Font, m_Caption, m_OnPress); }
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override
    {
        if (pass == kHitTestPass && button == 0 && HitTest(point))
        {
            m_Down = true;
            return true;
        }
        return CWidget::OnMouseDown(point, button, modifiers, pass);
    }
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override
    {
        // A click needs both halves on the button: the press that set m_Down and a release that
        // still hits it.
        if (pass == kHitTestPass && button == 0 && m_Down && HitTest(point))
        {
            // Cleared before the action runs, so the button is already at rest whatever the action
            // does.
            m_Down = false;
            m_OnPress();
            return true;
        }
        // A release elsewhere, in whichever pass it arrives, ends the press without running the
        // action. Without this the button would stay drawn as pressed, and a later release over it
        // would count as a click.
        if (button == 0)
            m_Down = false;
        return CWidget::OnMouseUp(point, button, modifiers, pass);
    }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        const lk::misc::FloatVector size = GetSize();
        const lk::misc::FloatVector quad[4] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
        renderer.FillQuad(quad, m_Down ? lk::misc::Color(70, 90, 160, 240) : lk::misc::Color(36, 44, 96, 230));
        // The index wraps at the last corner, so the fourth line goes from corner 3 back to corner
        // 0 and closes the outline.
        for (int i = 0; i < 4; ++i)
            renderer.DrawLine(quad[i], quad[(i + 1) % 4], lk::misc::Color(150, 170, 255, 255));
        DrawSampleLine(renderer, m_Font, m_Caption.c_str(),
                       {0, 4, static_cast<int32_t>(size.x), static_cast<int32_t>(size.y) - 8});
        CWidget::Draw(renderer);
    }

private:
    lk::fonts::CFont* m_Font;
    std::u16string m_Caption;
    std::function<void()> m_OnPress;
    bool m_Down = false;
};

// The page's title over the top left of the scene, on a dark band.
class CPageTitle : public lk::gui::CWidget
{
public:
    CPageTitle(lk::fonts::CFont* font, std::u16string text) : m_Font(font), m_Text(std::move(text))
    {
        SetSize(kTitleWidth, kTitleHeight);
    }
    lk::gui::WidgetPtr Clone() const override { return new CPageTitle(m_Font, m_Text); }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        const lk::misc::FloatVector size = GetSize();
        const lk::misc::FloatVector quad[4] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
        // The band follows the widget's alpha, which the slide fades in.
        const uint16_t alpha = GetColor().a;
        // Scales the band's full opacity of 210 by the widget's alpha: at 128 it is 210 * 128 /
        // 255 = 105. The product is computed as int, so it does not overflow the 16-bit alpha.
        renderer.FillQuad(quad, lk::misc::Color(12, 14, 32, static_cast<uint16_t>(210 * alpha / 255)));
        // The text fades through the renderer's current colour, which is restored before
        // CWidget::Draw so that the faded alpha does not carry over into what is drawn next.
        renderer.PushColor();
        lk::misc::Color color = renderer.GetColor();
        color.a = static_cast<uint16_t>(color.a * alpha / 255);
        renderer.SetColor(color);
        DrawSampleLine(renderer, m_Font, m_Text.c_str(),
                       {0, 6, static_cast<int32_t>(size.x), static_cast<int32_t>(size.y) - 12});
        renderer.PopColor();
        CWidget::Draw(renderer);
    }

    // Public because the page uses the width to start the title's slide outside the view.
    static constexpr float kTitleWidth = 560.0f;
    static constexpr float kTitleHeight = 44.0f;

private:
    lk::fonts::CFont* m_Font;
    std::u16string m_Text;
};

// The page plays the demo level by clicks, beside the game window (which plays and saves the game itself): its
// scenes, scripts, music and cursors, and what the scripts tell.
class CLevelPage : public CSamplePage
{
public:
    // Covers a page destroyed without Shutdown. After Shutdown the view is already null, so only
    // the stop of m_Play is repeated.
    ~CLevelPage() override { DropLevel(); }

    std::u16string GetTitle() const override { return u"Level"; }

    // There are three outcomes: an unregistered level leaves only a message, a level that fails to
    // load leaves its outline and a status, and a loaded one gets the window, view and buttons. In
    // the first two m_View and m_Window stay null, which is why the other methods test them.
    void Init(CSampleApplication& app) override
    {
        m_App = &app;
        m_Font = app.GetFont();
        // The level comes from the registry the game filled at start-up: compiled from its XML in a live game
        // folder, read from its bindump in a packed one.
        qe::CLevelRegistry* registry = qe::CLevelRegistry::GetInstance();
        const qe::CLevelDescription* description = registry ? registry->FindDescription(kLevelId) : nullptr;
        if (description == nullptr)
        {
            LK_LOG("game", 3, "level page: the level '%s' is not registered", kLevelId.c_str());
            m_Lines = {u"The level \"demo\" is not registered: see the log"};
            return;
        }
        m_Lines = MakeLevelOutline(*description);
        m_Source = u"Level \"demo\" from " + lk::Utf8ToWide(description->GetSource());
        LK_LOG("game", 1, "level page: level '%s' from '%s'", kLevelId.c_str(), description->GetSource().c_str());
        std::unique_ptr<qe::CLevel> level = registry->LoadLevel(kLevelId, nullptr, nullptr);
        if (!level)
        {
            m_Status = u"The demo level does not load: see the log";
            return;
        }
        m_Window = new lk::gui::CWindow();
        // The callbacks of the view and of the buttons hold a plain pointer to this page, so
        // neither may be used after the page is gone.
        m_View = new CPageQuestView(m_Font, [this](const std::string& text) {
            LK_LOG("game", 1, "level page: %s", text.c_str());
            m_Status = lk::Utf8ToWide(text);
        });
        m_View->SetSize(kViewWidth, kViewHeight);
        m_View->SetBaseScale(0.5f);
        m_View->AddFlags(lk::gui::CBaseWidget::kClip);
        // The view takes over the level here; from now on the page reaches it through GetLevel,
        // and DropLevel gives it up by setting null.
        m_View->SetLevel(std::move(level));
        m_Window->AddChild(m_View);
        // The inner lambda keeps the id as a bare pointer and builds the LevelText at each press,
        // so open must be given string literals or other text that outlives the buttons.
        const auto open = [this](const char* id) {
            return [this, id] { m_View->OpenSceneByName(qe::LevelText(id), false); };
        };
        AddButton(u"Scene A", open("scene_a"));
        AddButton(u"Scene B", open("scene_b"));
        AddButton(u"Miniscene", open("mini_chest"));
        AddButton(u"Close", [this] { m_View->CloseCurrentScene(false); });
        AddButton(u"Hint", [this] { m_Status = lk::Utf8ToWide(m_View->ShowHint()); });
        // A developer aid: only with "debug" 1 or more in game.xml.
        if (lk::core::GetGameDescription()->GetDebug() >= 1)
        {
            AddButton(u"Overlay", [this] {
                // The page keeps its own copy of the overlay's state, starting at off, and pushes
                // it to the level at each press.
                m_Overlay = !m_Overlay;
                m_View->GetLevel()->SetCheatOverlayVisible(m_Overlay);
                m_Status = m_Overlay ? u"Cheat overlay on: a square runs its block" : u"Cheat overlay off";
            });
        }
        m_Title = new CPageTitle(m_Font, u"Level: the scripts play by clicks");
        // As a child of the view the title is placed relative to it and moves with it when Draw
        // centres the view.
        m_View->AddChild(m_Title);

        // Makes a handler for one kind of scene event. The name is kept as a bare pointer, so it
        // must be a literal. Each event rewrites the status line and so replaces what a click or a
        // hint left there.
        const auto record = [this](const char* name) {
            return [this, name](const qe::CSceneView& view) {
                const qe::CScene* scene = view.GetScene();
                m_Events.push_back(std::string(name) + " " + (scene ? scene->GetId().c_str() : "?"));
                // Only the latest four events are kept; the oldest is at the front and goes first.
                if (m_Events.size() > 4)
                    m_Events.erase(m_Events.begin());
                std::string text = "Events:";
                // The bare heading "Events:" is 7 characters long, so a longer text already holds
                // an event and needs a comma before the next one.
                for (const std::string& event : m_Events)
                    text += (text.size() > 7 ? ", " : " ") + event;
                m_Status = lk::Utf8ToWide(text);
            };
        };
        m_Listener.On(game::SceneOpeningEvent(), record("opening"));
        m_Listener.On(game::SceneOpenedEvent(), record("opened"));
        m_Listener.On(game::SceneClosingEvent(), record("closing"));
        m_Listener.On(game::SceneClosedEvent(), record("closed"));
        m_Listener.On(game::MinisceneOpeningEvent(), record("miniscene opening"));
        m_Listener.On(game::MinisceneOpenedEvent(), record("miniscene opened"));
        m_Listener.On(game::MinisceneClosingEvent(), record("miniscene closing"));
        m_Listener.On(game::MinisceneClosedEvent(), record("miniscene closed"));
    }

    lk::gui::WindowPtr GetWindow() override { return m_Window; }

    void OnShow() override
    {
        if (!m_View)
            return;
        Fit(m_App->m_Renderer->GetSourceSize());
        // The page plays the level as the game window does: the cursors and the scene music live while it shows,
        // and the music is loaded for the level before its scene opens.
        m_Cursors = std::make_unique<game::CCursorManager>();
        // The game's cursors are pictures: drawn by the game while the page shows, as a player's custom cursors are.
        m_WasSoftwareCursor = lk::gui::CCursorManager::Instance().IsSoftwareCursor();
        lk::gui::CCursorManager::Instance().SetSoftwareCursor(true);
        // The link goes both ways: the manager is given the view, and the view is given the
        // manager to call on mouse moves. OnHide and Shutdown undo the view's half before the
        // manager is destroyed.
        m_Cursors->SetQuestView(m_View.get());
        m_View->SetCursors(m_Cursors.get());
        m_Music = std::make_unique<game::CSceneMusic>();
        m_Music->Load(m_View->GetLevel(), m_View->GetLevel()->FindScene(m_MainScene));
        m_View->OpenSceneByName(m_MainScene, true);
        // The miniscenes open again where they were (of a restored game, or when the page was left).
        for (const auto& [id, position] : m_Miniscenes)
        {
            // The count is compared because opening may add nothing, for instance when the id is
            // not found; the saved position would then be put on a different miniscene that is
            // already open.
            const size_t open = m_View->GetMiniscenes().size();
            m_View->OpenSceneByName(id, true);
            if (m_View->GetMiniscenes().size() > open)
                m_View->GetMiniscenes().back()->m_Position = position;
        }
        // The list has served its purpose; OnHide fills it again from what is open at that time.
        m_Miniscenes.clear();
        m_Play.StartLeaf(m_View->GetLevel()->FindScene(qe::LevelText("scene_a")));
        // The title slides from x = -560, its full width left of the view, to x = 12. kTitleY
        // serves as both margins in the end position.
        m_Play.SlideIn(m_Title.get(), {-CPageTitle::kTitleWidth, kTitleY}, {kTitleY, kTitleY});
    }

    void OnHide() override
    {
        if (!m_View)
            return;
        // Stopped before anything is closed, as it was given a scene and the title in OnShow.
        m_Play.Stop();
        // The scenes let their assets go while the page is away; it comes back to the same scenes.
        if (const qe::CScene* main = m_View->GetMainSceneView().GetScene())
            m_MainScene = main->GetId();
        // The ids and positions have to be read before the closing calls below, which take the
        // miniscenes and the main scene away. If no main scene is open, m_MainScene keeps its
        // earlier value.
        m_Miniscenes.clear();
        for (const std::unique_ptr<game::CQuestView::CMiniscene>& miniscene : m_View->GetMiniscenes())
        {
            if (const qe::CScene* scene = miniscene->GetScene())
                m_Miniscenes.emplace_back(scene->GetId(), miniscene->m_Position);
        }
        // The miniscenes go first, so that the next call closes the main scene and not one lying
        // over it.
        m_View->CloseAllMiniscenes(true, false);
        m_View->CloseCurrentScene(true);
        // The music fades out with the page; the pointer comes back from the scene's closing.
        if (m_Music)
            static_cast<void>(lk::sound::GetAudioManager()->StopSound(m_Music->GetMusicHandle(), 500.0f));
        // Destroyed only after the fade-out was asked for, because the handle of the sound comes
        // from it.
        m_Music.reset();
        m_View->SetCursors(nullptr);
        if (m_Cursors)
        {
            // A live m_Cursors means that OnShow has run, so m_WasSoftwareCursor holds the setting
            // found then and can be put back. The pointer is reset while the manager still exists.
            m_Cursors->SetPointer();
            lk::gui::CCursorManager::Instance().SetSoftwareCursor(m_WasSoftwareCursor);
        }
        m_Cursors.reset();
    }

    void Draw(lk::graphics::CRenderer& renderer) override
    {
        // The design area follows the window's shape: the page is laid out across its width.
        Fit(renderer.GetSourceSize());
        const auto designWidth = static_cast<float>(renderer.GetSourceSize().x);
        // Rounded down to a whole unit so that the view does not sit between pixels: a width of
        // 1365 gives 202 rather than 202.5.
        const float x0 = std::floor((designWidth - kViewWidth) / 2.0f);
        const lk::misc::FloatVector frame[4] = {{x0 - 4, kViewY - 4},
                                                {x0 + kViewWidth + 4, kViewY - 4},
                                                {x0 + kViewWidth + 4, kViewY + kViewHeight + 4},
                                                {x0 - 4, kViewY + kViewHeight + 4}};
        renderer.FillQuad(frame, lk::misc::Color(12, 14, 32, 220));
        // The level's scripts take their frame first, as the game window gives it.
        if (m_View && m_View->GetLevel())
            m_View->GetLevel()->Update();
        m_Play.Update();
        // Set in each frame, since the width of the design area can change while the page shows.
        if (m_View)
            m_View->SetPositionXY(x0, kViewY);
        // From the top down: the view ends at 16 + 540 = 556, the buttons start at 570 and end at
        // 610, and the text lines begin at 622.
        const float buttonsY = kViewY + kViewHeight + 14.0f;
        // The last gap is taken off again so that the row is centred by what is visible: five
        // buttons take 5 * 190 - 20 = 930, and six with the overlay button take 1120.
        const float rowWidth = static_cast<float>(m_Buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
        float x = std::floor((designWidth - rowWidth) / 2.0f);
        for (const lk::gui::WidgetPtr& button : m_Buttons)
        {
            button->SetPositionXY(x, buttonsY);
            x += kButtonWidth + kButtonGap;
        }

        // The status line, then what the outline says of the scene shown.
        const auto top = static_cast<int32_t>(buttonsY + kButtonHeight) + 12;
        // Rebuilt in each frame because the script state, music and cursor change while the page
        // shows. The height of the pane below follows from the number of lines.
        std::vector<std::u16string> lines{m_Status};
        if (m_View && m_View->GetCurrentScene() && m_View->GetCurrentScene()->GetScript())
            lines.push_back(lk::Utf8ToWide(ScriptLine(*m_View->GetCurrentScene()->GetScript())));
        if (!m_Source.empty())
            lines.push_back(m_Source);
        if (m_Music)
        {
            const std::string music =
                m_Music->GetCurrentMusicId().empty() ? std::string("none") : m_Music->GetCurrentMusicId().c_str();
            lines.push_back(lk::Utf8ToWide("Music: " + music +
                                           "; cursor: " + CursorName(lk::gui::CCursorManager::Instance().GetCursor())));
        }
        const qe::CScene* current = m_View ? m_View->GetCurrentScene() : nullptr;
        // The closing quote is part of the prefix, so that an id which merely begins with the
        // current one does not match. With no scene shown the prefix is empty, which the loop
        // tests because every line starts with an empty text.
        const std::u16string prefix =
            current ? u"Scene \"" + lk::Utf8ToWide(current->GetId().c_str()) + u"\"" : std::u16string();
        for (size_t i = 0; i < m_Lines.size(); ++i)
        {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a "starts with" test.
            if (!prefix.empty() && m_Lines[i].rfind(prefix, 0) == 0)
            {
                lines.push_back(m_Lines[i]);
                // OutlineLevel puts the blocks line directly after its scene's line, but only when
                // there is a script record; otherwise the next line belongs to another scene and
                // is not taken.
                if (i + 1 < m_Lines.size() && m_Lines[i + 1].rfind(u"Blocks:", 0) == 0)
                    lines.push_back(m_Lines[i + 1]);
            }
        }
        // Without a view no scene line can match, so the first line is shown alone: the message
        // about the missing level, or the level's summary if it was found but did not load.
        if (!m_View && !m_Lines.empty())
            lines.push_back(m_Lines.front());
        const float left = std::floor((designWidth - 1000.0f) / 2.0f);
        const float bottom = static_cast<float>(top + kLineStep * static_cast<int32_t>(lines.size()) + 6);
        const lk::misc::FloatVector pane[4] = {{left, static_cast<float>(top - 4)},
                                               {left + 1000.0f, static_cast<float>(top - 4)},
                                               {left + 1000.0f, bottom},
                                               {left, bottom}};
        renderer.FillQuad(pane, lk::misc::Color(12, 14, 32, 200));
        int32_t y = top;
        for (const std::u16string& line : lines)
        {
            // The box is 33 wider than the pane on each side (33 + 1000 + 33 = 1066), so it keeps
            // the same centre.
            DrawSampleLine(renderer, m_Font, line.c_str(), {static_cast<int32_t>(left) - 33, y, 1066, 30});
            y += kLineStep;
        }
    }

    // Takes things down against the direction of their links: the view forgets the cursors, the
    // cursors and music go while the view and level still exist, then the level, and last the
    // widgets and the window.
    void Shutdown() override
    {
        if (m_View)
            m_View->SetCursors(nullptr);
        m_Cursors.reset();
        m_Music.reset();
        DropLevel();
        m_Buttons.clear();
        m_Title.reset();
        m_View.reset();
        m_Window.reset();
    }

private:
    // The window covers the design area, so that a message box over it is centred there.
    void Fit(lk::misc::IntVector size)
    {
        const lk::misc::FloatVector wanted{static_cast<float>(size.x), static_cast<float>(size.y)};
        // Draw calls this in each frame; the comparison limits SetSize to real changes.
        if (m_Window && (m_Window->GetSize().x != wanted.x || m_Window->GetSize().y != wanted.y))
            m_Window->SetSize(wanted.x, wanted.y);
    }

    // The button is held twice: by the window as its child, and by m_Buttons, from which Draw lays
    // out the row in the order of the calls. The window must exist by then.
    void AddButton(const char16_t* caption, std::function<void()> onPress)
    {
        lk::gui::WidgetPtr button = new CPageButton(m_Font, caption, std::move(onPress));
        m_Window->AddChild(button);
        m_Buttons.push_back(button);
    }

    // The level goes with its scenes' assets before the data it was built from.
    void DropLevel()
    {
        // The level's play is stopped while the level still exists.
        m_Play.Stop();
        if (m_View)
            m_View->SetLevel(nullptr);
    }

    CSampleApplication* m_App = nullptr;
    lk::fonts::CFont* m_Font = nullptr;
    // The level's outline, or a single message when the level is not registered. Draw picks lines
    // from it by how they begin.
    std::vector<std::u16string> m_Lines;
    std::u16string m_Status = u"Click the door, the exits and the chest: the scene scripts answer";
    std::vector<std::string> m_Events;
    std::u16string m_Source;
    // The first show opens this scene; after that OnHide stores the main scene that was open.
    qe::LevelText m_MainScene{"scene_a"};
    bool m_Overlay = false;
    lk::gui::WindowPtr m_Window;
    boost::intrusive_ptr<CPageQuestView> m_View;
    std::vector<lk::gui::WidgetPtr> m_Buttons;
    lk::gui::WidgetPtr m_Title;
    CLevelPagePlay m_Play;
    game::Listener m_Listener;
    std::unique_ptr<game::CCursorManager> m_Cursors;
    std::unique_ptr<game::CSceneMusic> m_Music;
    // Meaningful only while m_Cursors exists: OnShow saves it and OnHide puts it back.
    bool m_WasSoftwareCursor = false;
    // The miniscenes to open again when the page shows, with their positions.
    std::vector<std::pair<qe::LevelText, lk::misc::FloatVector>> m_Miniscenes;
};
} // namespace

// Returns true only for data that both compiled and passed validation; the caller then owns the
// data and has to release it. On failure error says why, and data that failed validation has
// already been released here.
bool CompileLevel(const lk::fs::CPath& folder, lk::fs::FileData& data, std::string& error)
{
    qe::CLevelCompiler compiler;
    if (compiler.CompileLevelFolder(folder, data) != 0)
    {
        error = compiler.GetError();
        return false;
    }
    if (qe::ValidateLevelData(data.data, data.size, folder.GetNarrow().c_str(), &error) != 0)
    {
        lk::fs::ReleaseFileData(&data);
        return false;
    }
    return true;
}

// The list is taken to run from front to back, so the first hit is the topmost object. Inactive
// objects are skipped, and the children of groups are not visited here. The result is borrowed
// from the list, or null.
const qe::CSceneObject* FindFrontObject(const std::vector<std::unique_ptr<qe::CSceneObject>>& objects,
                                        lk::misc::IntVector point)
{
    for (const std::unique_ptr<qe::CSceneObject>& object : objects)
    {
        if (!object->HasFlag(qe::CSceneObject::kInactive) && object->HitTest(point))
            return object.get();
    }
    return nullptr;
}

namespace
{
// The level line, then per scene its line and, with a script record, the line of its blocks.
std::vector<std::u16string> OutlineLevel(const uint8_t* data, const uint8_t* scriptLevel)
{
    std::vector<std::u16string> lines;
    const qe::CLevelView level(data);
    lines.push_back(lk::Utf8ToWide("Level \"" + std::string(level.GetId().GetText()) + "\" of packages \"" +
                                   std::string(level.GetPackages().GetText()) +
                                   "\": " + std::to_string(level.GetSceneCount()) + " scenes in " +
                                   std::to_string(level.GetDataSize()) + " bytes of level data"));
    // The script's scene records follow the level's scenes.
    qe::CSceneScriptView sceneScript(scriptLevel ? qe::CScriptLevelView(scriptLevel).GetFirstScene().GetRecord()
                                                 : nullptr);
    auto scene = level.GetFirstScene();
    for (uint32_t i = 0; i < level.GetSceneCount(); ++i, scene = scene.GetNext())
    {
        lines.push_back(lk::Utf8ToWide(SceneLine(scene)));
        if (scriptLevel == nullptr)
            continue;
        lines.push_back(lk::Utf8ToWide(BlocksLine(sceneScript)));
        sceneScript = sceneScript.GetNext();
    }
    return lines;
}
} // namespace

std::vector<std::u16string> MakeLevelOutline(const lk::fs::CPath& folder)
{
    lk::fs::FileData data;
    std::string error;
    // The error text becomes the whole outline. No release is needed for data that failed
    // validation, as CompileLevel has done it.
    if (!CompileLevel(folder, data, error))
        return {lk::Utf8ToWide(error)};
    qe::CLevelCompiler compiler;
    lk::fs::FileData script;
    // Doubles as the verdict on the scripts: it is left non-empty when compiling or validating
    // fails, and cleared when validation returns 0.
    std::string scriptError;
    if (compiler.CompileScriptFolder(folder, script) != 0)
        scriptError = compiler.GetError();
    else if (qe::ValidateScriptData(script.data, script.size, folder.GetNarrow().c_str(), &scriptError) == 0)
        scriptError.clear();
    const bool scripts = script.data != nullptr && scriptError.empty();
    // The script record is read from four bytes into the data. Scripts that failed are passed as
    // null, so the level part is still outlined and the error follows as the last line.
    std::vector<std::u16string> lines = OutlineLevel(data.data, scripts ? script.data + 4 : nullptr);
    if (!scriptError.empty())
        lines.push_back(lk::Utf8ToWide(scriptError));
    // Released only now, since OutlineLevel reads both buffers in place.
    lk::fs::ReleaseFileData(&script);
    lk::fs::ReleaseFileData(&data);
    return lines;
}

// Reads the data the description already holds: nothing is compiled, and nothing is released
// because the description keeps it. Without a level id the result is empty.
std::vector<std::u16string> MakeLevelOutline(const qe::CLevelDescription& description)
{
    const qe::LevelText* id = description.GetLevelId();
    if (id == nullptr)
        return {};
    return OutlineLevel(description.GetLevelData().data, description.FindScriptRecord(*id));
}

// The scene keeps the result of the hit test, which is why it is not const: HitTestScript has to
// run before GetHitResult and GetHitTargetScene, and the quest view lets the cursors choose from
// that same result afterwards.
std::string DescribeClick(qe::CScene& scene, lk::misc::IntVector point)
{
    if (scene.HitTestScript(point, qe::LevelText()))
        return "A cheat square: a click runs its block";
    qe::CSceneObject* object = nullptr;
    // Fills object through the reference as well as returning the kind; both are checked before
    // the object is used.
    const int32_t kind = scene.GetHitResult(object);
    if (kind == qe::CScene::kHitNothing || object == nullptr)
        return "";
    const std::string id = object->GetId().c_str();
    const qe::CScene* target = scene.GetHitTargetScene();
    // Used only for the exit and the default case. A missing target scene is written as "?" and
    // not treated as an error.
    const std::string where = target ? std::string(target->GetId().c_str()) : std::string("?");
    switch (kind)
    {
    case qe::CScene::kHitNeedsOtherItem:
        return "1: " + id + " needs an item";
    case qe::CScene::kHitMatchesItem:
        return "2: use the item on " + id;
    case qe::CScene::kHitNeedsNoItem:
        return "3: use " + id;
    case qe::CScene::kHitExit:
        return "4: " + id + " goes to " + where;
    default:
        return "5: " + id + " opens " + where;
    }
}

// The page class is local to this source, so callers create it here and work with it through
// CSamplePage.
std::unique_ptr<CSamplePage> MakeLevelPage()
{
    return std::make_unique<CLevelPage>();
}
