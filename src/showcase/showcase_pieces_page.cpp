// The scene pieces page: a quest view of its own shows the scene "pieces" of `pieces/level.xml`, and widgets bound to
// its pictures play on it. The portrait is carried by a scene-object widget that glides to and fro and fades out and
// in with it; the two gems are drag pieces confined to the board's frame, each placed only when dropped on its own
// mark (the gem then shows on the mark), any other drop sending it home. When both are placed they come back after
// a pause. The page's window stands for the game window while the page is shown.
#include "showcase/showcase_pieces_page.h"

#include <cmath>
#include <memory>

#include "core/diag/log.h"
#include "core/fs/path.h"
#include "game/base/game_interfaces.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_object_drag_widget.h"
#include "game/scene/scene_object_widget.h"
#include "game/widgets/custom_action.h"
#include "gui/window.h"
#include "qe/actions/action.h"
#include "qe/actions/basic_actions.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"

namespace
{
using lk::misc::FloatVector;

// The quest view covers the screen from its corner, as the game window's does: its points are the screen's.
constexpr FloatVector kScreen{1920.0f, 1080.0f};
constexpr uint32_t kGlideMs = 2000;
constexpr float kGlideDistance = 300.0f;
constexpr uint32_t kResetMs = 1500;

class CPiecesPage : public CShowcasePage
{
public:
    ~CPiecesPage() override { Release(); }
    std::u16string GetTitle() const override { return u"Scene pieces"; }
    void Init(CShowcaseApplication& app) override;
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    void OnShow() override
    {
        if (m_Window)
            game::SetGameWindowInterface(m_Window.get());
    }
    void OnHide() override { LetGoOfTheGameWindow(); }
    void Draw(lk::graphics::CRenderer& /*renderer*/) override {}
    void Shutdown() override { Release(); }

private:
    // The game window of the page's widgets: the root of their tree and its quest view.
    class CPageWindow : public lk::gui::CWindow, public game::IGameWindow
    {
    public:
        explicit CPageWindow(CPiecesPage* page) : m_Page(page) {}
        void UpdateCursor() override {}
        void GoToMainMenu() override {}
        bool IsBusy() const override { return false; }
        game::CActiveObject* GetActiveObject() const override { return nullptr; }
        lk::gui::CBaseWidget* GetRootWidget() override { return this; }
        game::CQuestView* GetQuestView() const override { return m_View.get(); }
        void OnUpdate() override
        {
            lk::gui::CWindow::OnUpdate();
            m_Page->m_Actions.Update();
        }

        boost::intrusive_ptr<game::CQuestView> m_View;

    private:
        CPiecesPage* m_Page;
    };

    void LetGoOfTheGameWindow()
    {
        if (m_Window && game::GetGameWindowInterface() == m_Window.get())
            game::SetGameWindowInterface(nullptr);
    }
    void Release()
    {
        m_Actions.StopAll();
        LetGoOfTheGameWindow();
        m_Plate.reset();
        m_Pieces[0].reset();
        m_Pieces[1].reset();
        if (m_Window)
        {
            // The widgets bound to the scene go before the view that owns it.
            m_Window->RemoveAllChildren(false);
            m_Window->m_View.reset();
        }
        m_Window.reset();
        m_Description.reset();
    }
    // Across and back, fading out at the far end and in again on the way home.
    void Glide(int direction);
    void Piece(int index, const char* object, const char* spot);
    void OnPlaced();

