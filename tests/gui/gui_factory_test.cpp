// The GUI template factory: templates by id across "Gui" assets, folders, duplicates, refused assets, and the
// step-by-step creation of windows.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "core/misc/result_codes.h"
#include "gui/gui_factory.h"
#include "gui/widget_types.h"
#include "gui/widgets/button_widget.h"
#include "gui/widgets/checkbox_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "res/common_asset_desc.h"

using lk::gui::CWidget;
using lk::gui::WidgetPtr;
using lk::res::CGuiFactory;
using lk::res::GuiWindowPtr;

namespace
{
// A widget that remembers the template it was configured from and counts the frames it asks to prefetch.
class CProbeWidget : public CWidget
{
public:
    bool LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context) override
    {
        m_From = node.GetValue(lk::core::SettingsName("from"));
        // Both pointers are tested before the name is read, so a load without a context or without
        // templates simply records false.
        m_HadTemplates =
            context && context->templates && context->templates->GetName() == lk::core::SettingsName("GUITemplates");
        return CWidget::LoadFromTemplate(node, context);
    }
    // Says ready once it has been asked more than m_NotReadyFor times. With 0 the first ask
    // succeeds; with 1 the first ask fails and the second succeeds.
    bool Prefetch() override
    {
        ++m_Asked;
        return m_Asked > m_NotReadyFor;
    }
    // Copies the probe's own fields too, so a clone starts with the source's m_From and ask count,
    // not with fresh ones.
    WidgetPtr Clone() const override { return new CProbeWidget(*this); }

    std::string m_From;
    bool m_HadTemplates = false;
    int m_Asked = 0;
    int m_NotReadyFor = 0;
};

// Flattens the three callbacks into one list of strings, so a test can compare the order of events
// as well as their number.
class CListener : public lk::res::IWindowRequestListener
{
public:
    void OnRequestStarted(GuiWindowPtr window) override { m_Events.push_back("started " + Name(window)); }
    void OnWindowReady(GuiWindowPtr window) override { m_Events.push_back("ready " + Name(window)); }
    void OnRequestCancelled(GuiWindowPtr window) override { m_Events.push_back("cancelled " + Name(window)); }
    static std::string Name(const GuiWindowPtr& window) { return window->GetId().empty() ? "?" : "w"; }

    std::vector<std::string> m_Events;
};

constexpr const char* kXmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Each test gets a new factory, so loaded assets do not pass from one test to the next. The widget
// creator map is not part of the factory, so tests that add to it have to clean it up themselves.
class GuiFactoryFixture : public ::testing::Test
{
protected:
    void SetUp() override { CGuiFactory::CreateInstance(); }
    void TearDown() override { CGuiFactory::DestroyInstance(); }

    static CGuiFactory& Factory() { return *CGuiFactory::GetInstance(); }

    // Loads a "Gui" asset from its two documents (a null second document leaves the second file out).
    static lk::res::Result Load(const char* id, const char* layout, const char* templates, const char* type = "Gui")
    {
        auto data = std::make_unique<lk::res::AssetData>();
        // FileData takes a bare pointer into these strings, so they are static to outlive the
        // call. The next Load overwrites them, which means the bytes handed over for one asset
        // must not be read after another is loaded.
        static std::string documents[2];
        const char* texts[2] = {layout, templates};
        // Stops at the first null text, so data->count ends as the number of documents given: 1
        // when templates is null, otherwise 2.
        for (int i = 0; i < 2 && texts[i]; ++i)
        {
            documents[i] = std::string(kXmlHeader) + texts[i];
            lk::fs::FileData& file = data->files[data->count++];
            file.data = reinterpret_cast<const uint8_t*>(documents[i].data());
            file.size = static_cast<uint32_t>(documents[i].size());
        }
        return Factory().OnNewResource(new lk::res::CGuiAssetDesc(type, id, "en"), std::move(data));
    }

    // Loads the template into a fresh probe and returns its "from" value, which tells the tests
    // which definition answered. An id that cannot be loaded gives "none".
    static std::string TemplateOf(const char* templateId)
    {
        boost::intrusive_ptr<CProbeWidget> probe(new CProbeWidget());
        if (!Factory().LoadWidgetTemplate(templateId, probe.get()))
            return "none";
        EXPECT_TRUE(probe->m_HadTemplates) << "the asset's shared templates come with every template";
        return probe->m_From;
    }
};

// The window in the request test names "dialog" as its window_template, and that is how "dlg_pack"
// reaches its package list.
constexpr const char* kTemplates = R"(<GUITemplates><window_template id="dialog" packages="dlg_pack"/></GUITemplates>)";

