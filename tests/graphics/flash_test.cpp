// Flash movie hosting over a fake movie player: pause nesting, the script's pause count, end of movie, the sound
// that goes with a movie, and the paths a movie may be opened from.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "core/misc/text.h"
#include "graphics/fake_movie_player.h"
#include "graphics/flash.h"

namespace
{
using lk::graphics::CFlash;
using lk::test::FakePlayer;

// Writes every call except GetVolume into one string, so a test compares order, count and
// arguments at once. Tests clear the log to drop what opening a movie wrote.
struct FakeSound : lk::graphics::IMovieSound
{
    int32_t PlaySound(const char* name) override
    {
        log += std::string("play ") + name + ";";
        // The fixed handle 5 comes back in the later entries, as in "stop 5;", which shows that
        // the movie kept it.
        return 5;
    }
    void SetPaused(int32_t handle, bool paused) override
    {
        log += "paused " + std::to_string(handle) + (paused ? "=1;" : "=0;");
    }
    void StopSound(int32_t handle) override { log += "stop " + std::to_string(handle) + ";"; }
    void SetVolume(int32_t, float volume) override { log += "volume " + std::to_string(int(volume)) + ";"; }
    float GetVolume(int32_t) override { return 80.0f; }
    std::string log;
};

class FlashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each player created is handed over to the caller, and only a raw pointer stays in
        // players. That pointer is good only as long as the movie keeps its player, so tests use
        // it while the CFlash is in scope.
        lk::plat::SetMoviePlayerBackend([this](lk::plat::IMoviePlayerEvents*) {
            auto player = std::make_unique<FakePlayer>();
            players.push_back(player.get());
            return player;
        });
        CFlash::SetSound(&sound);
    }
    void TearDown() override
    {
        // The backend captured this fixture, so it must be cleared before the fixture goes. Tests
        // without the fixture also rely on finding no backend.
        lk::plat::SetMoviePlayerBackend({});
        CFlash::SetSound(nullptr);
    }

    std::vector<FakePlayer*> players;
    FakeSound sound;
};

