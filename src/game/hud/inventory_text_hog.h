#pragma once
// The panel of a text search ("inventory_text_hog_widget"): a description of the search and the number of objects
// still to find, counted down from 12 by the scripts ("text_hog_decrement") and back to 12 by the custom command
// "text_hog_completed". It slides in and out like the main panel, with its sounds, and saves its scene and count.
#include <cstdint>
#include <string>

#include "game/widgets/slide_widget.h"

namespace qe
{
class CLevel;
class CScene;
} // namespace qe

namespace game
{
class CTextHogInventoryState;

class CInventoryTextHog : public CSlideWidget
{
public:
    static constexpr int32_t kObjectCount = 12;

    CInventoryTextHog();
    ~CInventoryTextHog() override;
    lk::gui::WidgetPtr Clone() const override { return new CInventoryTextHog(*this); }

    // "pressed" of "rise_button" slides the panel the other way; every event then goes on.
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    void SlideOut(bool immediately) override;
    void SlideIn(bool immediately) override;

    // The description of the scene ("pond_hidden" has its own), then the count.
    void SetScene(qe::CScene* scene);
    qe::CScene* GetScene() const { return m_Scene; }
    void RefreshCount();
    int32_t GetCountLeft() const { return m_CountLeft; }

    void SaveState(CTextHogInventoryState& state) const;
    bool RestoreState(const CTextHogInventoryState& state, qe::CLevel* level);

    static constexpr int32_t kPondDescription = 83;
    static constexpr int32_t kDescription = 231;

protected:
    CInventoryTextHog(const CInventoryTextHog& source);

private:
    void Connect();

    int32_t m_CountLeft = kObjectCount;
    qe::CScene* m_Scene = nullptr;
};

lk::gui::WidgetPtr CreateInventoryTextHog();
// Puts "inventory_text_hog_widget" into the widget creators.
void RegisterInventoryTextHogWidgetType();
} // namespace game
