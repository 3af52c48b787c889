/*
 * Turns GUI assets into a searchable set of widget templates and builds windows from them over
 * several updates. A loaded asset becomes one record in m_Assets: the settings tree, a pointer to
 * its shared templates, and an index from template id to a group inside that tree. Lookups by
 * template id walk the loaded records in id order, while lookups by asset id load the asset when
 * it is absent. A window request waits in m_WindowRequests and advances when Update is called:
 * packages first, then the template, then the prefetcher.
 */
#include "gui/gui_factory.h"

#include "core/diag/log.h"
#include "core/system/engine_constants.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"

namespace lk::gui
{
// Clear runs first because AddWidgetTree appends to the list. A null root leaves the list empty,
// which counts as done, so the first Step returns true.
void CWidgetPrefetcher::Start(CBaseWidget* root)
{
    Clear();
    AddWidgetTree(root);
    m_Cursor = 0;
    m_Done = m_Widgets.empty();
}

// Asks one widget per call, the one at the cursor. With three widgets the third ready answer moves
// the cursor to 3, which equals the list size, so that same call drops the widget references and
// returns true. Before Start, or after Clear, it returns false because nothing has marked the list
// done.
bool CWidgetPrefetcher::Step()
{
    if (!m_Done && m_Cursor < m_Widgets.size())
    {
        // A widget that is not ready is asked again at the next step.
        if (m_Widgets[m_Cursor]->Prefetch())
        {
            ++m_Cursor;
            m_Done = m_Cursor == m_Widgets.size();
            if (m_Done)
                m_Widgets.clear();
        }
    }
    return m_Done;
}

void CWidgetPrefetcher::Clear()
{
    m_Widgets.clear();
    m_Cursor = 0;
    m_Done = false;
}

// Stores a parent before its children and holds a reference to each, so a widget taken out of the
// tree meanwhile stays alive. The flags are tested on children alone: a hidden root is still
// added, while a hidden child is left out with its whole subtree.
void CWidgetPrefetcher::AddWidgetTree(CBaseWidget* widget)
{
    if (!widget)
        return;
    m_Widgets.emplace_back(widget);
    for (const WidgetPtr& child : widget->GetChildren())
    {
        if (child->GetFlags() & (CBaseWidget::kHidden | CBaseWidget::kClosed))
            continue;
        AddWidgetTree(child.get());
    }
}
} // namespace lk::gui

namespace lk::res
{
namespace
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;

const SettingsName kGuiTemplatesName("GUITemplates");
const SettingsName kGuiName("GUI");
const SettingsName kGuiGroupName("gui_group");
const SettingsName kIdName("id");
} // namespace

CGuiFactory::CGuiFactory() : CResourceFactory(lk::core::kAssetTypeGui) {}

CGuiFactory::~CGuiFactory()
{
    // Inside a destructor this call runs this class's version, which tells the listeners that
    // their requests are cancelled. The clear after it drops, without notice, a request that a
    // listener queued from that callback.
    ReleaseAllResources();
    m_WindowRequests.clear();
}

// The map is created on the first call, so a creator can be registered during static
// initialization whatever the order of the source files. It has to be there before an asset with
// its template id loads, since prototypes are built during loading.
std::map<lk::String<char, 88>, CGuiFactory::PrototypeCreator>& CGuiFactory::GetPrototypeCreators()
{
    static std::map<lk::String<char, 88>, PrototypeCreator> creators;
    return creators;
}

// Takes over the descriptor and the data and gives both up on every path, including the refused
// ones. An id that is already loaded is turned away before its type is looked at, so a live record
// is not replaced.
Result CGuiFactory::OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    Result result = kOk;
    if (IsLoaded(desc->GetId()))
    {
        result = kAlreadyPresent;
    }
    else if (desc->GetType().Equals(lk::core::kAssetTypeGui))
    {
        result = LoadTemplatesAsset(*desc, data.get());
    }
    else
    {
        LK_LOG("res", 3, "CCGuiFactory::OnNewResource called with invalid asset: %s", desc->GetId().c_str());
        result = kInvalidAsset;
    }
    // The settings tree keeps copies of everything it needs.
    ReleaseAssetDesc(desc);
    static_cast<void>(CResourceManager::FreeAssetData(std::move(data), true));
    return result;
}