    std::unique_ptr<qe::CLevelDescription> m_Description;
    boost::intrusive_ptr<CPageWindow> m_Window;
    boost::intrusive_ptr<game::CSceneObjectWidget<game::CLayoutWidget>> m_Plate;
    boost::intrusive_ptr<game::CSceneObjectDragWidget> m_Pieces[2];
    qe::CScene* m_Scene = nullptr;
    int m_Placed = 0;
    qe::actions::CActionList m_Actions;
};

void CPiecesPage::Init(CShowcaseApplication& /*app*/)
{
    // The level's objects read their records from the description's data as long as they live.
    m_Description = std::make_unique<qe::CLevelDescription>();
    if (!m_Description->LoadFromPath(lk::fs::CPath::FromNarrow("pieces/level.xml")))
    {
        LK_LOG("game", 3, "the scene pieces page has no level (pieces/level.xml)");
        return;
    }
    boost::intrusive_ptr<CPageWindow> window(new CPageWindow(this));
    window->SetSize(kScreen.x, kScreen.y);
    window->m_View = new game::CQuestView();
    window->AddChild(window->m_View);
    window->m_View->SetSize(kScreen.x, kScreen.y);
    window->m_View->SetGameWindow(window.get());
    window->m_View->SetLevel(m_Description->CreateLevel(nullptr, nullptr));
    m_Window = window;
    game::SetGameWindowInterface(window.get());
    window->m_View->OpenSceneByName(qe::LevelText("pieces"), true);
    m_Scene = window->m_View->GetCurrentScene();
    if (!m_Scene)
    {
        LK_LOG("game", 3, "the scene pieces page's scene does not open");
        return;
    }
    // The widgets stand in the window, over the view.
    m_Plate = new game::CSceneObjectWidget<game::CLayoutWidget>(m_Scene);
    m_Plate->SetCentered(false);
    m_Plate->SetFadeIn(500);
    m_Plate->SetFadeOut(500);
    window->AddChild(m_Plate);
    m_Plate->BindObject(lk::String<char, 88>("plate"), true);
    Piece(0, "piece_red", "spot_red");
    Piece(1, "piece_blue", "spot_blue");
    Glide(1);
}

void CPiecesPage::Piece(int index, const char* object, const char* spot)
{
    boost::intrusive_ptr<game::CSceneObjectDragWidget> piece(new game::CSceneObjectDragWidget(m_Scene));
    piece->SetId(lk::String<char, 88>(object));
    piece->SetCentered(false);
    m_Window->AddChild(piece);
    piece->BindObject(lk::String<char, 88>(object), true);
    piece->SetArea(lk::String<char, 88>("frame"));
    piece->SetDestination(m_Scene->FindObject(qe::LevelText(spot)));
    piece->m_EventMask = lk::gui::kEventMouseUp;
    piece->SetPlacedCallback([this] { OnPlaced(); });
    m_Pieces[index] = piece;
}

void CPiecesPage::OnPlaced()
{
    if (++m_Placed < 2)
        return;
    m_Placed = 0;
    m_Actions.Add(new game::CAction<qe::actions::CDelayAction>(
                      kResetMs,
                      [this](game::CAction<qe::actions::CDelayAction>&) {
                          for (const char* spot : {"spot_red", "spot_blue"})
                          {
                              qe::CSceneObject* o = m_Scene->FindObject(qe::LevelText(spot));
                              o->SetFlags(o->GetFlags() | qe::CSceneObject::kHidden);
                          }
                          for (const auto& piece : m_Pieces)
                              piece->Show();
                      }),
                  nullptr, nullptr, true);
}

void CPiecesPage::Glide(int direction)
{
    if (!m_Plate)
        return;
    const FloatVector start = m_Plate->GetPosition();
    auto* glide = new game::CAction<game::CCustomAction>(
        kGlideMs,
        [this, start, direction](float progress) {
            m_Plate->SetPositionXY(start.x + static_cast<float>(direction) * kGlideDistance * progress, start.y);
        },
        [this, direction](game::CAction<game::CCustomAction>&) {
            if (direction > 0)
                m_Plate->Hide();
            else
                m_Plate->Show();
            Glide(-direction);
        });
    m_Actions.Add(glide, nullptr, nullptr, true);
}
} // namespace

std::unique_ptr<CShowcasePage> MakePiecesPage()
{
    return std::make_unique<CPiecesPage>();
}
