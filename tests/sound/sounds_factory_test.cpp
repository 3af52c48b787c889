// The sounds factory and sound asset descriptions; the sound groups of the custom groups file.
#include <gtest/gtest.h>

#include "core/misc/little_endian.h"
#include "core/system/engine_constants.h"
#include "sound/audio_fixture.h"
#include "sound/sound_asset_desc.h"
#include "sound/sound_groups.h"
#include "sound/sound_type.h"

using lk::test::AudioTest;
using Name = lk::String<char, 88>;

namespace
{
// Checks how sounds enter the factory, when they leave it, and how their settings and group names
// are read. A sound arrives in one of two ways: Give() pushes a description with its data through
// OnNewResource, or GetSoundType() loads a written asset by name when it is not held yet. The
// tests put their XML files in place before the start call, then compare getters, return codes and
// log text. Factory() dereferences the process-wide instance without a check, so one must exist
// before it is called.
class SoundsFactoryTest : public AudioTest
{
protected:
    lk::res::CSoundsFactory& Factory() { return *lk::res::CSoundsFactory::GetInstance(); }

    // A sound as a package would hand it over: a description and its data.
    lk::res::Result Give(const std::string& id, const char* type = "Sound")
    {
        auto data = std::make_unique<lk::res::AssetData>();
        data->count = 1;
        // Nothing fills the four bytes: tests using this helper look at loading and release, not
        // at the sound's content.
        EXPECT_TRUE(lk::fs::AllocateFileData(data->files[0], 4));
        // The raw description is handed over with the call below and not touched here again,
        // whatever the result.
        auto* desc = new lk::res::CSoundAssetDesc(type, lk::String<char, 88>(id), "en");
        return Factory().OnNewResource(desc, std::move(data));
    }
};
} // namespace