// Creates the record once both files have been read into one tree and the shared templates were
// found; a failure before that leaves m_Assets as it was.
Result CGuiFactory::LoadTemplatesAsset(const CXmlAssetDesc& desc, const AssetData* data)
{
    auto root = std::make_unique<lk::core::CSettings>();
    for (uint32_t i = 0; i < 2; ++i)
    {
        // A missing second file fails like an unreadable one.
        const bool present = data && i < data->count && data->files[i].data != nullptr;
        if (!present || !root->LoadXmlBuffer(data->files[i].data, data->files[i].size))
        {
            LK_LOG("res", 3, "GUI asset '%s': file %u is missing or not a settings document", desc.GetId().c_str(),
                   i + 1);
            return kBadData;
        }
    }
    CSettingsGroup* guiTemplates = root->FindGroup(kGuiTemplatesName, false);
    if (!guiTemplates)
    {
        LK_LOG("res", 3, "GUI asset '%s' has no \"GUITemplates\"", desc.GetId().c_str());
        return kInvalidAsset;
    }
    // guiTemplates points into the tree. Moving the unique_ptr leaves the tree at its address, so
    // the pointer stays valid for as long as the record keeps root.
    Templates& record = m_Assets[desc.GetId()];
    record.root = std::move(root);
    record.guiTemplates = guiTemplates;
    // An asset without "GUI" has no templates.
    if (const CSettingsGroup* gui = record.root->FindGroup(kGuiName, false))
        IndexGroup(record, *gui);
    // Has to follow the insertion and the indexing, because BuildPrototypes finds its source
    // through FindTemplates, which searches m_Assets.
    BuildPrototypes(record);
    return kOk;
}

// Flattens the folders: the id alone is the key, so equal ids in different folders meet in one
// entry. The entry points at the group in the tree and does not copy it.
void CGuiFactory::IndexGroup(Templates& record, const CSettingsGroup& group)
{
    for (const lk::core::SettingsGroupPtr& child : group.GetChildren())
    {
        if (child->GetName() == kGuiGroupName)
        {
            IndexGroup(record, *child);
            continue;
        }
        // A later template of the same id replaces an earlier one.
        TemplateEntry& entry = record.templates[lk::String<char, 88>(child->GetValue(kIdName))];
        entry.group = child.get();
        entry.prototype.reset();
        entry.prototypeBuilt = false;
    }
}

// Builds a widget for a registered name that is also a template id in this record. The source is
// the asset that wins the id, not necessarily this one: with "a" and "b" both holding the id,
// loading "b" fills its entry from the group and shared templates of "a". The widget is kept even
// if its loading reports a failure.
void CGuiFactory::BuildPrototypes(Templates& record)
{
    for (const auto& [name, creator] : GetPrototypeCreators())
    {
        const auto entry = record.templates.find(name);
        if (entry == record.templates.end() || !creator)
            continue;
        lk::gui::WidgetPtr widget = creator();
        if (!widget)
            continue;
        if (Templates* holder = FindTemplates(name))
        {
            const lk::gui::TemplateLoadContext context{holder->guiTemplates};
            static_cast<void>(widget->LoadFromTemplate(*holder->templates[name].group, &context));
            if (auto* window = dynamic_cast<lk::gui::CBaseWindow*>(widget.get()))
                window->OnTemplateApplied();
        }
        entry->second.prototype = widget;
        entry->second.prototypeBuilt = true;
    }
}

CGuiFactory::Templates* CGuiFactory::FindTemplates(const lk::String<char, 88>& templateId)
{
    // Assets in ascending id order: the smallest asset id wins a clash.
    for (auto& [assetId, record] : m_Assets)
    {
        if (record.templates.count(templateId) != 0)
            return &record;
    }
    return nullptr;
}

// True means that the template was found; the result of the widget's own loading is dropped. The
// shared templates are taken from the same record as the group. The index lookup cannot insert an
// entry, as FindTemplates has just seen the id there.
bool CGuiFactory::LoadWidgetTemplate(const lk::String<char, 88>& templateId, lk::gui::CBaseWidget* widget)
{
    if (!widget)
        return false;
    Templates* record = FindTemplates(templateId);
    if (!record)
        return false;
    const lk::gui::TemplateLoadContext context{record->guiTemplates};
    static_cast<void>(widget->LoadFromTemplate(*record->templates[templateId].group, &context));
    return true;
}

bool CGuiFactory::ApplyTemplate(const lk::String<char, 88>& templateId, const lk::gui::WindowPtr& window)
{
    if (!window || !LoadWidgetTemplate(templateId, window.get()))
        return false;
    window->OnTemplateApplied();
    return true;
}

// Hands out the stored widget itself, not a copy, so callers share its state. The closed flag is
// taken off at each request, which lets a prototype that was closed earlier be shown again. Unlike
// FindTemplates, the search passes over an asset whose entry has no prototype.
lk::gui::WidgetPtr CGuiFactory::GetPrototype(const lk::String<char, 88>& templateId)
{
    for (auto& [assetId, record] : m_Assets)
    {
        const auto entry = record.templates.find(templateId);
        if (entry == record.templates.end() || !entry->second.prototype)
            continue;
        const lk::gui::WidgetPtr& prototype = entry->second.prototype;
        prototype->SetFlags(prototype->GetFlags() & ~lk::gui::CBaseWidget::kClosed);
        return prototype;
    }
    return nullptr;
}

