// E-mail and link buttons: a template names a section of the description's "settings"; a link button's press hands
// that section's "link" to the service registry, an e-mail button's press prepares the section's address with the
// subject and body expanded and opens nothing. Both keep their base button's press (the layout flavour's global
// "pressed").
#include <gtest/gtest.h>

#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/misc/text.h"
#include "core/system/game_description.h"
#include "game/app/game_window_fixture.h"
#include "game/base/events.h"
#include "game/base/service_registry.h"
#include "game/frontend/service_buttons.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/layout.h"
#include "gui/widgets/clip_button_widget.h"
#include "res/strings_factory.h"

namespace
{
using game::CBaseGameWindow;

// Exists because a registry must return a reference to some cloud saves. Its requests drop their
// callbacks without calling them, so nothing may wait for an answer.
class CNoCloudSaves : public game::ICloudSaves
{
public:
    bool IsAvailable() override { return false; }
    void SetEnabled(intptr_t /*enabled*/) override {}
    void RequestUpload(Done /*done*/) override {}
    void RequestDownload(Done /*done*/) override {}
    void RequestCopies(const std::string& /*uid*/, Done /*done*/) override {}
    void RequestFileList(ListDone /*done*/) override {}
};

// The registry as the game reaches it, keeping every link it is handed.
class CSpyRegistry : public game::IServiceRegistry
{
public:
    // The list of links belongs to the fixture, as the registry is handed over to the game. The
    // pointer must stay valid for as long as the registry lives.
    explicit CSpyRegistry(std::vector<std::string>* links) : m_Links(links) {}
    game::ICloudSaves& GetCloudSaves() override { return m_Saves; }
    // The text is copied into a string, so the caller's buffer needn't outlive the call; the
    // pointer must not be null.
    void OpenUrl(const char* url) override { m_Links->push_back(url); }

private:
    std::vector<std::string>* m_Links;
    CNoCloudSaves m_Saves;
};

class CStrings : public lk::res::IExtStringsSource
{
public:
    const char16_t* GetString(int32_t id) override
    {
        switch (id)
        {
        case 12:
            // The "%s" is deliberate: it would be altered if an expanded text were ever used as a
            // format string.
            return u"A word from %s";
        case 13:
            return u"Dear keepers,";
        default:
            return nullptr;
        }
    }
};

// The failing cases differ: "to_nowhere" names a section that doesn't exist, "to_nothing" names
// none, and "write_nowhere" names an existing section that has a link but no e-mail address.
constexpr const char* kTemplates = R"(<window id="owner" width="800" height="600">
        <url_button id="to_site" url="site"/>
        <clip_url_button id="clip_to_site" url="site"/>
        <url_button id="to_nowhere" url="nowhere"/>
        <url_button id="to_nothing"/>
        <email_button id="write" email="mail" subject="$12: $$5" message="$13 the lantern"/>
        <clip_email_button id="clip_write" email="mail" subject="$12" message="$13"/>
        <email_button id="write_nowhere" email="site"/>
    </window>)";

class ServiceButtonsTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        // The stream is a temporary, so the file is written out and closed by the end of this
        // statement, before anything reads it.
        std::ofstream(m_Dir / "game.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<settings debug=\"0\" product=\"test\">"
                                             "<site link=\"https://example.org/keep?a=1&amp;b=$(x)\"/>"
                                             "<mail email=\"keepers@example.org\"/></settings>";
        // Drops a description loaded earlier, so that the sections come from the file just
        // written.
        lk::core::DestroyGameDescription();
        lk::res::CStringsFactory::CreateInstance();
        lk::res::CStringsFactory::GetInstance()->SetExternalSource(std::make_shared<CStrings>());
        // The maker captures the fixture, so TearDown must remove it before the fixture is
        // destroyed.
        game::SetServiceRegistryMaker([this](const std::string& /*name*/, const std::string& /*path*/) {
            return std::make_unique<CSpyRegistry>(&m_Links);
        });
        LoadTemplates(kTemplates);
        m_Owner = new CBaseGameWindow("owner");
        // Collects the ids of widgets that raise the global "pressed", which tells the layout
        // flavour from the clip one.
        m_Listener.On(game::WidgetEvents::Pressed(),
                      [this](const game::WidgetRef& widget) { m_Pressed.push_back(widget->GetId().c_str()); });
    }
    void TearDown() override
    {
        m_Owner.reset();
        game::SetServiceRegistryMaker(nullptr);
        lk::res::CStringsFactory::DestroyInstance();
        GameWindowTest::TearDown();
    }
    // The press of either flavour of button, as a click ends it.
    void Press(const char* id) const
    {
        const lk::gui::WidgetPtr widget = m_Owner->FindChild(lk::String<char, 88>(id), true);
        ASSERT_NE(widget, nullptr) << id;
        Press(*widget);
    }
    static void Press(lk::gui::CBaseWidget& widget)
    {
        // The two flavours are reached through separate classes, so each is tried in turn; a
        // widget that is neither fails the test instead of being skipped silently.
        if (auto* button = dynamic_cast<lk::gui::CButtonWidget*>(&widget))
            button->OnPressed();
        else if (auto* clip = dynamic_cast<lk::gui::CClipButtonWidget*>(&widget))
            clip->OnPressed();
        else
            ADD_FAILURE() << widget.GetId().c_str() << " is no button";
    }

    boost::intrusive_ptr<CBaseGameWindow> m_Owner;
    std::vector<std::string> m_Links;
    std::vector<std::string> m_Pressed;
    game::Listener m_Listener;
};
} // namespace

