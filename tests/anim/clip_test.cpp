// Clips built from clip assets held by the clips factory: localized lookup, hidden objects, nested clips (their
// size, a clip that names its own ancestor, play commands and time passed down), absolute-transform moves, copies
// that follow copied paths, the image pixel hit test, and the prefetch cursor's walk over nested objects.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "anim/clip.h"
#include "anim/clip_prefetcher.h"
#include "anim/clip_test_fixture.h"
#include "anim/clip_view_object.h"
#include "anim/image_object.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "sound/recording_audio_manager.h"

using namespace lk::misc::anim;
using lk::misc::FloatVector;

namespace
{
// The attributes are pasted in as they are, so they must bring their own quotes.
std::string ClipXml(const std::string& attributes, const std::string& body)
{
    return "<?xml version=\"1.0\"?><Clip " + attributes + ">" + body + "</Clip>";
}

const char* const kSquare = R"(py="-10 -10 10 -10 10 10 -10 10")";

class ClipTest : public lk::test::ClipClockTest
{
protected:
    // The switch for hidden objects and the texture provider are static and would carry over into
    // the next test. Resetting them here also covers a test that an ASSERT leaves early.
    void TearDown() override
    {
        CClip::SetLoadHiddenObjects(false);
        lk::graphics::CTexture::SetProvider(nullptr);
        ClipClockTest::TearDown();
    }
};

// Hands out one texture by name.
class COneTexture : public lk::graphics::ITextureProvider
{
public:
    // The texture is neither copied nor owned, so it must outlive the provider.
    COneTexture(const char* name, lk::graphics::CTexture* texture) : m_Name(name), m_Texture(texture) {}
    lk::graphics::CTexture* GetTexture(const lk::String<char, 88>& id) override
    {
        // The right side is a std::string, so this compares the text and not the pointers.
        return id.c_str() == m_Name ? m_Texture : nullptr;
    }

private:
    std::string m_Name;
    lk::graphics::CTexture* m_Texture;
};
} // namespace

// A failed load leaves a clip that can still be used: no objects, no hits, and a duration of -1,
// which tells it from a clip whose length is 0.
TEST_F(ClipTest, UnknownClipIsEmptyAndNeverHit)
{
    CClip clip;
    EXPECT_FALSE(clip.Load("missing", true));
    EXPECT_TRUE(clip.GetObjects().empty());
    EXPECT_EQ(clip.GetDuration(true), -1);
    EXPECT_FALSE(clip.HitTest({0.0f, 0.0f}));
}

// The variant's name is the clip's name, an underscore and the language: "de" finds intro_de,
// while "fr" has no variant and falls back to intro.
TEST_F(ClipTest, LocalizedVariantIsPreferredToThePlainClip)
{
    ASSERT_TRUE(AddClip("intro", ClipXml(R"(w="10" h="10")", R"(<image id="plain" vis="true"/>)")));
    ASSERT_TRUE(AddClip("intro_de", ClipXml(R"(w="10" h="10")", R"(<image id="german" vis="true"/>)")));
    ASSERT_TRUE(AddClip("intro_", ClipXml(R"(w="10" h="10")", R"(<image id="no_language" vis="true"/>)")));
    auto* factory = lk::res::CClipsFactory::GetInstance();
    const struct
    {
        const char* language;
        const char* object;
    } cases[] = {{"de", "german"}, {"fr", "plain"}, {"", "no_language"}};
    for (const auto& c : cases)
    {
        // The language is set before Load, which is where the variant is chosen, and each case
        // loads a new clip.
        factory->SetLanguage(c.language);
        CClip clip;
        ASSERT_TRUE(clip.Load("intro", true)) << c.language;
        EXPECT_NE(clip.FindObject(c.object), nullptr) << c.language;
    }
}

// An image without vis counts as hidden. The switch acts on the next Load, and loading again
// replaces the objects: the count becomes 2, not 3.
TEST_F(ClipTest, HiddenObjectsAreMadeOnlyWhenAsked)
{
    ASSERT_TRUE(AddClip("c", ClipXml(R"(w="10" h="10")", R"(<image id="shown" vis="true"/><image id="hidden"/>)")));
    CClip clip;
    ASSERT_TRUE(clip.Load("c", true));
    EXPECT_EQ(clip.GetObjects().size(), 1u);
    EXPECT_EQ(clip.FindObject("hidden"), nullptr);
    CClip::SetLoadHiddenObjects(true);
    ASSERT_TRUE(clip.Load("c", true));
    EXPECT_EQ(clip.GetObjects().size(), 2u);
}