Result CGuiFactory::CollectDependencies(std::vector<lk::String<char, 88>>& outIds, const lk::String<char, 88>& id)
{
    if (id.empty())
        return kNotAvailable;
    CResourceManager* manager = CResourceManager::GetInstance();
    // The asset must not be loaded yet: it is loaded here for the walk.
    if (!manager || manager->LoadAsset(id) != kOk)
        return kFail;
    Templates* record = FindAsset(id);
    if (!record)
        return kFail;
    // The ids are copied first, so the walk holds no iterator into the record while windows are
    // being built from its templates.
    std::vector<lk::String<char, 88>> templateIds;
    for (const auto& [templateId, entry] : record->templates)
        templateIds.push_back(templateId);
    for (const lk::String<char, 88>& templateId : templateIds)
    {
        // A fresh window per template keeps one template's settings from mixing with the next; the
        // pointer releases it at the end of the round. The first failure ends the walk and leaves
        // the ids gathered so far in outIds.
        boost::intrusive_ptr<lk::gui::CWindow> window(new lk::gui::CWindow());
        static_cast<void>(ApplyTemplate(templateId, window));
        if (window->CollectDependencies(outIds, lk::String<char, 88>()) != kOk)
            return kFail;
    }
    return kOk;
}

CXmlAssetDesc* CGuiFactory::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                            const lk::String<char, 88>& type)
{
    if (!type.Equals(lk::core::kAssetTypeGui))
        return nullptr;
    return new CGuiAssetDesc(lk::core::kAssetTypeGui, id, profile);
}

Result CGuiFactory::ReleaseResource(const lk::String<char, 88>& name)
{
    const auto found = m_Assets.find(name);
    if (found == m_Assets.end())
        return kInvalidAsset;
    // Prototypes go before the tree whose groups they were loaded from.
    found->second.templates.clear();
    m_Assets.erase(found);
    return kOk;
}

// Requests go first, so listeners are told while the templates still exist. The prototypes of all
// assets are then dropped before the first tree is destroyed, because a prototype may have been
// loaded from the groups of another asset.
void CGuiFactory::ReleaseAllResources()
{
    CancelWindowRequests(lk::String<char, 88>());
    for (auto& [assetId, record] : m_Assets)
        record.templates.clear();
    m_Assets.clear();
}

bool CGuiFactory::CreateWindowAsync(const lk::String<char, 88>& templateId, const GuiWindowPtr& window,
                                    const std::shared_ptr<IWindowRequestListener>& listener)
{
    if (templateId.empty() || !window)
        return false;
    // Runs before the template lookup, so the listener of an older request is told of the
    // cancellation even when this call then returns false.
    CancelWindowRequest(window.get());
    Templates* record = FindTemplates(templateId);
    if (!record)
        return false;
    const CSettingsGroup& element = *record->templates[templateId].group;
    // The template names a shared window template by id, and the packages of both are loaded. The
    // space keeps the last name of the first list apart from the first name of the second.
    const CSettingsGroup& windowTemplate = record->guiTemplates->GetGroupWithValue(
        SettingsName("window_template"), kIdName, element.GetValue(SettingsName("window_template")), false);
    window->ParsePackageList(windowTemplate.GetValue(SettingsName("packages")) + " " +
                             element.GetValue(SettingsName("packages")));
    window->LoadPackages(true);
    // The null prefetcher marks a request that still waits for its packages. It is queued before
    // the listener is called, so a cancellation from inside OnRequestStarted finds it.
    m_WindowRequests.push_back(WindowRequest{templateId, window, listener, nullptr});
    if (listener)
        listener->OnRequestStarted(window);
    return true;
}

// Moves each request by at most one stage or one prefetch step per call. The call that finds the
// packages loaded applies the template and starts the prefetcher; stepping begins with the next
// call, as the widgets to prefetch exist only after the template is applied.
void CGuiFactory::Update()
{
    for (auto request = m_WindowRequests.begin(); request != m_WindowRequests.end();)
    {
        if (request->prefetcher)
        {
            if (request->prefetcher->Step())
            {
                // The request leaves the list before the listener hears of it, so the listener may ask again.
                const WindowRequest done = *request;
                // The iterator already stands on the following request after the erase, so the
                // loop continues without the increment.
                request = m_WindowRequests.erase(request);
                if (done.listener)
                    done.listener->OnWindowReady(done.window);
                continue;
            }
        }
        else if (request->window->ArePackagesLoaded())
        {
            static_cast<void>(ApplyTemplate(request->templateId, request->window));
            request->prefetcher = std::make_shared<lk::gui::CWidgetPrefetcher>();
            request->prefetcher->Start(request->window.get());
        }
        ++request;
    }
}