TEST_F(GuiFactoryFixture, TemplateIdsAreGlobalFoldersNestAndLaterDuplicatesWin)
{
    // The "from" values mark where each template was written. "deep" lies two groups down, and
    // "twice" is defined twice in one asset, where the later definition wins.
    ASSERT_EQ(Load("menu",
                   R"(<GUI>
                        <button id="ok_button" from="menu"/>
                        <gui_group><gui_group><label id="deep" from="menu nested"/></gui_group></gui_group>
                        <label id="twice" from="first"/>
                        <label id="twice" from="second"/>
                      </GUI>)",
                   kTemplates),
              lk::res::kOk);
    ASSERT_EQ(Load("hud", R"(<GUI><button id="ok_button" from="hud"/></GUI>)", kTemplates), lk::res::kOk);

    // Between assets the ids decide: 'h' sorts before 'm', so "hud" answers for "ok_button"
    // although "menu" has one too.
    EXPECT_EQ(TemplateOf("ok_button"), "hud") << "the byte-wise smaller asset id wins a clash";
    EXPECT_EQ(TemplateOf("deep"), "menu nested");
    EXPECT_EQ(TemplateOf("twice"), "second");
    EXPECT_EQ(TemplateOf("missing"), "none");
    // The id exists here, so it is the null target that makes the call return false.
    EXPECT_FALSE(Factory().LoadWidgetTemplate("ok_button", nullptr));
    EXPECT_EQ(Factory().FindGuiGroup("menu", "label", "deep", true)->GetValue(lk::core::SettingsName("from")),
              "menu nested");

    // Releasing the smaller asset lets the other answer.
    EXPECT_EQ(Factory().ReleaseResource("hud"), lk::res::kOk);
    EXPECT_EQ(Factory().ReleaseResource("hud"), lk::res::kInvalidAsset);
    EXPECT_EQ(TemplateOf("ok_button"), "menu");
}

TEST_F(GuiFactoryFixture, RefusedAssetsLeaveNothingLoaded)
{
    struct Case
    {
        const char* name;
        const char* layout;
        const char* templates;
        const char* type;
        lk::res::Result expected;
    };
    // Two kinds of refusal: kBadData when a document is absent or cannot be parsed, kInvalidAsset
    // when the documents parse but the root is not GUITemplates, or when the asset type is not
    // "Gui".
    const Case cases[] = {
        {"no GUITemplates", "<GUI><label id='a'/></GUI>", "<Other/>", "Gui", lk::res::kInvalidAsset},
        {"second file missing", "<GUI/>", nullptr, "Gui", lk::res::kBadData},
        {"malformed document", "<GUI><label id='a", kTemplates, "Gui", lk::res::kBadData},
        {"wrong type", "<GUI/>", kTemplates, "Image", lk::res::kInvalidAsset},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Load("bad", c.layout, c.templates, c.type), c.expected) << c.name;
        // The rows share the id "bad", so nothing of a refused asset may stay behind for the next
        // row.
        EXPECT_FALSE(Factory().IsLoaded("bad")) << c.name;
    }
    ASSERT_EQ(Load("gui", "<GUI/>", kTemplates), lk::res::kOk);
    // Loading under an id already in use is an error and not a replacement, even with identical
    // documents.
    EXPECT_EQ(Load("gui", "<GUI/>", kTemplates), lk::res::kAlreadyPresent);
}

