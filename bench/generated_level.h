#pragma once
// A generated level for the quest engine's benchmarks: 100 scenes of 100 objects each (areas with points and
// properties, images, clips, videos and groups) and 20 script blocks each (2,000 blocks of every kind, with command
// trees), written as a level folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/path.h"
#include "qe/level.h"
#include "qe/level_description.h"

namespace lk::bench
{
inline constexpr int kScenes = 100;
inline constexpr int kObjects = 100;
inline constexpr int kBlocks = 20;

// What a generated level holds: how many scenes, and whether its scenes go in fours of two plain scenes and two
// miniscenes, the miniscenes opening each other (a ring) as well as the scene after them.
struct LevelShape
{
    int scenes = kScenes;
    bool miniscenes = false;

    bool IsMiniscene(int s) const { return miniscenes && s % 4 >= 2; }
};

// One of the scene's blocks; every kind comes up, the click blocks most often.
inline std::string BlockText(int s, int b, const LevelShape& shape = LevelShape())
{
    const std::string n = std::to_string(s * kBlocks + b);
    const std::string common = " guid=\"k" + n + "\" id=\"block_" + n + "\"";
    const std::string input = "<input guid=\"k" + std::to_string(s * kBlocks + (b + 1) % kBlocks) + "\"/>";
    const std::string sequence = "<sequence><hide object=\"object_" + std::to_string(b) +
                                 "\" fade=\"300\"/><play_sound sound=\"snd_click\"/><sleep time=\"200\"/>"
                                 "<say text=\"found\"><line who=\"hero\" mood=\"glad\"/></say></sequence>";
    switch (b % 10)
    {
    case 0:
    case 1:
    case 2:
        return "      <action_block" + common + " object=\"object_" + std::to_string(b) +
               "\" active_object=\"\">\n        <condition_inputs>" + input +
               "</condition_inputs>\n"
               "        <correct_commands>" +
               sequence +
               "</correct_commands>\n"
               "        <incorrect_commands><play_sound sound=\"snd_wrong\"/></incorrect_commands>\n"
               "        <commands active_object=\"key\"><show object=\"door\"/></commands>\n      </action_block>\n";
    case 3:
        return "      <environment_block" + common + " object=\"object_5\"><unblock_inputs>" + input +
               "</unblock_inputs>\n        <commands active_object=\"\">" + sequence +
               "</commands>\n      </environment_block>\n";
    case 4:
        return "      <auto_action_block" + common + "><commands><parallel>" + sequence +
               "<play_sound sound=\"snd_music\"/></parallel></commands><unblock_inputs>" + input +
               "</unblock_inputs></auto_action_block>\n";
    case 5:
    {
        // The second way out of the ring's second miniscene leads back into the first.
        const int target = b == 15 && shape.IsMiniscene(s) && s % 4 == 3 ? s - 1 : (s + 1) % shape.scenes;
        // With miniscenes the ways are open from the start, so that the scenes can be walked.
        const std::string inputs = shape.miniscenes ? "" : "<unblock_inputs>" + input + "</unblock_inputs>";
        return "      <scene_block" + common + " object=\"object_0\" scene=\"scene_" + std::to_string(target) +
               "\">" + inputs + "<preopen_commands>" + sequence +
               "</preopen_commands><postopen_commands><sleep time=\"100\"/></postopen_commands></scene_block>\n";
    }
    case 6:
        return "      <minigame_block" + common +
               " minigame=\"chest_puzzle\" ignored_by_hint=\"true\">"
               "<arguments><a key=\"pieces\" value=\"4\"/><a key=\"time\" value=\"60\"/></arguments>"
               "<condition_inputs>" +
               input + "</condition_inputs><commands>" + sequence + "</commands></minigame_block>\n";
    case 7:
        return "      <scene_event_block" + common + " event=\"open\"><commands>" + sequence +
               "</commands></scene_event_block>\n";
    case 8:
        return "      <or_block" + common + "><inputs>" + input + input + "</inputs></or_block>\n";
    default:
        return "      <external_event_block" + common +
               "><arguments><a key=\"minigame\" value=\"chest\"/>"
               "</arguments><unblock_inputs>" +
               input + "</unblock_inputs></external_event_block>\n";
    }
}

inline std::string SceneText(int s, const LevelShape& shape = LevelShape())
{
    const std::string id = "scene_" + std::to_string(s);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scene id=\"" + id + "\" guid=\"s" +
                      std::to_string(s) + "\" flags=\"" + (s == 0 ? "1" : shape.IsMiniscene(s) ? "2" : "0") +
                      "\" size=\"1366 768\" work_area=\"0 0 1366 768\" packages=\"main_package scene_package\">\n"
                      "  <objects>\n";
    for (int o = 0; o < kObjects; ++o)
    {
        const std::string n = std::to_string(o);
        const std::string common = " id=\"object_" + n + "\" guid=\"o" + n + "\"";
        switch (o % 5)
        {
        case 0:
            xml += "    <area" + common +
                   " label=\"cursor_right\" object_flags=\"2\">\n"
                   "      <properties><property key=\"kind\" value=\"door\"/><property key=\"target\" value=\"scene_" +
                   n +
                   "\"/></properties>\n"
                   "      <point offset=\"100 100\"/><point offset=\"200 100\"/><point offset=\"200 300\"/>"
                   "<point offset=\"100 300\"/>\n    </area>\n";
            break;
        case 1:
            xml += "    <image" + common + " image_id=\"gem_red\" offset=\"" + n +
                   " 400\" size=\"64 64\" color=\"-1\" angle=\"0.25\" flip_h=\"true\"/>\n";
            break;
        case 2:
            xml += "    <clip" + common + " clip_id=\"sample_clip\" offset=\"900 " + n +
                   "\" size=\"128 128\" color=\"#200 255 255 255\" use_alpha=\"true\"/>\n";
            break;
        case 3:
            xml += "    <video" + common +
                   " video_id=\"sample_video\" offset=\"683 250\" size=\"480 272\" "
                   "color=\"-1\" animation_flags=\"3\"/>\n";
            break;
        default:
            xml += "    <group" + common +
                   " ctype=\"gem_row\">\n"
                   "      <image id=\"a\" image_id=\"gem_red\" offset=\"1 2\" size=\"64 64\" color=\"-1\"/>\n"
                   "      <image id=\"b\" image_id=\"gem_blue\" offset=\"3 4\" size=\"64 64\" color=\"-1\"/>\n"
                   "    </group>\n";
            break;
        }
    }
    xml += "  </objects>\n  <scripts>\n";
    for (int b = 0; b < kBlocks; ++b)
        xml += BlockText(s, b, shape);
    return xml + "  </scripts>\n</scene>\n";
}

// The files of the level, and their bytes.
inline std::vector<std::string> WriteLevel(const std::filesystem::path& folder, size_t& bytes,
                                           const LevelShape& shape = LevelShape())
{
    std::vector<std::string> texts;
    std::string level = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<level id=\"bench\" packages=\"main_package\">"
                        "<scenes>\n";
    for (int s = 0; s < shape.scenes; ++s)
    {
        level += "  <scene id=\"scene_" + std::to_string(s) + "\"/>\n";
        texts.push_back(SceneText(s, shape));
        std::ofstream(folder / ("scene_" + std::to_string(s) + ".xml"), std::ios::binary) << texts.back();
    }
    level += "</scenes></level>\n";
    std::ofstream(folder / "level.xml", std::ios::binary) << level;
    texts.push_back(level);
    bytes = 0;
    for (const std::string& text : texts)
        bytes += text.size();
    return texts;
}

// The level written to a temporary folder of the name and made live from its description, its scripts started; the
// folder goes again. Null when it does not build.
inline std::unique_ptr<qe::CLevel> BuildGeneratedLevel(qe::CLevelDescription& description, const char* name,
                                                       const LevelShape& shape = LevelShape())
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        return nullptr;
    const std::filesystem::path root = pattern;
    size_t bytes = 0;
    static_cast<void>(WriteLevel(root, bytes, shape));
    const bool ok = description.LoadFromPath(lk::fs::CPath::FromNarrow((root / "level.xml").string()));
    std::unique_ptr<qe::CLevel> level = ok ? description.CreateLevel(nullptr, nullptr) : nullptr;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (level)
        level->StartScripts();
    return level;
}
} // namespace lk::bench