TEST_F(ServiceButtonsTest, ALinkButtonHandsItsSectionsLinkToTheRegistryAtEveryPress)
{
    // The file's "&amp;" must arrive as a plain "&", while "$(x)" is handed over untouched: it is
    // not expanded as a variable.
    const struct
    {
        const char* m_Id;
        const char* m_Link;
        bool m_GlobalPressed;
    } cases[] = {
        {"to_site", "https://example.org/keep?a=1&b=$(x)", true},
        {"clip_to_site", "https://example.org/keep?a=1&b=$(x)", false},
        // A missing section, or no "url" at all: the registry is still called, with an empty link.
        {"to_nowhere", "", true},
        {"to_nothing", "", true},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.m_Id);
        m_Links.clear();
        m_Pressed.clear();
        Press(each.m_Id);
        // The second press shows that the link is handed over again and not just the first time.
        Press(each.m_Id);
        EXPECT_EQ(m_Links, (std::vector<std::string>{each.m_Link, each.m_Link}));
        // The layout flavour raises the global event once per press, hence two; the clip flavour
        // raises none.
        EXPECT_EQ(m_Pressed.size(), each.m_GlobalPressed ? 2u : 0u);
        EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);
    }
    // A copy leads where its source leads, and stays a link button.
    const lk::gui::WidgetPtr copy = m_Owner->FindChild(lk::String<char, 88>("to_site"), true)->Clone();
    ASSERT_NE(dynamic_cast<game::CURLButton<game::CLayoutButtonWidget>*>(copy.get()), nullptr);
    // The last row has left its two empty links behind, so they are cleared before the copy is
    // pressed.
    m_Links.clear();
    Press(*copy);
    EXPECT_EQ(m_Links, (std::vector<std::string>{"https://example.org/keep?a=1&b=$(x)"}));
}

TEST_F(ServiceButtonsTest, AnEmailButtonPreparesItsMailAndAPressOpensNothing)
{
    const struct
    {
        const char* m_Id;
        game::CMail m_Mail;
        bool m_GlobalPressed;
    } cases[] = {
        // Expanded texts are data: a "%s" of a string stays as it is, "$$" gives one "$".
        {"write", {"keepers@example.org", u"A word from %s: $5", u"Dear keepers, the lantern"}, true},
        {"clip_write", {"keepers@example.org", u"A word from %s", u"Dear keepers,"}, false},
        // A section without "email"; no texts.
        {"write_nowhere", {"", u"", u""}, true},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.m_Id);
        m_Pressed.clear();
        const lk::gui::WidgetPtr widget = m_Owner->FindChild(lk::String<char, 88>(each.m_Id), true);
        // The e-mail button is a template over its base button, so the two flavours are different
        // types and one of the two casts gives null.
        const auto* layout = dynamic_cast<game::CEmailButton<game::CLayoutButtonWidget>*>(widget.get());
        const auto* clip = dynamic_cast<game::CEmailButton<lk::gui::CClipButtonWidget>*>(widget.get());
        // Must stop the test here: the next statement dereferences clip whenever layout is null.
        ASSERT_TRUE(layout || clip);
        const game::CMail mail = game::PrepareMail(layout ? layout->GetMailDescription() : clip->GetMailDescription());
        EXPECT_EQ(mail.m_Address, each.m_Mail.m_Address);
        EXPECT_EQ(lk::WideToUtf8(mail.m_Subject), lk::WideToUtf8(each.m_Mail.m_Subject));
        EXPECT_EQ(lk::WideToUtf8(mail.m_Body), lk::WideToUtf8(each.m_Mail.m_Body));

        Press(*widget);
        EXPECT_EQ(m_Pressed, each.m_GlobalPressed ? std::vector<std::string>{each.m_Id} : std::vector<std::string>{});
        // m_Links is not cleared between rows, so this covers the presses of all rows so far.
        EXPECT_TRUE(m_Links.empty()) << "no link, no mail program";
        EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);
    }
}

TEST_F(ServiceButtonsTest, WithoutARegistryALinkButtonsPressDoesNothing)
{
    // The buttons were built while a maker was set, so the press has to cope with a registry that
    // has gone since.
    game::SetServiceRegistryMaker(nullptr);
    Press("to_site");
    EXPECT_TRUE(m_Links.empty());
    // The base button's press still goes through, so the global event is raised although no link
    // could be handed over.
    EXPECT_EQ(m_Pressed, (std::vector<std::string>{"to_site"}));
}
