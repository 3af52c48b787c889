#pragma once
// A level for the command tests: read from its file, made with the game window as the scripts' context, its scripts
// started and four frames run, by which its auto actions have run their commands.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "core/fs/path.h"
#include "game/base/game_interfaces.h"
#include "qe/level.h"
#include "qe/level_description.h"

namespace lk::test
{
inline std::unique_ptr<qe::CLevel> StartCommandLevel(std::unique_ptr<qe::CLevelDescription>& description,
                                                     const std::filesystem::path& levelFile, game::IGameWindow& window)
{
    description = std::make_unique<qe::CLevelDescription>();
    EXPECT_TRUE(description->LoadFromPath(lk::fs::CPath::FromNarrow(levelFile)));
    std::unique_ptr<qe::CLevel> level = description->CreateLevel(game::ContextOfGameWindow(&window), nullptr);
    EXPECT_NE(level, nullptr);
    if (level)
    {
        level->StartScripts();
        for (int frame = 0; frame < 4; ++frame)
            level->Update();
    }
    return level;
}
} // namespace lk::test
