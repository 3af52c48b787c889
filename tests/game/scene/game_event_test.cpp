// Game event records: read from event data, counting the events offered to them, and keeping the counts of the
// persistent ones through a save and a load.
#include "game/scene/game_event.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/settings/settings.h"
#include "game/base/signal_hub.h"
#include "gamestate/gamestate_fixture.h"
#include "qe/area_object.h"
#include "qe/scene.h"

namespace
{
using game::CGameEvent;
using game::CGameEventState;
using game::GameEventKind;
using Name = CGameEvent::Name;

class GameEventTest : public lk::test::GameStateTest
{
protected:
    // The elements of a document whose root holds them.
    const lk::core::CSettingsGroup& Elements(const std::string& body)
    {
        // The settings are used again by each call, so a reference returned earlier must not be
        // used after the next one.
        m_Settings.Clear();
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><events>" + body + "</events>";
        EXPECT_TRUE(m_Settings.LoadXmlString(text.c_str())) << body;
        // The first group is the root element "events"; the records are its children.
        return m_Settings.GetFirstGroup();
    }
    // Takes text with exactly one element. Null comes back when CGameEvent::Read refuses the
    // element, which the tests of bad quantities rely on.
    CGameEvent::Ptr Read(const std::string& element)
    {
        const lk::core::CSettingsGroup& root = Elements(element);
        EXPECT_EQ(root.GetChildren().size(), 1u) << element;
        return root.GetChildren().empty() ? nullptr : CGameEvent::Read(*root.GetChildren()[0]);
    }

