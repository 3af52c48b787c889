#pragma once
// What the HUD shows of a hidden-object search: the list of objects to find as words ("hog_text_list_with_scroll_
// widget", one entry per text, counted while more than one object of it is left) or as silhouettes
// ("hog_shape_list_widget", one per object, turning into the picture once taken); the reward panel
// ("hog_reward_widget") whose release anywhere takes the reward. The entries follow their objects' flags every frame.
#include <string>
#include <vector>

#include "core/misc/color.h"
#include "game/widgets/layout.h"
#include "game/widgets/slide_widget.h"

namespace lk::gui
{
class CImageWidget;
class CLabelWidget;
} // namespace lk::gui

namespace qe
{
class CSceneObject;
} // namespace qe

namespace game
{
class CListBoxWidget;

class CHogListItemWidget : public CLayoutWidget
{
public:
    void OnUpdate() override;
    virtual void SetObject(qe::CSceneObject* object);
    virtual void Refresh() = 0;
    // The entry object's property that names its picture.
    virtual lk::String<char, 88> GetKey() const = 0;
    qe::CSceneObject* GetObject() const { return m_Object; }

protected:
    qe::CSceneObject* m_Object = nullptr;
};

class CHogShapeListItemWidget : public CHogListItemWidget
{
public:
    lk::gui::WidgetPtr Clone() const override { return new CHogShapeListItemWidget(*this); }
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    void OnUpdate() override;
    void Refresh() override;
    lk::String<char, 88> GetKey() const override;

private:
    lk::gui::CImageWidget* m_Shape = nullptr;
    lk::gui::CImageWidget* m_Found = nullptr;
};

class CHogTextListItemWidget : public CHogListItemWidget
{
public:
    lk::gui::WidgetPtr Clone() const override { return new CHogTextListItemWidget(*this); }
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    void OnUpdate() override;
    // One more object of the entry's text.
    void SetObject(qe::CSceneObject* object) override;
    // Drops the taken objects, then colours and labels the entry by those left.
    void Refresh() override;
    lk::String<char, 88> GetKey() const override;
    // The entry stands for objects of this object's text (one left at least).
    bool Matches(const qe::CSceneObject& object) const;
    const std::vector<qe::CSceneObject*>& GetObjects() const { return m_Objects; }
    lk::gui::CLabelWidget* GetLabel() const { return m_Label; }

private:
    lk::gui::CLabelWidget* m_Label = nullptr;
    lk::misc::Color m_DefaultColor{255, 255, 255, 255};
    lk::misc::Color m_DisabledColor{255, 255, 255, 255};
    lk::misc::Color m_TakenColor{255, 255, 255, 255};
    std::vector<qe::CSceneObject*> m_Objects;
    std::u16string m_Text;
    std::u16string m_Shown;
};

class CHogListWidget : public CSlideWidget
{
public:
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    virtual void AddObject(qe::CSceneObject* object);
    // A new entry loaded from the list's entry element.
    virtual boost::intrusive_ptr<CHogListItemWidget> CreateItem() = 0;
    void Clear();
    CListBoxWidget* GetItems() const { return m_Items; }
    // The scroll marks by the entry list's scroll state; untouched unless both are there.
    void UpdateArrows();

protected:
    // Loads the entry from the list template's element of that name (an empty one without it).
    void LoadItem(CHogListItemWidget& item, const char* element) const;
    void AppendItem(const boost::intrusive_ptr<CHogListItemWidget>& item, qe::CSceneObject* object);

    CListBoxWidget* m_Items = nullptr;
    const lk::core::CSettingsGroup* m_Templates = nullptr;
};

class CHogShapeListWidget : public CHogListWidget
{
public:
    lk::gui::WidgetPtr Clone() const override { return new CHogShapeListWidget(*this); }
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    // One entry per object.
    void AddObject(qe::CSceneObject* object) override;
    boost::intrusive_ptr<CHogListItemWidget> CreateItem() override;
};

class CHogTextListWidget : public CHogListWidget
{
public:
    lk::gui::WidgetPtr Clone() const override { return new CHogTextListWidget(*this); }
    // Objects of one text share the first entry that still matches.
    void AddObject(qe::CSceneObject* object) override;
    boost::intrusive_ptr<CHogListItemWidget> CreateItem() override;
};

class CHogRewardWidget : public CLayoutWidget
{
public:
    lk::gui::WidgetPtr Clone() const override { return new CHogRewardWidget(*this); }
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    // A release anywhere on the reward presses "take_reward".
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    // Its picture (the group's image "object") and its label.
    void SetReward(qe::CSceneObject* reward);
    qe::CSceneObject* GetReward() const { return m_Reward; }

private:
    qe::CSceneObject* m_Reward = nullptr;
};

// Puts the three types and the highlight ("hog_active_object_widget") into the widget creators.
void RegisterHogListWidgetTypes();
} // namespace game
