#pragma once
// A play-through of the sample as a player plays it: milestones, each a few scripted steps with a budget of frames,
// played by the game application on a stepped clock (every frame is 1/60 s of game time, and frames are not paced),
// so that a run takes as many frames whatever the machine. Each milestone reached is written as a line
// "play-through: <milestone>" to the output and to the checkpoints file of the artefacts folder, beside the
// screenshots taken on the way; a milestone that does not come within its budget stops the run, and the failure
// names it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "graphics/reference_picture.h"
#include "graphics/renderer.h"
#include "main/game_play.h"

namespace lk::test::story
{
using Step = CScriptedGame::Step;

struct Milestone
{
    std::string m_Name;
    // Frames the milestone may take before the run is given up.
    int m_Budget;
    std::vector<Step> m_Steps;
};

// The game application on the stepped clock, unpaced, taking a screenshot of the frame after one is asked for.
class CStoryGame : public CScriptedGame
{
public:
    // Game time per frame.
    static constexpr double kFrameMs = 1000.0 / 60.0;

    CStoryGame(int frameLimit, double& now) : CScriptedGame(frameLimit), m_Now(now) {}

    [[nodiscard]] bool Init() override
    {
        if (!CScriptedGame::Init())
            return false;
        // The clock is stepped by frames: waiting for the wall clock would only slow the run.
        SetFrameRate(0);
        return true;
    }
    void OnUpdate() override
    {
        m_Now += kFrameMs;
        CScriptedGame::OnUpdate();
    }
    void OnRender(lk::graphics::CRenderer& renderer) override
    {
        CScriptedGame::OnRender(renderer);
        if (!m_ShotWanted)
            return;
        m_ShotWanted = false;
        static_cast<void>(m_Shot.Take(renderer));
    }

    bool m_ShotWanted = false;
    CFrameShot m_Shot;

private:
    // The time the game's time system reads.
    double& m_Now;
};

class CPlayThrough
{
public:
    // The artefacts go to the folder, emptied first.
    explicit CPlayThrough(std::filesystem::path artifacts) : m_Artifacts(std::move(artifacts))
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Artifacts, ignored);
        std::filesystem::create_directories(m_Artifacts);
        lk::core::ResetTimeSystem(std::make_unique<CHandClock>(&m_Now));
    }
    ~CPlayThrough() { lk::core::ResetTimeSystem(); }
    CPlayThrough(const CPlayThrough&) = delete;
    CPlayThrough& operator=(const CPlayThrough&) = delete;

    // One start of the game, played through the milestones; false once one is not reached (Failure() says which).
    bool Play(const std::vector<Milestone>& milestones)
    {
        if (!m_Failure.empty())
            return false;
        PrepareAsTheEntry();
        int frames = 0;
        for (const Milestone& milestone : milestones)
            frames += milestone.m_Budget;
        CStoryGame app(frames + 60, m_Now);
        m_Game = &app;
        std::vector<std::pair<size_t, size_t>> owners;
        for (size_t m = 0; m < milestones.size(); ++m)
            for (size_t s = 0; s < milestones[m].m_Steps.size(); ++s)
            {
                app.m_Script.push_back(Wrap(milestones, m, s));
                owners.emplace_back(m, s);
            }
        m_Spent.assign(milestones.size(), 0);
        const bool started = app.Play();
        m_Game = nullptr;
        if (!started)
            Fail(milestones.empty() ? "start" : milestones.front().m_Name, "the game did not start");
        else if (m_Failure.empty() && app.m_Next < app.m_Script.size())
        {
            const auto [m, s] = owners[app.m_Next];
            Fail(milestones[m].m_Name, "the game ended at step " + std::to_string(s + 1) + " of " +
                                           std::to_string(milestones[m].m_Steps.size()));
        }
        return m_Failure.empty();
    }

    // A step that takes a screenshot of the next frame, keeps it beside the checkpoints and compares it with the
    // reference picture of the name (LK_WRITE_REFERENCE=1 writes it anew).
    Step Screenshot(const std::string& name)
    {
        return [this, name, asked = false](CScriptedGame&) mutable {
            if (!asked)
            {
                asked = true;
                m_Game->m_ShotWanted = true;
                m_Game->m_Shot.m_Taken = false;
                return false;
            }
            if (m_Game->m_ShotWanted)
                return false;
            asked = false;
            Compare(name);
            return true;
        };
    }

    const std::string& Failure() const { return m_Failure; }
    const std::vector<std::string>& Reached() const { return m_Reached; }
    const std::filesystem::path& Artifacts() const { return m_Artifacts; }
    int Screenshots() const { return m_Screenshots; }

private:
    Step Wrap(const std::vector<Milestone>& milestones, size_t m, size_t s)
    {
        return [this, name = milestones[m].m_Name, budget = milestones[m].m_Budget, step = milestones[m].m_Steps[s],
                last = s + 1 == milestones[m].m_Steps.size(), m, s,
                count = milestones[m].m_Steps.size()](CScriptedGame& a) {
            if (++m_Spent[m] > budget)
            {
                Fail(name, "step " + std::to_string(s + 1) + " of " + std::to_string(count) + " not done within " +
                               std::to_string(budget) + " frames");
                a.Quit();
                return false;
            }
            if (!step(a))
                return false;
            if (last)
                Reach(name, m_Spent[m]);
            return true;
        };
    }

    void Reach(const std::string& name, int frames)
    {
        m_Reached.push_back(name);
        std::printf("play-through: %s\n  (%d frames)\n", name.c_str(), frames);
        std::fflush(stdout);
        std::ofstream(m_Artifacts / "checkpoints.txt", std::ios::app) << "play-through: " << name << "\n";
    }

    void Fail(const std::string& milestone, const std::string& why)
    {
        if (!m_Failure.empty())
            return;
        m_Failure = "the play-through failed at milestone '" + milestone + "': " + why;
        std::ofstream(m_Artifacts / "checkpoints.txt", std::ios::app) << "play-through failed: " << milestone << "\n";
    }

    void Compare(const std::string& name)
    {
        ++m_Screenshots;
        const CFrameShot& shot = m_Game->m_Shot;
        ASSERT_TRUE(shot.m_Taken) << name;
        WriteBmp((m_Artifacts / (name + ".bmp")).string(), shot.m_Pixels, shot.m_Width, shot.m_Height);
        const std::string reference = std::string(LK_TEST_DATA_DIR) + "/sample/" + name + ".bmp";
        size_t cells = 0;
        const PictureDifference diff = CompareCellsWithReference(shot, 8, reference, kTolerance, cells);
        EXPECT_TRUE(diff.loaded) << reference;
        EXPECT_LT(diff.offChannels, cells * 3 / kOffShare)
            << name << ": " << diff.offChannels << " channels differ from " << reference << ", worst by " << diff.worst;
    }

    // A channel may differ by this much (a glyph's or a video frame's edge); at most one channel in kOffShare more.
    static constexpr int kTolerance = 24;
    static constexpr size_t kOffShare = 100;

    std::filesystem::path m_Artifacts;
    // The game time, stepped by the game application.
    double m_Now = 0.0;
    CStoryGame* m_Game = nullptr;
    std::vector<int> m_Spent;
    std::vector<std::string> m_Reached;
    std::string m_Failure;
    int m_Screenshots = 0;
};
} // namespace lk::test::story