TEST_F(GuiFactoryFixture, WindowRequestsCancelOnASecondRequestAndBecomeReadyAfterPrefetch)
{
    // A root with three shown children and a hidden one with a child of its own: four widgets to prefetch.
    lk::gui::GetWidgetCreators()["probe"] = [] { return WidgetPtr(new CProbeWidget()); };
    ASSERT_EQ(Load("gui",
                   R"(<GUI><window id="main" window_template="dialog">
                        <probe id="a"/><probe id="b"/><probe id="c"/>
                        <probe id="hidden" hidden="true"><probe id="inner"/></probe>
                      </window></GUI>)",
                   kTemplates),
              lk::res::kOk);
    auto listener = std::make_shared<CListener>();
    GuiWindowPtr window(new lk::gui::CWindow("w"));
    // (The template renames the window "main"; the listener only tells that it has an id.)

    EXPECT_FALSE(Factory().CreateWindowAsync("unknown", window, listener));
    EXPECT_FALSE(Factory().CreateWindowAsync("", window, listener));
    ASSERT_TRUE(Factory().CreateWindowAsync("main", window, listener));
    // The same window is asked for while its first request still waits. The old request is
    // cancelled before the new one starts, so the listener never sees two open at once.
    ASSERT_TRUE(Factory().CreateWindowAsync("main", window, listener));
    EXPECT_EQ(listener->m_Events, (std::vector<std::string>{"started w", "cancelled w", "started w"}));
    // No Update has run yet, so the package names are already set by the request itself, ahead of
    // the template being applied.
    EXPECT_EQ(window->GetPackageNames(), (std::vector<lk::String<char, 88>>{"dlg_pack"}))
        << "the window template's packages are the window's";

    // Frame 1 applies the template (no resource manager: the packages count as loaded); then one widget per
    // frame: the root, its background, the three shown children, and "a" twice because it is not ready at first.
    listener->m_Events.clear();
    Factory().Update();
    ASSERT_TRUE(window->FindChild("a", false));
    auto hidden = window->FindChildAs<CProbeWidget>("hidden", false);
    auto a = window->FindChildAs<CProbeWidget>("a", false);
    // The probes exist only after frame 1 has applied the template, so this is the earliest point
    // to make "a" slow, and it must come before the frame that asks it.
    a->m_NotReadyFor = 1;
    // Six asks are needed after frame 1: two for the root and its background, four for the
    // children with "a" counted twice. Frames 2 to 6 make five of them, so the ready event has to
    // wait for the seventh Update.
    for (int frame = 2; frame <= 6; ++frame)
        Factory().Update();
    EXPECT_TRUE(listener->m_Events.empty()) << "a widget that is not ready is asked again";
    Factory().Update();
    EXPECT_EQ(listener->m_Events, (std::vector<std::string>{"ready w"}));
    EXPECT_EQ(a->m_Asked, 2);
    EXPECT_EQ(hidden->m_Asked, 0) << "hidden subtrees are not prefetched";

    // Release of everything cancels waiting requests.
    listener->m_Events.clear();
    // The earlier request has finished, so asking again for the same window gives a plain start
    // with no cancellation before it.
    ASSERT_TRUE(Factory().CreateWindowAsync("main", window, listener));
    Factory().ReleaseAllResources();
    EXPECT_EQ(listener->m_Events, (std::vector<std::string>{"started w", "cancelled w"}));
    // The creator map outlives the factory, so the entry is removed here to keep "probe" unknown
    // to other tests.
    lk::gui::GetWidgetCreators().erase("probe");
}
TEST_F(GuiFactoryFixture, WidgetTypesAreCreatedByNameAndUnknownNamesAreSkipped)
{
    lk::gui::RegisterEngineWidgetTypes();
    lk::gui::GetWidgetCreators()["probe"] = [] { return WidgetPtr(new CProbeWidget()); };
    EXPECT_EQ(lk::gui::CreateWidget("no_such_widget"), nullptr);
    ASSERT_NE(lk::gui::CreateWidget("box_widget"), nullptr);
    // "buton_widget" is misspelt on purpose. The asset still loads with kOk, because the unknown
    // name only matters when the panel's children are created.
    ASSERT_EQ(Load("gui",
                   R"(<GUI><panel id="panel">
                        <box_widget id="box"><probe id="inside"/></box_widget>
                        <buton_widget id="misspelt"><probe id="lost"/></buton_widget>
                        <probe id="sibling"/>
                      </panel></GUI>)",
                   kTemplates),
              lk::res::kOk);
    boost::intrusive_ptr<CWidget> panel(new CWidget());
    ASSERT_TRUE(Factory().LoadWidgetTemplate("panel", panel.get()));
    const WidgetPtr box = panel->FindChild("box", false);
    ASSERT_TRUE(box);
    // typeid demands exactly CWidget; a dynamic_cast would also accept a derived class.
    EXPECT_EQ(typeid(*box), typeid(CWidget)) << "a box widget is a plain widget";
    EXPECT_TRUE(box->FindChild("inside", false));
    EXPECT_FALSE(panel->FindChild("misspelt", true));
    // "lost" has a known type but sits under the unknown element, so it is dropped with its
    // parent, while "sibling" after it is still created.
    EXPECT_FALSE(panel->FindChild("lost", true));
    EXPECT_TRUE(panel->FindChild("sibling", false));

    // A later registration under a stock name serves every later load.
    lk::gui::GetWidgetCreators()["box_widget"] = [] { return WidgetPtr(new CProbeWidget()); };
    // The creator is looked up at each CreateWidget call, so replacing the map entry takes effect
    // at once.
    EXPECT_TRUE(dynamic_cast<CProbeWidget*>(lk::gui::CreateWidget("box_widget").get()));
    // Also puts the shared map right for later tests, since the erase below removes only "probe".
    lk::gui::RegisterEngineWidgetTypes();
    EXPECT_FALSE(dynamic_cast<CProbeWidget*>(lk::gui::CreateWidget("box_widget").get()))
        << "the engine's registration assigns the stock creator again";
    lk::gui::GetWidgetCreators().erase("probe");
}

TEST_F(GuiFactoryFixture, LabelsImagesButtonsAndCheckBoxesAreStockTypes)
{
    lk::gui::RegisterEngineWidgetTypes();
    // An unregistered name would give a null widget, and the cast of null is null, so each of
    // these checks covers both the registration and the type.
    EXPECT_TRUE(dynamic_cast<lk::gui::CLabelWidget*>(lk::gui::CreateWidget("label_widget").get()));
    EXPECT_TRUE(dynamic_cast<lk::gui::CImageWidget*>(lk::gui::CreateWidget("image_widget").get()));
    EXPECT_TRUE(dynamic_cast<lk::gui::CButtonWidget*>(lk::gui::CreateWidget("button_widget").get()));
    EXPECT_TRUE(dynamic_cast<lk::gui::CCheckboxWidget*>(lk::gui::CreateWidget("checkbox_widget").get()));
}
} // namespace
