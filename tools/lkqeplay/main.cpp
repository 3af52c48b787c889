// lkqeplay: plays a level's scripts headless by a file of clicks and prints the "block '...' complete" lines they
// give, in order. Nothing is drawn and no asset is loaded; sounds go to the null audio device. Scenes open and close
// for the scripts only: a miniscene opens over the scenes shown, any other scene replaces them, and a scene already
// shown closes what lies over it.
//
// Clicks file: one click a line, "<object id> [<held item>]" on the scene shown; blank lines and lines starting with
// '#' are skipped. A line that names no object of that scene is reported and skipped.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/time/time_system.h"
#include "qe/level.h"
#include "qe/level_registry.h"
#include "qe/scene.h"
#include "qe/scripts/command_base.h"
#include "qe/scripts/command_factory.h"
#include "qe/scripts/level_script.h"
#include "qe/scripts/scene_script.h"
#include "sound/audio_manager.h"

namespace
{
// A frame of 16 ms; a click's commands get at most this many frames to end.
constexpr int32_t kFrameMs = 16;
constexpr int kMaxFrames = 100000;

void PrintUsage(std::FILE* to)
{
    std::fputs("usage: lkqeplay <game folder> <level id> <clicks file>\n"
               "Plays the level's scripts by the clicks (\"<object id> [<held item>]\" a line, on the scene shown)\n"
               "and prints the \"block '...' complete\" lines they give.\n",
               to);
}

// The scenes shown, the main scene first.
class CShownScenes
{
public:
    void Open(qe::CScene* scene)
    {
        for (size_t i = 0; i < m_Scenes.size(); ++i)
        {
            if (m_Scenes[i] == scene)
            {
                CloseAbove(i + 1);
                return;
            }
        }
        if (!scene->HasFlag(qe::kSceneMiniscene))
            CloseAbove(0);
        m_Scenes.push_back(scene);
        scene->SetOpen(true);
        if (scene->GetScript() != nullptr)
            scene->GetScript()->OnSceneEvent(1);
    }
    qe::CScene* Top() const { return m_Scenes.empty() ? nullptr : m_Scenes.back(); }

private:
    void CloseAbove(size_t keep)
    {
        while (m_Scenes.size() > keep)
        {
            qe::CScene* scene = m_Scenes.back();
            m_Scenes.pop_back();
            scene->SetOpen(false);
            if (scene->GetScript() != nullptr)
                scene->GetScript()->OnSceneEvent(0);
        }
    }

