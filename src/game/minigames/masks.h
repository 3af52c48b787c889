#pragma once
// The minigame "masks": light climbs from a lit eye through a column of four rollers to a row of three masks. Each
// roller shows one tray at a time; a tray joins points of its top and bottom edges (0 to 2 on top, 3 to 5 below,
// point k and k + 3 in column k) and shows a glow over every connection the light runs through. The light of eye s
// reaching mask s wins that stage; the three masks are won in turn. Each roller turns with a left and a right
// button. Rollers 2 to 4 are copies of roller 1's pictures ("parts", "glows"); the block's "roller_<i>" lists keep
// a subset of trays per roller and "connections_<tray>" gives a tray's connections.
//
// The board refuses what would break it: a light path stops at an (element, point) it has passed, a connection
// without a glow is logged once and lights nothing, and a roller left without trays leaves the board inert (the
// minigame can still be skipped).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "game/scene/minigame.h"
#include "game/scene/scene_object_widget.h"
#include "game/widgets/layout.h"

namespace qe
{
class CClipObject;
class CGroupObject;
class CScene;
class CSceneObject;
class CVideoObject;
} // namespace qe

namespace game
{
class CMasks : public CMinigame
{
public:
    static constexpr const char* kName = "masks";
    // The GUI template of every glow, mask and eye: its fade times.
    static constexpr const char* kLookTemplate = "24_masks_glow";
    static constexpr int32_t kRollerCount = 4;
    static constexpr int32_t kColumnCount = 3;
    static constexpr int32_t kPointCount = 6;
    static constexpr uint32_t kSpinMs = 700;
    // How far rollers 2, 3 and 4 stand below roller 1 in the art (scene units): gaps of 85, 84 and 82.
    static constexpr std::array<float, kRollerCount - 1> kRollerOffsets{85.0f, 169.0f, 251.0f};

    using Look = CSceneObjectWidget<CLayout<lk::gui::CWidget>>;
    using LookPtr = boost::intrusive_ptr<Look>;
    using Button = CSceneObjectWidget<CLayout<lk::gui::CButtonWidget>>;
    using PointPair = std::pair<int32_t, int32_t>;
    using GlowMap = std::map<PointPair, LookPtr>;
    // The (element, point) entries a light path has passed.
    using LightPath = std::set<std::pair<const void*, int32_t>>;

    // The pair a point token names: one character d gives (d, d), a longer token its first and third characters
    // in ascending order; false when a point lies outside 0 to 5.
    static bool ReadPointToken(std::string_view token, PointPair& pair);
    // The decimal value at the start of the text (blanks, a sign, digits); 0 without digits; saturated.
    static int32_t ReadDecimal(std::string_view text);
    // A roller list's words: a word with a hyphen is the range between the values before and after it.
    struct TrayList
    {
        std::vector<std::pair<int32_t, int32_t>> m_Ranges;
        bool Contains(int32_t number) const;
    };
    static TrayList ReadTrayList(std::string_view text);

    class Lightable
    {
    public:
        // Light entering at the point: a path of its own.
        void Light(int32_t point)
        {
            LightPath path;
            Enter(point, path);
        }
        virtual void Enter(int32_t point, LightPath& path) = 0;
        virtual void Unlight(bool propagateUp, bool instant) = 0;

        Lightable* m_Upper = nullptr;
        Lightable* m_Lower = nullptr;

    protected:
        ~Lightable() = default;
    };

    class Tray final : public Lightable
    {
    public:
        void Enter(int32_t point, LightPath& path) override;
        void Unlight(bool propagateUp, bool instant) override;
        // A later word overwrites what an earlier one set for the same point.
        void ParseConnections(std::string_view text);
        Tray* StepForward() { return StepTo(m_Next); }
        Tray* StepBackward() { return StepTo(m_Prev); }

        qe::CSceneObject* m_Object = nullptr;
        int32_t m_Number = 0;
        GlowMap* m_Glows = nullptr;
        std::map<int32_t, int32_t> m_Connections;
        Tray* m_Next = nullptr;
        Tray* m_Prev = nullptr;