    lk::core::CSettings m_Settings;
};

// An event as it happens in the game: its kind and the attributes it carries.
struct Offer
{
    GameEventKind kind;
    std::vector<std::pair<const char*, const char*>> attributes;
};

// One record and the events offered to it in turn. There has to be one expected count for each
// offer, as the two lists are walked with the same index.
struct MatchCase
{
    const char* what;
    const char* record;
    std::vector<Offer> offers;
    // The record's count after each offer.
    std::vector<int32_t> counts;
};

// The offers of a case go to one record, so each count builds on the ones before. In the first
// case the key makes 1, the key with a scene makes 2, and rope, another kind and a take_item
// without an id leave it at 2.
TEST_F(GameEventTest, OfferedEventsCountWhereKindAndEveryAttributeOfTheRecordMatch)
{
    using enum game::GameEventKind;
    const Offer key{kGameEventTakeItem, {{"id", "key"}}};
    const Offer hint{kGameEventHint, {}};
    // A combination looks at whether its sub-records are satisfied after the offer, not at whether
    // the offer matched one. In the third case the hall satisfies the first part (0), the hint the
    // second (1), and then even close_scene, which matches neither, raises the count to 2. Without
    // a required_quantity, one match is enough.
    const std::vector<MatchCase> cases = {
        {"two keys satisfy it; a further attribute counts too; rope and another kind do not",
         R"(<take_item id="key" required_quantity="2"/>)",
         {key,
          {kGameEventTakeItem, {{"id", "key"}, {"scene", "hall"}}},
          {kGameEventTakeItem, {{"id", "rope"}}},
          {kGameEventOpenScene, {{"id", "key"}}},
          {kGameEventTakeItem, {}}},
         {1, 2, 2, 2, 2}},
        {"an empty value matches an event without the attribute",
         R"(<take_item id=""/>)",
         {{kGameEventTakeItem, {}}, key},
         {1, 1}},
        {"a combination counts at the offer that satisfies both, then at each later one",
         R"(<combination><open_scene id="hall"/><hint/></combination>)",
         {{kGameEventOpenScene, {{"id", "hall"}}}, hint, {kGameEventCloseScene, {}}, hint},
         {0, 1, 2, 3}},
        {"a combination waits for a sub-record's own quantity",
         R"(<combination><hint required_quantity="2"/><open_scene/></combination>)",
         {{kGameEventOpenScene, {}}, hint, hint},
         {0, 0, 1}},
        {"an empty combination counts every offer", "<combination/>", {key, {kGameEventOther, {}}}, {1, 2}},
        {"a persistent satisfied record ignores offers",
         R"(<hint persistent="true" required_quantity="2"/>)",
         {hint, hint, hint, hint},
         {1, 2, 2, 2}},
        {"a plain record counts on once satisfied",
         R"(<hint required_quantity="2"/>)",
         {hint, hint, hint, hint},
         {1, 2, 3, 4}},
        {"\"True\" is not persistent", R"(<hint persistent="True"/>)", {hint, hint, hint}, {1, 2, 3}},
        {"a persistent combination freezes with its sub-records",
         R"(<combination persistent="true"><hint/></combination>)",
         {hint, hint},
         {1, 1}},
    };
    for (const MatchCase& c : cases)
    {
        // Names the case in the message of any failure below, since the checks share the same
        // lines.
        SCOPED_TRACE(c.what);
        // A fresh record for each case, so no count carries over from the case before.
        const CGameEvent::Ptr record = Read(c.record);
        ASSERT_TRUE(record);
        ASSERT_EQ(c.offers.size(), c.counts.size());
        for (size_t i = 0; i < c.offers.size(); ++i)
        {
            CGameEvent happened(c.offers[i].kind);
            for (const auto& [name, value] : c.offers[i].attributes)
                happened.SetAttribute(Name(name), Name(value));
            record->Match(happened);
            EXPECT_EQ(record->GetRealQuantity(), c.counts[i]) << "offer " << i;
        }
        // Being satisfied is derived from the two quantities. A plain record that counted past its
        // need, such as 4 of 2, still holds.
        EXPECT_EQ(record->IsSatisfied(), record->GetRealQuantity() >= record->GetRequiredQuantity());
    }
}

TEST_F(GameEventTest, TheKindComesFromTheElementNameAndTheAttributesFromTheRest)
{
    // The numbers are written out instead of the enumerators, so a change in the order of the
    // enumeration shows up here. "Combination" gives 0 like an unknown name because the names are
    // case-sensitive; such an element is still read as a record.
    const std::vector<std::pair<const char*, int32_t>> kinds = {
        {"unknown", 0},     {"Combination", 0},     {"combination", 1}, {"open_scene", 2},
        {"close_scene", 3}, {"take_item", 4},       {"remove_item", 5}, {"select_item", 6},
        {"hint", 7},        {"inventory", 8},       {"map", 9},         {"custom_command", 10},
        {"hog_item", 11},   {"take_to_cursor", 12}, {"take_candy", 13}, {"hog", 14},
        {"minigame", 15},   {"game_finished", 16},  {"notepad", 17},    {"tasks", 18},
        {"extras", 19},
    };
    for (const auto& [name, kind] : kinds)
    {
        const CGameEvent::Ptr record = Read(std::string("<") + name + "/>");
        ASSERT_TRUE(record) << name;
        EXPECT_EQ(record->GetKind(), kind) << name;
    }

    // required_quantity and persistent go into fields of their own and must not appear among the
    // attributes, where they would have to be matched by every offered event. The text gives scene
    // before id; the expected attributes do not depend on that order.
    const CGameEvent::Ptr record =
        Read(R"(<take_item scene="hall" required_quantity="3" persistent="true" id="key"><hint/></take_item>)");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetAttributes(),
              (CGameEvent::Attributes{{Name("id"), Name("key")}, {Name("scene"), Name("hall")}}));
    EXPECT_TRUE(record->IsPersistent());
    EXPECT_EQ(record->GetRequiredQuantity(), 3);
    EXPECT_EQ(record->GetRealQuantity(), 0);
    EXPECT_TRUE(record->GetSubEvents().empty()) << "only a combination reads its children";
    // A missing attribute reads as an empty name, which is why a record with an empty value
    // matches an event that lacks the attribute.
    EXPECT_EQ(record->GetAttribute(Name("missing")), Name());