TEST_F(SoundsFactoryTest, SoundsLoadOnFirstUseWithTheirDescriptionsSettings)
{
    Write("properties/custom_sound_groups.xml",
          lk::test::Xml(R"(<CustomSoundGroups><sound_group id="ambient" numeric_id="4"/></CustomSoundGroups>)"));
    // Each sound tests one side of the parsing: "plain" the defaults, "wind" values with a unit or
    // too large for their field, "odd" an unknown group and text that is only partly a number or
    // not one at all.
    WriteSounds({{"plain", ""},
                 {"wind", R"(type="AMBIENT" volume="40.5dB" repeat_count="65537" )"
                          R"(max_concurrent_sound_play="70000" concurrent_sound_play_delay="250")"},
                 {"odd", R"(type="chorus" volume="loud" repeat_count="-3x")"}});
    Start();

    // Start() alone loads no sound data for "wind"; the lookup on the next line does.
    EXPECT_FALSE(Factory().IsLoaded("wind"));
    lk::sound::CSoundType* wind = Factory().GetSoundType("wind");
    ASSERT_NE(wind, nullptr);
    EXPECT_TRUE(Factory().IsLoaded("wind"));
    EXPECT_EQ(Factory().GetSoundType("wind"), wind) << "found again";
    EXPECT_EQ(Factory().GetSoundType(""), nullptr);
    EXPECT_EQ(Factory().GetSoundType("missing"), nullptr);

    EXPECT_EQ(wind->GetGroupId(), 4) << "the group name in any case";
    // The number is read up to the first character that does not fit, so "40.5dB" gives 40.5.
    EXPECT_FLOAT_EQ(wind->GetVolume(), 40.5f);
    EXPECT_EQ(wind->GetRepeatCount(), 1) << "65537 kept in 16 bits";
    // Only the low 16 bits stay: 70000 - 65536 = 4464, and likewise 65537 - 65536 = 1 for the
    // repeat count.
    EXPECT_EQ(wind->GetMaxConcurrent(), 4464) << "70000 kept in 16 bits";
    EXPECT_FLOAT_EQ(wind->GetConcurrentDelay(), 250.0f);
    EXPECT_EQ(wind->GetSoundSize(), 4u);

    const lk::sound::CSoundType* plain = Factory().GetSoundType("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetGroupId(), 0);
    EXPECT_FLOAT_EQ(plain->GetVolume(), 100.0f);
    EXPECT_EQ(plain->GetRepeatCount(), 1);
    EXPECT_EQ(plain->GetMaxConcurrent(), -1);
    EXPECT_FLOAT_EQ(plain->GetConcurrentDelay(), 0.0f);
    EXPECT_DOUBLE_EQ(plain->GetDuration(), -1.0);

    const lk::sound::CSoundType* odd = Factory().GetSoundType("odd");
    ASSERT_NE(odd, nullptr);
    // An unknown group does not make the load fail: the sound falls back to group 0 and the log
    // names the group.
    EXPECT_EQ(odd->GetGroupId(), 0);
    EXPECT_FLOAT_EQ(odd->GetVolume(), 0.0f) << "no number at the start";
    EXPECT_EQ(odd->GetRepeatCount(), -3);
    EXPECT_NE(LogText().find("Can not find specified sound group 'chorus'"), std::string::npos);
    EXPECT_EQ(*m_Audio->FindAssetName(odd), Name("odd"));
}

TEST_F(SoundsFactoryTest, OtherTypesAndSecondCopiesAreRefused)
{
    Start();
    EXPECT_EQ(Give("bell"), lk::res::kOk);
    EXPECT_EQ(Give("bell"), lk::res::kAlreadyPresent);
    EXPECT_EQ(Give("door", "File"), lk::res::kInvalidAsset);
    EXPECT_FALSE(Factory().IsLoaded("door"));
    EXPECT_NE(LogText().find("CCSoundsFactory::OnNewResource called with invalid asset: door"), std::string::npos);
    // "door" was refused above, so there is nothing to release and the call reports that instead
    // of kOk.
    EXPECT_EQ(Factory().ReleaseResource("door"), lk::res::kInvalidAsset);
    EXPECT_EQ(Factory().ReleaseResource("bell"), lk::res::kOk);
    EXPECT_FALSE(Factory().IsLoaded("bell"));
}

TEST_F(SoundsFactoryTest, TheNextOnDemandLoadReleasesTheLeastRecentlyUsedSoundAndStopsIt)
{
    WriteSounds({{"fresh", ""}});
    Start();
    for (int i = 0; i <= 1000; ++i)
        ASSERT_EQ(Give("held" + std::to_string(i)), lk::res::kOk);
    // Used again: the second oldest becomes the oldest but one.
    ASSERT_NE(Factory().GetSoundType("held0"), nullptr);
    // Playing counts as a use too. With held0 looked up once more below, the order from oldest is
    // held2, held3 ... held1000, held1, held0.
    const uint32_t playing = Play("held1");
    ASSERT_NE(playing, 0u);
    ASSERT_NE(Factory().GetSoundType("held0"), nullptr);
    EXPECT_EQ(Factory().GetSoundTypeMap().size(), 1001u) << "package loads do not trim";

    ASSERT_NE(Factory().GetSoundType("fresh"), nullptr);
    // One sound came and one went, so the count stays at 1001.
    EXPECT_EQ(Factory().GetSoundTypeMap().size(), 1001u);
    EXPECT_FALSE(Factory().IsLoaded("held2")) << "the least recently used went";
    EXPECT_TRUE(Factory().IsLoaded("held1"));
    EXPECT_TRUE(m_Audio->IsPlaying(playing));

    // Once it is the oldest, it goes with its instance.
    for (int i = 3; i <= 1000; ++i)
        ASSERT_NE(Factory().GetSoundType(Name("held" + std::to_string(i))), nullptr);
    ASSERT_NE(Factory().GetSoundType("fresh"), nullptr);
    ASSERT_NE(Factory().GetSoundType("held0"), nullptr);
    // Releasing "fresh" leaves 1000 sounds, and giving held2 brings back 1001, the count at which
    // the first on-demand load pushed one out. Asking for "fresh" then has to load it again, and
    // held1 is now the oldest.
    ASSERT_EQ(Factory().ReleaseResource("fresh"), lk::res::kOk);
    ASSERT_EQ(Give("held2"), lk::res::kOk);
    ASSERT_NE(Factory().GetSoundType("fresh"), nullptr);
    EXPECT_FALSE(Factory().IsLoaded("held1"));
    EXPECT_FALSE(m_Audio->IsPlaying(playing)) << "stopped before its data went";
    EXPECT_EQ(m_Pool.CountActive(), 0);
}

TEST_F(SoundsFactoryTest, TheStoredRecordKeepsTheSettingsAtFixedPlaces)
{
    Write("assets/sound.col/collection.xml", lk::test::Xml(R"(<collection id="sound"><res id="horn"/></collection>)"));
    Write("assets/sound.col/horn.xml",
          lk::test::Xml(
              R"(<Sound id="horn"><profile id="en" file="horn.ogg" type="music" volume="75" )"
              R"(repeat_count="-1" max_concurrent_sound_play="3" concurrent_sound_play_delay="120.5"/></Sound>)"));
    StartManager("en");
    lk::res::CSoundAssetDesc desc(lk::core::kAssetTypeSound, "horn", "en");
    const std::string text = lk::test::ReadWholeFile(m_Dir / "work/assets/sound.col/horn.xml");
    const lk::fs::FileData record = lk::test::TextRecord(text);
    lk::res::CXmlAssetLoader loader;
    // The loader fills the description straight from the XML text, without the factory taking
    // part.
    ASSERT_EQ(loader.Load(&record, &desc), lk::res::kOk);

    std::vector<uint8_t> image;
    ASSERT_EQ(desc.GetBinaryImage(image), lk::res::CSoundAssetDesc::kImageSize);
    // The group is stored as its number, not its name: "music" is 2.
    EXPECT_EQ(image[504], 2);
    EXPECT_FLOAT_EQ(lk::misc::GetF32(&image[508]), 75.0f);
    EXPECT_EQ(lk::misc::GetI16(&image[512]), -1);
    EXPECT_EQ(lk::misc::GetI16(&image[514]), 3);
    EXPECT_FLOAT_EQ(lk::misc::GetF32(&image[516]), 120.5f);

    lk::res::CSoundAssetDesc read;
    ASSERT_TRUE(read.ReadBinaryImage(image.data(), image.size()));
    EXPECT_EQ(read.GetFile0(), Name("horn.ogg"));
    EXPECT_TRUE(read.IsEqual(desc));
    EXPECT_FALSE(read.ReadBinaryImage(image.data(), image.size() - 1)) << "short";
    // These bits are a float NaN, written over the volume at offset 508. The image has its full
    // length again, so only the volume can cause the refusal.
    lk::misc::PutU32(&image[508], 0x7FC00000u);
    EXPECT_FALSE(read.ReadBinaryImage(image.data(), image.size())) << "a volume that is not a number";
}

TEST_F(SoundsFactoryTest, CustomGroupsWithBadRowsAreSkippedAndUnknownGroupsLogged)
{
    // Ids have to be decimal and fit in a byte: 200 is kept, while 300, -1, "0x10" and "five" are
    // dropped with a log line.
    Write("properties/custom_sound_groups.xml", lk::test::Xml(R"(<CustomSoundGroups>
        <sound_group id="ambient" numeric_id="4"/>
        <sound_group id="hex" numeric_id="0x10"/>
        <sound_group id="big" numeric_id="300"/>
        <sound_group id="below" numeric_id="-1"/>
        <sound_group id="words" numeric_id="five"/>
        <sound_group id="blank" numeric_id=""/>
        <sound_group id="crowd" numeric_id="200"/>
    </CustomSoundGroups>)"));
    StartManager("en");
    struct Case
    {
        const char* name;
        uint8_t id;
    };
    // A name without a usable row gives 0, the same id as "other", so the result alone does not
    // show a failed lookup; the log checks below do.
    for (const Case c : {Case{"ambient", 4}, Case{"crowd", 200}, Case{"blank", 0}, Case{"music", 2}, Case{"other", 0},
                         Case{"hex", 0}, Case{"big", 0}, Case{"below", 0}, Case{"words", 0}})
        EXPECT_EQ(lk::sound::GetSoundGroupId(c.name), c.id) << c.name;
    EXPECT_EQ(lk::sound::GetSoundGroupName(4), Name("ambient"));
    EXPECT_EQ(lk::sound::GetSoundGroupName(3), Name("voice"));
    // Had "0x10" been read as hexadecimal, 16 would be named "hex" here.
    EXPECT_EQ(lk::sound::GetSoundGroupName(16), Name("other"));
    // Taken after the lookups, because the "Can not find" lines come from them and not from
    // loading the file.
    const std::string log = LogText();
    for (const char* bad : {"'hex'", "'big'", "'below'", "'words'"})
        EXPECT_NE(log.find(std::string("Sound group ") + bad), std::string::npos) << bad;
    EXPECT_EQ(log.find("Sound group 'blank'"), std::string::npos);
    EXPECT_NE(log.find("Can not find specified sound group 'hex'"), std::string::npos);
    EXPECT_NE(log.find("Can not find specified sound group num '16'"), std::string::npos);

    // A second load reads the file again.
    Write("properties/custom_sound_groups.xml",
          lk::test::Xml(R"(<CustomSoundGroups><sound_group id="rain" numeric_id="4"/></CustomSoundGroups>)"));
    lk::sound::LoadCustomSoundGroups();
    // The new row takes over id 4, which belonged to "ambient" until now.
    EXPECT_EQ(lk::sound::GetSoundGroupName(4), Name("rain"));
}
