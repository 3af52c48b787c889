/*
 * Stands in for the real movie player in tests. Each setter stores its arguments in public fields,
 * which a test reads back, and a test writes those same fields to steer what the getters answer:
 * setting ended makes IsPlaying false although playing stays true. Nothing advances by itself; the
 * frame changes only through GotoFrame or a direct write.
 */
#pragma once
// A movie player for tests: plays, stops and ends on request, keeps variables, fills frames with 0x5A.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/movie/movie_player.h"

namespace lk::test
{
struct FakePlayer : lk::plat::IMoviePlayer
{
    void SetWindowMode(const char* mode) override { windowMode = mode; }
    void SetScaleMode(int32_t mode) override { scaleMode = mode; }
    bool LoadMovie(const std::string& path) override
    {
        loaded.push_back(path);
        // Refused paths are recorded too, so loaded counts attempts, not successes.
        return path.find("missing") == std::string::npos;
    }
    void Play() override { playing = true; }
    void StopPlay() override { playing = false; }
    void GotoFrame(int32_t frame) override { currentFrame = frame; }
    bool IsPlaying() override { return playing && !ended; }
    int32_t GetTotalFrames() override { return 40; }
    int32_t GetCurrentFrame() override { return currentFrame; }
    void SetQuality(const char* value) override { quality = value; }
    void SetVariable(const std::string& name, const std::string& value) override { variables[name] = value; }
    std::string GetVariable(const std::string& name) override { return variables[name]; }
    void SetRects(int32_t width, int32_t height) override { rect = {width, height}; }
    void Draw(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch) override
    {
        // Fills width * 4 bytes of each row and leaves the rest of the pitch alone.
        for (int32_t y = 0; y < height; ++y)
            std::fill_n(pixels + y * pitch, width * 4, uint8_t(0x5A));
        ++draws;
    }

    std::string windowMode, quality;
    int32_t scaleMode = 0, currentFrame = 7, draws = 0;
    bool playing = false, ended = false;
    std::vector<std::string> loaded;
    std::map<std::string, std::string> variables;
    std::pair<int32_t, int32_t> rect;
};
} // namespace lk::test