    // Sub-records are read by the same rules, so a combination can hold another one, and the order
    // of the elements is kept.
    const CGameEvent::Ptr nested =
        Read(R"(<combination><combination><hint/></combination><map id="m"/></combination>)");
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->GetSubEvents().size(), 2u);
    ASSERT_EQ(nested->GetSubEvents()[0]->GetSubEvents().size(), 1u);
    EXPECT_EQ(nested->GetSubEvents()[0]->GetSubEvents()[0]->GetKind(), game::kGameEventHint);
    EXPECT_EQ(nested->GetSubEvents()[1]->GetAttribute(Name("id")), Name("m"));
}

TEST_F(GameEventTest, ARequiredQuantityThatIsNoWholeNumberRefusesItsRecordAlone)
{
    // An empty text is accepted and reads as 0, and a negative number is accepted as it is.
    const std::vector<std::pair<const char*, int32_t>> good = {{"", 0}, {"0", 0}, {"12", 12}, {"-1", -1}};
    for (const auto& [text, quantity] : good)
    {
        const CGameEvent::Ptr record = Read(std::string(R"(<hint required_quantity=")") + text + "\"/>");
        ASSERT_TRUE(record) << '"' << text << '"';
        EXPECT_EQ(record->GetRequiredQuantity(), quantity) << '"' << text << '"';
    }
    // The count starts at 0 and 0 is enough, so the record is satisfied before any offer.
    EXPECT_TRUE(Read(R"(<hint required_quantity=""/>)")->IsSatisfied()) << "a quantity of 0 holds at once";

    // The whole text has to be a number that fits: trailing letters, a leading blank, a fraction
    // and words are refused, and 99999999999 is beyond the 2147483647 an int32_t can hold. The
    // refusal gives a null record and a log line with the element's name and the text.
    for (const char* bad : {"2x", " 2", "1.5", "99999999999", "two"})
    {
        EXPECT_FALSE(Read(std::string(R"(<take_item required_quantity=")") + bad + "\"/>")) << bad;
        EXPECT_NE(Log().find(std::string("game event 'take_item': required_quantity '") + bad + "'"), std::string::npos)
            << bad;
    }

    // The records beside a refused one are read; a refused sub-record refuses its combination.
    const lk::core::CSettingsGroup& root =
        Elements(R"(<hint id="a"/><hint required_quantity="2x"/>)"
                 R"(<combination><map/><notepad required_quantity="q"/></combination>)"
                 R"(<map id="b"/>)");
    // A refused record is kept as null, so index i still stands for the i-th element: 0 and 3 are
    // read, 1 and 2 are refused.
    std::vector<CGameEvent::Ptr> records;
    for (const lk::core::SettingsGroupPtr& child : root.GetChildren())
        records.push_back(CGameEvent::Read(*child));
    ASSERT_EQ(records.size(), 4u);
    ASSERT_TRUE(records[0]);
    EXPECT_EQ(records[0]->GetAttribute(Name("id")), Name("a"));
    EXPECT_FALSE(records[1]);
    EXPECT_FALSE(records[2]);
    ASSERT_TRUE(records[3]);
    EXPECT_EQ(records[3]->GetAttribute(Name("id")), Name("b"));
    // The log names the sub-record with the bad quantity, not the combination that was refused
    // because of it.
    EXPECT_NE(Log().find("game event 'notepad': required_quantity 'q'"), std::string::npos);
}

