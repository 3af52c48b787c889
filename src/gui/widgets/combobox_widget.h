#pragma once
// The stock drop-down choice: a label showing the chosen text beside a drop button, and a list below them while
// open. Picking a line closes the list, puts the line's text into the label and tells the parent
// "line_selected". The combo box sees every press, so a press anywhere else closes its list.
#include <cstdint>
#include <string>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "gui/base_widget.h"
#include "gui/widgets/button_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "gui/widgets/list_widget.h"

namespace lk::gui
{
class CComboBoxWidget : public CWidget
{
public:
    explicit CComboBoxWidget(const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                             uint32_t eventMask = 0);
    ~CComboBoxWidget() override;

    // Handed to the list.
    int32_t GetLineCount() const { return m_List->GetLineCount(); }
    void AddLine(const std::u16string& text) { m_List->AddLine(text); }
    std::u16string GetLineText(int32_t index) const { return m_List->GetLineText(index); }
    int32_t FindLine(const std::u16string& text) const { return m_List->FindLine(text); }
    void SetLineText(int32_t index, const std::u16string& text) { m_List->SetLineText(index, text); }
    void RemoveLine(int32_t index) { m_List->RemoveLine(index); }
    int32_t GetSelected() const { return m_List->GetSelected(); }

    // Empties the list and the label; tells the parent.
    void Clear();
    // With notify the list's event does the rest; without, the list closes and the label shows the selected
    // line, quietly.
    void SetSelected(int32_t index, bool notify);
    // The label shows the text; tells the parent.
    void SetText(const std::u16string& text);
    std::u16string GetText() const { return m_Label->GetText(); }
    // Opening tells the parent "list_showed".
    void ShowList(bool open);
    bool IsListOpen() const;
    virtual void NotifyLineSelected();

    // The height is the button's, and the list's while it is open.
    void SetSize(float width, float height) override;
    lk::misc::FloatVector GetPreferredSize() const override;
    void OnEvent(const std::string& name, CBaseWidget* sender) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    // The element's "combobox_template" names the template; the button, label and list load from that template
    // itself. The element gives "list_height", its "strings" and "selected".
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    WidgetPtr Clone() const override { return new CComboBoxWidget(*this); }
    void OnCloned(const CBaseWidget& source) override;
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    const boost::intrusive_ptr<CLabelWidget>& GetLabel() const { return m_Label; }
    const boost::intrusive_ptr<CButtonWidget>& GetButton() const { return m_Button; }
    const boost::intrusive_ptr<CImageWidget>& GetBack() const { return m_Back; }
    const boost::intrusive_ptr<CListWidget>& GetList() const { return m_List; }

protected:
    // The sounds; the parts are found among the copied children.
    CComboBoxWidget(const CComboBoxWidget& source);

private:
    boost::intrusive_ptr<CLabelWidget> m_Label;
    boost::intrusive_ptr<CButtonWidget> m_Button;
    boost::intrusive_ptr<CImageWidget> m_Back;
    boost::intrusive_ptr<CListWidget> m_List;
    lk::String<char, 88> m_OpenSound;
    lk::String<char, 88> m_SelectSound;
};
} // namespace lk::gui