void CGuiFactory::Cancel(std::list<WindowRequest>::iterator request)
{
    // The copy keeps the window and the listener alive past the erase, which destroys the list
    // node.
    const WindowRequest cancelled = *request;
    m_WindowRequests.erase(request);
    if (cancelled.listener)
        cancelled.listener->OnRequestCancelled(cancelled.window);
}

void CGuiFactory::CancelWindowRequests(const lk::String<char, 88>& templateId)
{
    for (auto request = m_WindowRequests.begin(); request != m_WindowRequests.end();)
    {
        // Taken before Cancel erases the node, since the erased iterator could not be advanced.
        const auto next = std::next(request);
        if (templateId.empty() || request->templateId == templateId)
            Cancel(request);
        request = next;
    }
}

void CGuiFactory::CancelWindowRequest(const lk::gui::CWindow* window)
{
    for (auto request = m_WindowRequests.begin(); request != m_WindowRequests.end(); ++request)
    {
        if (!window || request->window.get() == window)
        {
            Cancel(request);
            return;
        }
    }
}

// Loads an absent asset and then searches again, because the record is created by OnNewResource
// and not returned by the manager. The pointer stays valid until that asset is released, as map
// nodes do not move.
CGuiFactory::Templates* CGuiFactory::FindAsset(const lk::String<char, 88>& assetId)
{
    auto found = m_Assets.find(assetId);
    if (found == m_Assets.end())
    {
        CResourceManager* manager = CResourceManager::GetInstance();
        if (!manager || manager->LoadAsset(assetId) != kOk)
            return nullptr;
        found = m_Assets.find(assetId);
    }
    return found != m_Assets.end() ? &found->second : nullptr;
}

// Callers have to accept two results as success: kOk for an asset loaded just now and
// kAlreadyPresent for one that was there before.
Result CGuiFactory::EnsureLoaded(const lk::String<char, 88>& assetId)
{
    if (m_Assets.count(assetId) != 0)
        return kAlreadyPresent;
    CResourceManager* manager = CResourceManager::GetInstance();
    return manager ? manager->LoadAsset(assetId) : kNotAvailable;
}

// The returned tree still belongs to the factory and is destroyed when the asset is released;
// CloneGroups is the way to keep its content longer.
lk::core::CSettingsGroup* CGuiFactory::GetRoot(const lk::String<char, 88>& assetId)
{
    Templates* record = FindAsset(assetId);
    return record ? record->root.get() : nullptr;
}

lk::core::CSettingsGroup* CGuiFactory::GetGuiTemplates(const lk::String<char, 88>& assetId)
{
    Templates* record = FindAsset(assetId);
    return record ? record->guiTemplates : nullptr;
}

bool CGuiFactory::GetGroups(const lk::String<char, 88>& assetId, lk::core::CSettingsGroup*& root,
                            lk::core::CSettingsGroup*& guiTemplates)
{
    Templates* record = FindAsset(assetId);
    if (!record)
        return false;
    root = record->root.get();
    guiTemplates = record->guiTemplates;
    return true;
}

const lk::core::CSettingsGroup* CGuiFactory::FindGuiGroup(const lk::String<char, 88>& assetId, const char* elementName,
                                                          const std::string& idValue, bool recursive)
{
    const CSettingsGroup* group = nullptr;
    CSettingsGroup* guiTemplates = nullptr;
    return FindGuiGroup(assetId, elementName, idValue, recursive, group, guiTemplates) ? group : nullptr;
}

bool CGuiFactory::FindGuiGroup(const lk::String<char, 88>& assetId, const char* elementName, const std::string& idValue,
                               bool recursive, const lk::core::CSettingsGroup*& group,
                               lk::core::CSettingsGroup*& guiTemplates)
{
    Templates* record = FindAsset(assetId);
    if (!record)
        return false;
    // The group is the address of a returned reference, so it is not null here. The true below
    // says that the asset was available, not that an element matched.
    group = &record->root->GetGroup(kGuiName).GetGroupWithValue(SettingsName(elementName), kIdName, idValue, recursive);
    guiTemplates = record->guiTemplates;
    return true;
}

bool CGuiFactory::CloneGroups(const lk::String<char, 88>& assetId, lk::core::CSettingsGroup& root,
                              lk::core::CSettingsGroup& guiTemplates)
{
    Templates* record = FindAsset(assetId);
    if (!record)
        return false;
    record->root->Clone(root);
    record->guiTemplates->Clone(guiTemplates);
    return true;
}
} // namespace lk::res