// The corners run from -50 to 50 and from -25 to 25, so the 40 x 20 inner clip becomes 100 x 50.
TEST_F(ClipTest, NestedClipTakesTheSizeOfItsCornersAndFollowsItsParentsCommands)
{
    ASSERT_TRUE(AddClip("inner", ClipXml(R"(w="40" h="20")", R"(<image id="dot" vis="true" at="1">
        <kp t="0" p="0 0" itpl="true" c="-1"/><kp t="1000" p="100 0" c="-1"/></image>)")));
    ASSERT_TRUE(AddClip("outer", ClipXml(R"(w="200" h="200")", R"(<clip id="nest" clip_id="inner" vis="true"
        p="50 60" py="-50 -25 50 -25 50 25 -50 25"/>)")));
    CClip clip;
    ASSERT_TRUE(clip.Load("outer", true));
    auto* nest = static_cast<CClipViewObject*>(clip.FindObject("nest"));
    ASSERT_NE(nest, nullptr);
    const CClip& inner = nest->GetClip();
    EXPECT_EQ(inner.GetWidth(), 100.0f);
    EXPECT_EQ(inner.GetHeight(), 50.0f);
    EXPECT_EQ(inner.GetPosition(), (FloatVector{50.0f, 60.0f}));
    EXPECT_EQ(clip.GetDuration(false), 0) << "the nested clip object itself has no keys";

    CClipObject* dot = inner.FindObject("dot");
    // The parent's time reaches the inner clip's objects: a quarter of the way from 0 to 100 is
    // 25. The dot's position stays in the inner asset's units, although the clip is shown 2.5
    // times as wide.
    clip.SetTime(250);
    EXPECT_NEAR(dot->GetPosition().x, 25.0f, 1e-3f);
    // Stop goes down the same way and also puts the dot's clock back to 0.
    clip.Stop();
    EXPECT_EQ(dot->GetPlayState(), CClipObject::kStopped);
    EXPECT_EQ(dot->GetObjectTime(), 0);
}

// Loading the parent is enough to start the sound at the first key of the nested clip, with no
// move of the clock. The closing scope destroys the clip, and that must stop sound 1.
TEST_F(ClipTest, NestedClipStartsTheSoundsOfItsFirstKeysAndItsParentStopsThem)
{
    // Installed before the load, because the load already makes the first audio call.
    lk::test::CRecordingAudioManager* audio = lk::test::CRecordingAudioManager::Install();
    ASSERT_TRUE(AddClip("chime", ClipXml(R"(w="10" h="10")", R"(<image id="bell" vis="true">
        <kp t="0" c="-1"/><kp t="500" c="-1"/><sd k="0" id="ding"/></image>)")));
    ASSERT_TRUE(AddClip("holder", ClipXml(R"(w="10" h="10")", R"(<clip id="nest" clip_id="chime" vis="true"/>)")));
    {
        CClip clip;
        ASSERT_TRUE(clip.Load("holder", true));
        EXPECT_EQ(audio->m_Calls, (std::vector<std::string>{"play ding -> 1"}));
    }
    EXPECT_EQ(audio->m_Calls, (std::vector<std::string>{"play ding -> 1", "stop 1 0"}));
}

// Clip a holds b, and b holds a again. The inner mention of a still becomes an object, but its
// clip stays empty, which ends the recursion; the outer load succeeds all the same.
TEST_F(ClipTest, NestedClipNamingItsAncestorIsRefused)
{
    ASSERT_TRUE(AddClip("a", ClipXml(R"(w="10" h="10")", R"(<clip id="to_b" clip_id="b" vis="true"/>)")));
    ASSERT_TRUE(AddClip("b", ClipXml(R"(w="10" h="10")", R"(<clip id="to_a" clip_id="a" vis="true"/>)")));
    CClip clip;
    ASSERT_TRUE(clip.Load("a", true));
    const CClip& b = static_cast<CClipViewObject*>(clip.FindObject("to_b"))->GetClip();
    ASSERT_EQ(b.GetObjects().size(), 1u);
    const CClip& again = static_cast<const CClipViewObject&>(*b.GetObjects()[0]).GetClip();
    EXPECT_TRUE(again.GetObjects().empty());
    EXPECT_EQ(again.GetDuration(true), -1);
}

// Objects are placed from the clip's top left corner, half its size away from its position. With
// the clip at the origin the key (10, 0) lands on (10 - 50, 0 - 50); moving the clip to (100, 20)
// adds that to the object at once.
TEST_F(ClipTest, AbsoluteTransformClipMovesItsObjects)
{
    ASSERT_TRUE(AddClip("abs", ClipXml(R"(absolute_transform="true" w="100" h="100")",
                                       R"(<image id="i" vis="true"><kp t="0" p="10 0" c="-1"/></image>)")));
    CClip clip;
    ASSERT_TRUE(clip.Load("abs", true));
    CClipObject* image = clip.FindObject("i");
    EXPECT_EQ(image->GetPosition(), (FloatVector{-40.0f, -50.0f}));
    clip.SetPosition({100.0f, 20.0f});
    EXPECT_EQ(image->GetPosition(), (FloatVector{60.0f, -30.0f}));
    // Twice the size scales the key as well: x = 10 * 2 - 100 + 100 = 20 and y = 0 - 100 + 20 =
    // -80. SetTime(0) applies the key again at the new size.
    clip.SetSize(200.0f, 200.0f);
    clip.SetTime(0);
    EXPECT_EQ(image->GetPosition(), (FloatVector{20.0f, -80.0f}));
}

// An object points at a path held by its own clip. A copy has to point at its own copy of the
// path, or it would be left with a dangling pointer once the original is gone.
TEST_F(ClipTest, CopiesFollowTheCopiedPaths)
{
    ASSERT_TRUE(AddClip("p", ClipXml(R"(w="10" h="10")", R"(<path id="route" vis="true"/>
        <image id="rider" path="route" vis="true"/>)")));
    CClip clip;
    ASSERT_TRUE(clip.Load("p", true));
    ASSERT_EQ(clip.FindObject("rider")->GetPath(), clip.FindPath("route"));
    const CClip copy(clip);
    EXPECT_EQ(copy.FindObject("rider")->GetPath(), &copy.GetPaths()[0]);
    EXPECT_NE(copy.FindObject("rider")->GetPath(), clip.FindPath("route"));
}

TEST_F(ClipTest, ImageIsHitOnlyWhereItsPixelsAreOpaque)
{
    // A 4 x 4 image whose left half is opaque, shown at 8 x 8 around (50, 50).
    lk::graphics::CSurface surface(4, 4, 0, 1);
    surface.AllocPixels();
    auto* pixels = reinterpret_cast<uint32_t*>(surface.GetPixels());
    // i % 4 is the column, so columns 0 and 1 are opaque. The colour is the same throughout, which
    // leaves alpha as the only difference a hit can depend on.
    for (int i = 0; i < 16; ++i)
        pixels[i] = (i % 4) < 2 ? 0xFF102030u : 0x00102030u;
    lk::graphics::CTexture texture(&surface);
    COneTexture provider("pic", &texture);
    lk::graphics::CTexture::SetProvider(&provider);
    ASSERT_TRUE(AddClip("hit", ClipXml(R"(w="100" h="100")",
                                       R"(<image id="i" i_id="pic" vis="true" p="50 50" py="-4 -4 4 -4 4 4 -4 4"/>)")));
    CClip clip;
    ASSERT_TRUE(clip.Load("hit", true));
    // The image spans 46 to 54, two units a pixel: x = 47 falls in column 0 and 49.5 in column 1,
    // both opaque, while 51 falls in column 2, which is transparent.
    EXPECT_TRUE(clip.HitTest({47.0f, 50.0f}));
    EXPECT_TRUE(clip.HitTest({49.5f, 46.5f}));
    EXPECT_FALSE(clip.HitTest({51.0f, 50.0f}));
    EXPECT_FALSE(clip.HitTest({55.0f, 50.0f})) << "outside the quad";
    // A width of 0.1 already counts as none, so a point that was hit before is now refused.
    clip.SetSize(0.1f, 100.0f);
    EXPECT_FALSE(clip.HitTest({47.0f, 50.0f})) << "a clip of no width is never hit";
}

// The nested clip counts as an object itself and so do the two inside it: a, b, x, y and c make 5.
TEST_F(ClipTest, PrefetchCursorVisitsNestedObjectsOneAStep)
{
    ASSERT_TRUE(AddClip("two", ClipXml(R"(w="10" h="10")", R"(<image id="x" vis="true"/><text id="y" vis="true"/>)")));
    ASSERT_TRUE(AddClip("three", ClipXml(R"(w="10" h="10")", std::string(R"(<image id="a" vis="true" )") + kSquare +
                                                                 R"(/><clip id="b" clip_id="two" vis="true"/>
        <image id="c" vis="true"/>)")));
    CClip clip;
    ASSERT_TRUE(clip.Load("three", true));
    CClipPrefetcher cursor;
    EXPECT_FALSE(cursor.Start(clip));
    EXPECT_EQ(cursor.GetObjectCount(), 5u);
    // Five objects take five steps: the first four report that more is left, the fifth that the
    // walk is done.
    for (int step = 1; step < 5; ++step)
        EXPECT_FALSE(cursor.Step()) << step;
    EXPECT_TRUE(cursor.Step());
    // Stepping past the end is allowed and keeps reporting that the walk is done.
    EXPECT_TRUE(cursor.Step());

    CClip empty;
    // With nothing to visit, Start itself already reports the end.
    EXPECT_TRUE(cursor.Start(empty));
    EXPECT_TRUE(cursor.Step());
}