TEST_F(GameEventTest, TheOtherConstructorsSetTheIdAttribute)
{
    EXPECT_TRUE(CGameEvent(game::kGameEventHint).GetAttributes().empty());
    EXPECT_EQ(CGameEvent(Name("key"), game::kGameEventTakeItem).GetAttribute(Name("id")), Name("key"));

    qe::CScene scene;
    scene.SetId(qe::LevelText("hall"));
    const CGameEvent opened(&scene, game::kGameEventOpenScene);
    EXPECT_EQ(opened.GetKind(), game::kGameEventOpenScene);
    EXPECT_EQ(opened.GetAttribute(Name("id")), Name("hall"));
    // The cast picks the constructor, as a bare nullptr would fit more than one pointer type. A
    // null scene sets no id attribute at all.
    EXPECT_TRUE(CGameEvent(static_cast<const qe::CScene*>(nullptr), game::kGameEventOpenScene).GetAttributes().empty());

    const qe::CAreaObject object(&scene);
    // Unlike a null pointer, an object without an id does set the attribute, with an empty value.
    EXPECT_EQ(CGameEvent(&object, game::kGameEventTakeItem).GetAttributes(),
              (CGameEvent::Attributes{{Name("id"), Name()}}))
        << "an object without an id gives an empty one";
    EXPECT_TRUE(
        CGameEvent(static_cast<const qe::CSceneObject*>(nullptr), game::kGameEventTakeItem).GetAttributes().empty());
}

// The record is connected by its bare address, so its entry has to leave the signal when the
// record is destroyed; a later signal would otherwise reach a dead object.
TEST_F(GameEventTest, ARecordLeavesTheSignalHubWhenItGoes)
{
    game::CSignal<>& signal = game::CSignalHub::GetInstance().GetHogSignals().m_HogMissed;
    // The hub is shared by the whole process, so the test compares with the number found here and
    // does not expect an empty signal.
    const size_t before = signal.GetEntries().size();
    {
        const auto record = std::make_shared<CGameEvent>(game::kGameEventHog);
        signal.Connect(record.get(), [] {});
        EXPECT_EQ(signal.GetEntries().size(), before + 1);
    }
    EXPECT_EQ(signal.GetEntries().size(), before);
}