    private:
        Tray* StepTo(Tray* next);
        // Connections without a glow, reported once.
        std::set<PointPair> m_Reported;
    };

    class Masks final : public Lightable
    {
    public:
        void Enter(int32_t point, LightPath& path) override;
        void Unlight(bool propagateUp, bool instant) override;

        std::function<void(int32_t)> m_OnLit;
        std::vector<Look*> m_MaskWidgets;
        std::array<std::vector<Look*>, kColumnCount> m_Lights;
    };

    struct Roller
    {
        // One glow per object, keyed by its id's pair; a later object of a pair wins.
        void BuildGlows(qe::CScene* scene, const std::vector<std::unique_ptr<qe::CSceneObject>>& objects);
        void BuildTrays(const std::vector<std::unique_ptr<qe::CSceneObject>>& objects);
        void Relink();
        // Copies of the source's groups drawn just below them, with the source's connections.
        void CloneFrom(const Roller& source, qe::CScene* scene);
        void KeepOnly(const TrayList& list);
        void RotateForward();
        void RotateBackward();
        void StopSpins();
        void Offset(const lk::misc::FloatVector& offset);
        void Rotate(bool forward);

        std::vector<Tray> m_Trays;
        GlowMap m_Glows;
        qe::CGroupObject* m_PartsGroup = nullptr;
        qe::CGroupObject* m_GlowsGroup = nullptr;
        Tray* m_Current = nullptr;
        qe::CVideoObject* m_SpinLeft = nullptr;
        qe::CVideoObject* m_SpinRight = nullptr;
    };

    CMasks(const Name& name, gamestate::ISavable* parentState);
    ~CMasks() override;

    // The block's commands first, then the base's skip; nothing once completed.
    void Skip() override;

    void OnStarted();
    void SetStage(uint32_t stage);
    void OnMaskLit(int32_t column);
    void OnGlowShown(int32_t column);
    // Roller index 0 to 3.
    void OnLeftPressed(int32_t roller);
    void OnRightPressed(int32_t roller);
    void OnSpinDone(int32_t roller);
    void SetButtonsDisabled(bool disabled);

    int32_t GetStage() const { return m_Stage; }
    bool IsWinning() const { return m_Winning; }
    // False when a roller kept no tray: nothing lights and the buttons do nothing.
    bool HasBoard() const { return m_HasBoard; }
    uint32_t GetFadeTime() const { return m_Fade; }
    Roller& GetRoller(int32_t index) { return m_Rollers[static_cast<size_t>(index)]; }
    Masks& GetTopMasks() { return m_TopMasks; }
    Masks& GetBottomMasks() { return m_BottomMasks; }
    // The buttons of the roller (0 to 3): left, right.
    std::pair<Button*, Button*> GetButtons(int32_t roller) const { return m_Buttons[static_cast<size_t>(roller)]; }
    CLayoutWidget* GetActionHost() const { return m_Host.get(); }

    // Links the column: the masks, each roller's front tray top to bottom, the eyes.
    static void LinkColumn(std::array<Roller, kRollerCount>& rollers, Masks& top, Masks& bottom);

protected:
    void Setup() override;

private:
    // A look over the scene object of that name (a point naming a group's child), templated and in the tree.
    Look* MakeLook(const char* stem, int32_t number);
    void Turn(int32_t roller, bool forward);

    std::array<Roller, kRollerCount> m_Rollers;
    Masks m_TopMasks;
    Masks m_BottomMasks;
    int32_t m_Stage = 0;
    // Set while a won stage runs: turns ending meanwhile leave the buttons and the light alone.
    bool m_Winning = false;
    bool m_HasBoard = false;
    uint32_t m_Fade = static_cast<uint32_t>(CLayout<lk::gui::CWidget>::kDefaultFadeMs);
    boost::intrusive_ptr<CLayoutWidget> m_Host;
    qe::CClipObject* m_GlowSound = nullptr;
    qe::CClipObject* m_RotateSound = nullptr;
    std::array<std::pair<Button*, Button*>, kRollerCount> m_Buttons{};
};

qe::CMinigameBase* CreateMasksMinigame(const qe::LevelText& name);
void RegisterMasksMinigame();
} // namespace game
