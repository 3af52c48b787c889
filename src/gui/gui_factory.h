#pragma once
// GUI templates: every "Gui" asset is loaded into one settings tree whose "GUI" group holds the templates by id
// (folders named "gui_group" to any depth) and whose "GUITemplates" group holds the shared templates handed to
// widgets with every template. Template ids are global over all loaded assets. The factory also creates windows
// step by step: their packages load, the template is applied, then their widgets prefetch one per frame.
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/settings/settings.h"
#include "gui/window.h"
#include "res/resource_factory.h"

namespace lk::gui
{
// Asks the widgets of a tree to prefetch their assets, one per step.
class CWidgetPrefetcher
{
public:
    void Start(CBaseWidget* root);
    // True once every widget answered that it is ready.
    [[nodiscard]] bool Step();
    void Clear();
    // The widget and its shown, open children's subtrees.
    void AddWidgetTree(CBaseWidget* widget);

private:
    std::vector<boost::intrusive_ptr<CBaseWidget>> m_Widgets;
    size_t m_Cursor = 0;
    bool m_Done = false;
};
} // namespace lk::gui

namespace lk::res
{
using GuiWindowPtr = boost::intrusive_ptr<lk::gui::CWindow>;

class IWindowRequestListener
{
public:
    virtual ~IWindowRequestListener() = default;
    virtual void OnRequestStarted(GuiWindowPtr window) = 0;
    virtual void OnWindowReady(GuiWindowPtr window) = 0;
    virtual void OnRequestCancelled(GuiWindowPtr window) = 0;
};

class CGuiFactory : public CResourceFactory, public CFactorySingleton<CGuiFactory>
{
public:
    using PrototypeCreator = std::function<lk::gui::WidgetPtr()>;

    CGuiFactory();
    ~CGuiFactory() override;

    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds, const lk::String<char, 88>& id) override;
    [[nodiscard]] Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    bool IsLoaded(const lk::String<char, 88>& name) override { return m_Assets.count(name) != 0; }
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    [[nodiscard]] Result ReleaseResource(const lk::String<char, 88>& name) override;
    void ReleaseAllResources() override;
    void Update() override;

    // Configures the widget from the template of that id; false for a null widget or an unknown id.
    [[nodiscard]] bool LoadWidgetTemplate(const lk::String<char, 88>& templateId, lk::gui::CBaseWidget* widget);
    // The same for a window, then its template hook.
    [[nodiscard]] bool ApplyTemplate(const lk::String<char, 88>& templateId, const lk::gui::WindowPtr& window);
    lk::gui::WidgetPtr GetPrototype(const lk::String<char, 88>& templateId);

    // Starts creating the window: false for an empty id, a null window or an unknown template. An older request
    // for the same window is cancelled first.
    [[nodiscard]] bool CreateWindowAsync(const lk::String<char, 88>& templateId, const GuiWindowPtr& window,
                           const std::shared_ptr<IWindowRequestListener>& listener);
    // Every request of the template id (every request for an empty id).
    void CancelWindowRequests(const lk::String<char, 88>& templateId);
    // The first request of the window (the first request at all for null).
    void CancelWindowRequest(const lk::gui::CWindow* window);

    // Access to one templates asset, loaded on demand through the resource manager.
    [[nodiscard]] Result EnsureLoaded(const lk::String<char, 88>& assetId);
    lk::core::CSettingsGroup* GetRoot(const lk::String<char, 88>& assetId);
    lk::core::CSettingsGroup* GetGuiTemplates(const lk::String<char, 88>& assetId);
    bool GetGroups(const lk::String<char, 88>& assetId, lk::core::CSettingsGroup*& root,
                   lk::core::CSettingsGroup*& guiTemplates);
    const lk::core::CSettingsGroup* FindGuiGroup(const lk::String<char, 88>& assetId, const char* elementName,
                                                 const std::string& idValue, bool recursive);
    [[nodiscard]] bool FindGuiGroup(const lk::String<char, 88>& assetId, const char* elementName, const std::string& idValue,
                      bool recursive, const lk::core::CSettingsGroup*& group, lk::core::CSettingsGroup*& guiTemplates);
    [[nodiscard]] bool CloneGroups(const lk::String<char, 88>& assetId, lk::core::CSettingsGroup& root,
                     lk::core::CSettingsGroup& guiTemplates);

    static std::map<lk::String<char, 88>, PrototypeCreator>& GetPrototypeCreators();

private:
    struct TemplateEntry
    {
        const lk::core::CSettingsGroup* group = nullptr;
        lk::gui::WidgetPtr prototype;
        bool prototypeBuilt = false;
    };
    struct Templates
    {
        std::unique_ptr<lk::core::CSettings> root;
        lk::core::CSettingsGroup* guiTemplates = nullptr;
        std::map<lk::String<char, 88>, TemplateEntry> templates;
    };
    struct WindowRequest
    {
        lk::String<char, 88> templateId;
        GuiWindowPtr window;
        std::shared_ptr<IWindowRequestListener> listener;
        std::shared_ptr<lk::gui::CWidgetPrefetcher> prefetcher;
    };

    [[nodiscard]] Result LoadTemplatesAsset(const CXmlAssetDesc& desc, const AssetData* data);
    static void IndexGroup(Templates& record, const lk::core::CSettingsGroup& group);
    void BuildPrototypes(Templates& record);
    Templates* FindTemplates(const lk::String<char, 88>& templateId);
    Templates* FindAsset(const lk::String<char, 88>& assetId);
    void Cancel(std::list<WindowRequest>::iterator request);

    std::map<lk::String<char, 88>, Templates> m_Assets;
    std::list<WindowRequest> m_WindowRequests;
};
} // namespace lk::res