// Follows one record through a save, a load into an equal tree, a load from a tree of another
// shape, and a load after it stopped being persistent.
TEST_F(GameEventTest, SavedCountsComeBackForPersistentRecordsAndByPosition)
{
    const char* const data =
        R"(<combination persistent="true" required_quantity="5"><hint persistent="true"/><open_scene/></combination>)";
    const CGameEvent::Ptr record = Read(data);
    ASSERT_TRUE(record);
    for (const GameEventKind kind : {game::kGameEventHint, game::kGameEventOpenScene, game::kGameEventOpenScene})
        record->Match(CGameEvent(kind));
    // The hint satisfies only its own part, so the combination stays at 0; the two open_scene
    // events then make 1 and 2. With 5 required it is not yet satisfied, so being persistent does
    // not freeze it.
    ASSERT_EQ(record->GetRealQuantity(), 2);

    CGameEventState state(nullptr, gamestate::Id("event"));
    // Three elements are put in beforehand, more than the record has sub-records, so a save that
    // only appended or overwrote would not end with 2.
    ASSERT_TRUE(gamestate::LoadText(state, R"({"events": [{}, {}, {}]})"));
    record->SaveState(state);
    ASSERT_EQ(state.m_Events.Size(), 2u) << "the earlier elements are replaced";
    const std::string text = gamestate::SavedText(state);
    // The plain open_scene record's count of 2 is written too. Whether a count is taken back is
    // decided at the load, by the record that reads it.
    EXPECT_EQ(text,
              "{\n   \"events\" : [\n      {\n         \"events\" : [],\n         \"real_quantity\" : 1\n      },\n"
              "      {\n         \"events\" : [],\n         \"real_quantity\" : 2\n      }\n   ],\n"
              "   \"real_quantity\" : 2\n}\n");

    CGameEventState loaded;
    ASSERT_TRUE(gamestate::LoadText(loaded, text));
    const CGameEvent::Ptr fresh = Read(data);
    ASSERT_TRUE(fresh);
    // Offered to the sub-record directly, which gives it a count of 1 without touching the
    // combination. The load then has to bring it back to 0, which an untouched count could not
    // show.
    fresh->GetSubEvents()[1]->Match(CGameEvent(game::kGameEventOpenScene));
    EXPECT_TRUE(fresh->LoadState(loaded));
    EXPECT_EQ(fresh->GetRealQuantity(), 2) << "persistent";
    EXPECT_EQ(fresh->GetSubEvents()[0]->GetRealQuantity(), 1) << "persistent";
    EXPECT_EQ(fresh->GetSubEvents()[1]->GetRealQuantity(), 0) << "plain: starts again";

    // A tree of another shape: the record's own count is read, its sub-records keep theirs.
    fresh->GetSubEvents()[1]->Match(CGameEvent(game::kGameEventOpenScene));
    // Set to 0 so that the 9 in the next text would be noticed if it were read.
    fresh->GetSubEvents()[0]->ResetCount();
    // This state holds one sub-event where the record has two. LoadState takes the record's own 4
    // and then returns false, leaving the sub-records at 0 and 1: neither the 9 is read nor the
    // plain one reset.
    ASSERT_TRUE(gamestate::LoadText(loaded, R"({"real_quantity": 4, "events": [{"real_quantity": 9}]})"));
    EXPECT_FALSE(fresh->LoadState(loaded));
    EXPECT_EQ(fresh->GetRealQuantity(), 4);
    EXPECT_EQ(fresh->GetSubEvents()[0]->GetRealQuantity(), 0);
    EXPECT_EQ(fresh->GetSubEvents()[1]->GetRealQuantity(), 1);

    fresh->SetPersistent(false);
    // The first state still has two sub-events, so the shapes agree and the load succeeds. Its
    // count of 2 is not taken, because the record is no longer persistent, and the 4 is reset to
    // 0.
    EXPECT_TRUE(fresh->LoadState(state));
    EXPECT_EQ(fresh->GetRealQuantity(), 0) << "no longer persistent";
}

// The array of events treats the wrong kind of value and null differently: a number is refused and
// the elements stay, while null counts as an empty array.
TEST_F(GameEventTest, TheEventsOfAStateAreKeptByAValueThatIsNoArrayAndEmptiedByNull)
{
    // The lowest level lets the messages about loaded elements into the log, which the test
    // searches below.
    lk::diag::GetLog()->SetMinLevel(0);
    CGameEventState state;
    ASSERT_TRUE(gamestate::LoadText(state, R"({"real_quantity": 3, "events": [{"real_quantity": 1}, {}]})"));
    ASSERT_EQ(state.m_Events.Size(), 2u);
    EXPECT_EQ(state.m_RealQuantity.Get(), 3);
    EXPECT_EQ(state.m_Events[0].m_RealQuantity.Get(), 1);
    EXPECT_NE(Log().find("'events' loaded 2 element(s)."), std::string::npos);

    // Loaded on its own, the array reports the refusal. Inside a whole state, as in the next line,
    // the same value does not make the load fail.
    EXPECT_FALSE(gamestate::LoadText(state.m_Events, "5"));
    ASSERT_TRUE(gamestate::LoadText(state, R"({"real_quantity": "x", "events": 5})"));
    EXPECT_EQ(state.m_Events.Size(), 2u) << "a number keeps the elements";
    // The count does not behave like the array: an unreadable value replaces the earlier 3 with 0
    // and does not keep it.
    EXPECT_EQ(state.m_RealQuantity.Get(), 0) << "a text reads 0";

    ASSERT_TRUE(gamestate::LoadText(state, R"({"events": null})"));
    EXPECT_EQ(state.m_Events.Size(), 0u);
    EXPECT_NE(Log().find("'events' loaded 0 element(s)."), std::string::npos);
}
} // namespace