    std::vector<qe::CScene*> m_Scenes;
};

// The game's "open_scene" for the headless play: the scene of its argument is shown.
class COpenSceneCommand : public qe::scripts::CCommandBase
{
public:
    COpenSceneCommand(CShownScenes& shown, const qe::CCommandView& record, qe::CScene* scene, void* context)
        : CCommandBase(scene, context)
    {
        qe::CLevel* level = scene != nullptr ? scene->GetLevel() : nullptr;
        qe::CScene* target = level != nullptr && record.GetArgumentCount() > 0
                                 ? level->FindScene(qe::LevelText(record.GetArgumentValue(0).c_str()))
                                 : nullptr;
        if (target != nullptr)
            shown.Open(target);
        else
            std::fprintf(stderr, "lkqeplay: open_scene names no scene of the level\n");
        SetComplete();
    }
};

// Frames until no command list runs; false when they never end.
bool RunUntilIdle(qe::CLevel& level)
{
    level.Update();
    for (int frame = 0; frame < kMaxFrames && level.IsScriptBusy(); ++frame)
        level.Update();
    return !level.IsScriptBusy();
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The completion lines of the log, as the script channel wrote them.
void PrintCompletions(const std::string& logPath)
{
    std::ifstream log(logPath);
    const std::string marker = "[script][3]: ";
    for (std::string line; std::getline(log, line);)
    {
        const size_t at = line.find(marker);
        if (at == std::string::npos)
            continue;
        const std::string text = line.substr(at + marker.size());
        if (text.starts_with("block '") && text.ends_with("' complete"))
            std::printf("%s\n", text.c_str());
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        const bool help = argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help");
        PrintUsage(help ? stdout : stderr);
        return help ? 0 : 2;
    }
    std::ifstream clicks(argv[3]);
    if (!clicks)
    {
        std::fprintf(stderr, "lkqeplay: cannot read the clicks file '%s'\n", argv[3]);
        return 2;
    }
    std::error_code ec;
    const std::filesystem::path game = std::filesystem::absolute(argv[1], ec);
    if (ec || !std::filesystem::is_directory(game, ec))
    {
        std::fprintf(stderr, "lkqeplay: '%s' is no folder\n", argv[1]);
        return 2;
    }
    // The null audio device: sounds are asked for and nothing is heard.
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string logDir = (std::filesystem::temp_directory_path() / "lkqeplay-XXXXXX").string();
    if (mkdtemp(logDir.data()) == nullptr)
    {
        std::fprintf(stderr, "lkqeplay: cannot make a temporary folder\n");
        return 1;
    }
    const std::string logPath = logDir + "/play.lklog";
    if (!lk::diag::GetLog()->Open(logPath))
    {
        std::fprintf(stderr, "lkqeplay: cannot write the log '%s'\n", logPath.c_str());
        return 1;
    }
    if (!lk::fs::GetFileManager()->SetWorkingFolder(lk::fs::CPath::FromNarrow(game.string())))
    {
        std::fprintf(stderr, "lkqeplay: cannot enter '%s'\n", game.c_str());
        return 1;
    }

    int result = 0;
    {
        CShownScenes shown;
        qe::scripts::GetCommandFactory()->Register(
            qe::LevelText("open_scene"), [&shown](const qe::CCommandView& record, qe::CScene* scene, void* context) {
                return std::make_unique<COpenSceneCommand>(shown, record, scene, context);
            });
        qe::CLevelRegistry::Create();
        qe::CLevelRegistry* registry = qe::CLevelRegistry::GetInstance();
        registry->ScanLevels(false);
        std::unique_ptr<qe::CLevel> level = registry->LoadLevel(qe::LevelText(argv[2]), nullptr, nullptr);
        if (!level || !level->GetScript())
        {
            std::fprintf(stderr, "lkqeplay: the level '%s' does not load or has no script; the log '%s' says why\n",
                         argv[2], logPath.c_str());
            result = 1;
        }
        else
        {
            lk::core::GetTimeSystem()->m_FrameDelta = kFrameMs;
            level->StartScripts();
            for (const std::unique_ptr<qe::CScene>& scene : level->GetScenes())
            {
                if (scene->HasFlag(qe::kSceneStart))
                {
                    shown.Open(scene.get());
                    break;
                }
            }
            if (!RunUntilIdle(*level))
                result = 1;
            int number = 0;
            for (std::string line; result == 0 && std::getline(clicks, line);)
            {
                ++number;
                line = Trim(line);
                if (line.empty() || line[0] == '#')
                    continue;
                std::istringstream words(line);
                std::string object, held;
                words >> object >> held;
                qe::CScene* scene = shown.Top();
                qe::CSceneObject* target =
                    scene != nullptr ? scene->FindObject(qe::LevelText(object.c_str())) : nullptr;
                if (target == nullptr)
                {
                    std::fprintf(stderr, "lkqeplay: line %d: no object '%s' in the scene shown ('%s'); skipped\n",
                                 number, object.c_str(), scene != nullptr ? scene->GetId().c_str() : "none");
                    continue;
                }
                if (scene->GetScript() == nullptr ||
                    !scene->GetScript()->OnObjectClick(target, qe::LevelText(held.c_str())))
                    LK_LOG("qe", 1, "lkqeplay: the click on '%s' was not taken", object.c_str());
                if (!RunUntilIdle(*level))
                {
                    std::fprintf(stderr, "lkqeplay: line %d: the commands never end\n", number);
                    result = 1;
                }
            }
        }
        level.reset();
        qe::CLevelRegistry::Destroy();
        lk::sound::DestroyAudioManager();
    }
    lk::diag::GetLog()->Flush();
    PrintCompletions(logPath);
    lk::diag::DestroyLog();
    std::filesystem::remove_all(logDir, ec);
    return result;
}