TEST_F(FlashTest, OpenPlaysTheMovieWithItsSoundAtItsSize)
{
    CFlash movie(u"movies\\intro.swf", 64, 32, "intro_music");
    ASSERT_EQ(players.size(), 1u);
    FakePlayer& player = *players[0];
    EXPECT_EQ(player.windowMode, "Transparent");
    EXPECT_EQ(player.scaleMode, 2);
    ASSERT_EQ(player.loaded.size(), 1u);
    // The backslash became a slash and the path was made absolute from the working folder.
    EXPECT_EQ(player.loaded[0], std::filesystem::current_path().string() + "/movies/intro.swf");
    EXPECT_EQ(movie.GetState(), CFlash::STATE_PLAYING);
    EXPECT_TRUE(player.playing);
    EXPECT_EQ(sound.log, "play intro_music;volume 80;");
    EXPECT_EQ(player.rect, std::make_pair(64, 32));
    int32_t width = 0, height = 0;
    movie.GetSize(&width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(movie.GetFramePixels(false).size(), 64u * 32u * 4u);
    // Index 64 * 32 * 4 - 1 = 8191 is the last byte of the frame, so the drawing reached the end.
    // The call with false above drew nothing, which is why draws is 1.
    EXPECT_EQ(movie.GetFramePixels(true)[64 * 32 * 4 - 1], 0x5A);
    EXPECT_EQ(player.draws, 1);

    sound.log.clear();
    movie.SetMuted(true);
    EXPECT_EQ(sound.log, "volume 0;");
    movie.SetQuality(2);
    EXPECT_EQ(player.quality, "High");
    EXPECT_EQ(movie.GetTotalFrames(), 40);

    // A movie the player cannot load keeps what was open.
    EXPECT_FALSE(movie.Open(u"missing.swf", 10, 10, ""));
    // The refused open asked for 10 x 10, yet the old 64 x 32 movie is still there.
    movie.GetSize(&width, &height);
    EXPECT_EQ(width, 64);
}

TEST_F(FlashTest, PausesNest)
{
    CFlash movie(u"a.swf", 8, 8, "s");
    sound.log.clear();
    movie.Pause();
    movie.Pause();
    EXPECT_EQ(movie.GetState(), CFlash::STATE_PAUSED);
    // Only the first of the two pauses reaches the sound, and below only the last resume does.
    EXPECT_EQ(sound.log, "paused 5=1;");
    movie.Resume();
    EXPECT_EQ(movie.GetState(), CFlash::STATE_PAUSED) << "two pauses need two resumes";
    movie.Resume();
    EXPECT_EQ(movie.GetState(), CFlash::STATE_PLAYING);
    EXPECT_TRUE(players[0]->playing);
    EXPECT_EQ(sound.log, "paused 5=1;paused 5=0;");

    // A pause of a stopped movie still counts: the next resume only lowers the count.
    movie.Stop();
    movie.Pause();
    movie.Play();
    EXPECT_EQ(movie.GetState(), CFlash::STATE_PLAYING) << "play starts the count afresh";
    movie.Stop();
    movie.Pause();
    movie.Resume();
    EXPECT_EQ(movie.GetState(), CFlash::STATE_STOPPED);
}

TEST_F(FlashTest, PauseAllTellsEveryMovieAndItsScript)
{
    CFlash first(u"a.swf", 8, 8, "");
    CFlash second(u"b.swf", 8, 8, "");
    // Gives the second script a count that is no number. Two pauses and one resume then make 0 + 1
    // + 1 - 1 = 1.
    players[1]->variables["pause_count"] = "x";
    CFlash::PauseAll(true);
    CFlash::PauseAll(true);
    CFlash::PauseAll(false);
    EXPECT_EQ(first.GetState(), CFlash::STATE_PAUSED);
    EXPECT_EQ(second.GetState(), CFlash::STATE_PAUSED);
    EXPECT_EQ(first.GetVariable("pause_count"), "1");
    EXPECT_EQ(second.GetVariable("pause_count"), "1") << "non-numeric text counts as 0";
    CFlash::PauseAll(false);
    EXPECT_EQ(first.GetState(), CFlash::STATE_PLAYING);
    EXPECT_EQ(second.GetState(), CFlash::STATE_PLAYING);
    EXPECT_EQ(first.GetVariable("pause_count"), "0");
}

TEST_F(FlashTest, AMovieThatEndsStopsWithItsSound)
{
    CFlash movie(u"a.swf", 8, 8, "s");
    movie.Update();
    EXPECT_EQ(movie.GetState(), CFlash::STATE_PLAYING);
    // The player does not report its end; Update finds it by asking whether the movie still plays.
    players[0]->ended = true;
    sound.log.clear();
    movie.Update();
    EXPECT_EQ(movie.GetState(), CFlash::STATE_STOPPED);
    // The fake starts at frame 7, so 0 can only come from a rewind.
    EXPECT_EQ(players[0]->currentFrame, 0);
    EXPECT_EQ(sound.log, "stop 5;");
}

TEST_F(FlashTest, DestroyingAMovieStopsItsSound)
{
    {
        CFlash movie(u"a.swf", 8, 8, "s");
        sound.log.clear();
    }
    EXPECT_EQ(sound.log, "stop 5;");
    CFlash::PauseAll(true); // no movie left to reach
    CFlash::PauseAll(false);
}

TEST_F(FlashTest, MoviePathsStayInsideTheGameFolder)
{
    CFlash movie(u"a.swf", 8, 8, "");
    // One path for each way out of the folder: empty, absolute, straight up, up after going down
    // (one folder in, two out), a URL and a drive letter.
    for (const char16_t* path : {u"", u"/etc/movie.swf", u"../outside.swf", u"movies\\..\\..\\x.swf",
                                 u"http://example.com/m.swf", u"C:\\movie.swf"})
        EXPECT_FALSE(movie.Open(path, 8, 8, "")) << lk::WideToUtf8(path);
    EXPECT_EQ(players[0]->loaded.size(), 1u) << "only the first movie reached the player";
}

// Uses no fixture, so no backend is set and the movie has no player: it stays stopped, and its
// getters give -1 or empty values.
TEST(Flash, WithoutAPlayerNothingHappens)
{
    CFlash movie(u"a.swf", 8, 8, "s");
    EXPECT_FALSE(movie.Open(u"a.swf", 8, 8, "s"));
    movie.Pause();
    movie.Resume();
    movie.Update();
    CFlash::PauseAll(true);
    EXPECT_EQ(movie.GetState(), CFlash::STATE_STOPPED);
    CFlash::PauseAll(false);
    EXPECT_EQ(movie.GetTotalFrames(), -1);
    EXPECT_EQ(movie.GetCurrentFrame(), -1);
    EXPECT_EQ(movie.GetVariable("pause_count"), "");
    EXPECT_TRUE(movie.GetFramePixels(true).empty());
}

TEST(FlashSink, AcceptsTheMoviesEventsOnly)
{
    lk::graphics::CFlashSink sink;
    EXPECT_EQ(sink.Invoke(150, "quit", ""), 0u);
    EXPECT_EQ(sink.Invoke(1958, "", ""), 0u);
    EXPECT_EQ(sink.Invoke(-609, "", ""), 0u);
    // An event id outside the accepted ones gets an error code instead of 0.
    EXPECT_EQ(sink.Invoke(1, "", ""), 0x80020003u);
}
} // namespace
