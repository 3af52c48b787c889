// The sample game's resource data, read as the engine reads them: its profiles, the game's package "main_package"
// from its collections, and the showcase's package "showcase_package" from the showcase's own collection.
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/fs/file_manager.h"
#include "res/collection.h"
#include "res/xml_package.h"
#include "res_fixture.h"

namespace
{
// Id, type and whether the asset has a file of its own (the gems are cut from their atlas); -1 for an asset whose
// files the build draws, of which the source tree has the record alone.
struct Expected
{
    // Compared with the package entry at the same position, so the rows of a table must stand in
    // the order of the package file. The row names no collection: CheckPackage takes that from the
    // entry itself.
    const char* id;
    // The type as the collection records it, not as the package file gives it: CheckPackage
    // compares it with what GetAssetInfo returns.
    const char* type;
    // How many files LoadAsset must return under the test's own description: 1 for "logo", 0 for
    // "gem_red", which is cut from "gems". The field is signed to leave room for -1, which makes
    // CheckPackage stop after the asset's record and load nothing.
    int32_t files;
};

// Holds the check the tests of this fixture share. A test calls CheckPackage once, as its last
// step, when the working folder already holds the data, because the package path it passes is
// relative. The ASSERT lines inside return from CheckPackage alone, not from the test, so a step
// added after the call would still run when the check has failed.
class SampleDataTest : public lk::test::ResTest
{
protected:
    // The package file of the working folder lists the assets expected, in order, each in the collection of that
    // id.
    void CheckPackage(const char16_t* packageFile, const char* packageName, const std::vector<Expected>& expected)
    {
        // Started under the default profile's name and not under "cp", so the checks for "cp"
        // below show that the name was resolved to a real profile: once on the manager, then on
        // the record of each asset. Starting with "cp" here would make the first of them say
        // little.
        StartManager("__default_profile");
        lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
        EXPECT_EQ(manager->GetProfile().ToStdString(), "cp");
        lk::fs::CFileManager* files = lk::fs::GetFileManager();
        lk::fs::FileData text;
        // A fatal check, since the package is parsed from these bytes next. A wrong path or
        // working folder stops here with a plain cause, where it would otherwise show up as a
        // wrong name and a wrong number of entries.
        ASSERT_TRUE(files->MapFile(lk::fs::CPath(packageFile), text));
        const lk::res::CXmlPackage package("package", &text);
        // The text is released before the package is read, and everything below uses the package
        // alone. So the test also requires that the name and the entries do not point into the
        // mapped file. Releasing it here leaves no mapping behind when one of the ASSERT lines
        // below returns early.
        files->UnmapFile(text);
        EXPECT_EQ(package.m_Name.ToStdString(), packageName);
        // The loop indexes both lists with one counter, so unequal sizes must stop the test before
        // it: with one entry fewer than rows, the last step would read past the end of m_Entries.
        // It also catches an asset added to the package without a row here, or a row whose asset
        // was dropped.
        ASSERT_EQ(package.m_Entries.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            // A reference into the package, which lives to the end of the function. The steps
            // below ask the collection for this entry's id and not for the expected one, so they
            // test what the package really lists.
            const lk::res::IAssetPackageEntry& entry = *package.m_Entries[i];
            // The same checks run for every asset, over a hundred times for the main package, and
            // a bare line number would not tell which one failed. The trace adds the asset's id to
            // each failure within this step of the loop and goes away at its end.
            SCOPED_TRACE(entry.GetId()->c_str());
            // Not fatal, so one run reports all the rows that differ. Two swapped neighbours give
            // two failures here, while an asset inserted in one place and dropped in another
            // shifts every row between the two places.
            EXPECT_EQ(entry.GetId()->ToStdString(), expected[i].id);
            // The table does not say which collection an asset belongs to, so the test asks only
            // that the collection the entry names exists and, further down, that it knows the
            // asset. Moving an asset to another collection needs no change here as long as the
            // package names the new one.
            const std::shared_ptr<lk::res::CCollection> collection = manager->FindCollection(*entry.GetCollection());
            // The pointer is followed below, so a collection that is not found must end the check.
            // The message gives the collection's id, since the trace holds only the asset's.
            ASSERT_TRUE(collection) << entry.GetCollection()->c_str();
            lk::String<char, 88> type, profile;
            // Fills both strings, which serve twice: they are compared with the expected values,
            // and then they build the description for loading. A failed call would leave nothing
            // sound to go on with, hence the fatal check.
            ASSERT_EQ(collection->GetAssetInfo(*entry.GetId(), type, profile), lk::res::kOk);
            EXPECT_EQ(type.ToStdString(), expected[i].type);
            // The record must resolve to the same profile as the manager, although no profile was
            // named when the manager was started.
            EXPECT_EQ(profile.ToStdString(), "cp");
            // Placed after the checks of the record, so an asset of -1 still has its entry,
            // collection, type and profile verified; just the loading is left out. The one such
            // row is "sample_video_translucent" in the showcase's table.
            if (expected[i].files < 0)
                continue;
            // Made from the type and profile the collection returned, not from the table. The
            // description decides which files are counted: this one reads "file" only, so a "Gui"
            // asset counts 1 and the shader, whose files stand under other keys, counts 0. A
            // change to what it reads changes the numbers in all the tables.
            lk::test::CTestAssetDesc desc(type, *entry.GetId(), profile);
            std::unique_ptr<lk::res::AssetData> data;
            // The description is passed by address and stays on the stack for the whole step. The
            // data is followed on the next line, so anything but kOk must stop here.
            ASSERT_EQ(collection->LoadAsset(*entry.GetId(), data, &desc), lk::res::kOk);
            // The count is unsigned and so the expected number is cast. This is sound because
            // negative rows have left the step already: a -1 that came this far would turn into
            // 4294967295. The check is fatal because the loop below trusts the count.
            ASSERT_EQ(data->count, static_cast<uint32_t>(expected[i].files));
            // Does not run for a row of 0, such as an image cut from an atlas. For those the test
            // ends with the proof that the asset loads and brings no file.
            for (uint32_t f = 0; f < data->count; ++f)
            {
                // A file that is present but empty would pass the count, so the size is checked as
                // well. The check is not fatal, which lets the release below run and the remaining
                // files be looked at.
                EXPECT_GT(data->files[f].size, 0u);
                // The file manager is asked to release each file by hand once it has been
                // measured. Nothing may read the file's bytes after this line.
                files->UnmapFile(data->files[f]);
            }
        }
    }
};
} // namespace

// Runs on the source tree itself, without a copy, so the test must only read. An asset added to
// the main package needs a row at the same position in the table, and the painting must stay out
// of it, since the next test expects it in a package of its own.
TEST_F(SampleDataTest, MainPackageHoldsTheGameFromItsCollections)
{
    // The sounds have a collection of their own, "sound".
    std::filesystem::current_path(LK_SOURCE_DIR "/data/sample");
    // The rows of 0 follow their atlas row directly: four gems after "gems", eight button looks
    // after "quit_round", two parts after "menu_check_parts", four objects after "hog_items",
    // thirteen after "items" and sixteen tiles after "sliding_tiles". The atlas carries the one
    // file and the images under it carry none, so an image given a file of its own must change
    // from 0 to 1 here.
    CheckPackage(u"packages/main_package.xml", "main_package",
                 {
                     {"logo", "Image", 1},
                     {"ui_strings", "Strings", 1},
                     {"background", "Image", 1},
                     {"background_b", "Image", 1},
                     {"gems", "Atlas", 1},
                     {"gem_red", "Image", 0},
                     {"gem_green", "Image", 0},
                     {"gem_blue", "Image", 0},
                     {"gem_gold", "Image", 0},
                     {"panel_frame", "Image", 1},
                     {"gui", "Gui", 1}, // the test description reads "file" only
                     {"map_layout", "Gui", 1}, // the map window's own template group
                     {"sample_font_tex", "Image", 1},
                     {"sample_font", "Font", 1},
                     {"cheatfont", "Font", 1}, // the cheat overlay's tooltips, in the sample font
                     {"font_hog_35_tex", "Image", 1},
                     {"font_hog_35", "Font", 1},
                     {"font_hog_tex", "Image", 1},
                     {"font_hog", "Font", 1}, // the search's word list and the developer overlay
                     {"effect_emblem", "Image", 1},
                     {"sample_clip", "Clip", 1},
                     {"sample_clip_orbit", "Clip", 1},
                     {"niche_back", "Image", 1},
                     {"niche_plate", "Image", 1},
                     {"put_chime", "Clip", 1},
                     {"spark", "Image", 1},
                     {"button_strip", "Image", 1},
                     {"nav_arrow", "Clip", 1},
                     {"click", "Sound", 1},
                     {"chime", "Sound", 1},
                     {"music_loop", "Sound", 1},
                     {"music_loop_mono", "Sound", 1},
                     {"gui_cursors_pointer", "Image", 1},
                     {"gui_cursors_hand", "Image", 1},
                     {"gui_cursors_text", "Image", 1},
                     {"gui_cursors_hourglass", "Image", 1},
                     {"gui_cursors_pointer_item", "Image", 1},
                     {"gui_cursors_pointer_gear", "Image", 1},
                     {"gui_cursors_hand_point", "Image", 1},
                     {"gui_cursors_hand_fist", "Image", 1},
                     {"gui_cursors_magnifier", "Image", 1},
                     {"gui_cursors_magnifier_puzzle", "Image", 1},
                     {"gui_cursors_arrow_left", "Image", 1},
                     {"gui_cursors_arrow_right", "Image", 1},
                     {"gui_cursors_arrow_up", "Image", 1},
                     {"gui_cursors_arrow_down", "Image", 1},
                     {"snd_click", "Sound", 1},
                     {"click_ring", "Clip", 1},
                     {"chapter_title", "Clip", 1},
                     {"note_door", "Clip", 1},
                     {"note_study", "Clip", 1},
                     {"notepad_pages", "Clip", 1},
                     {"notepad_writing", "Clip", 1},
                     {"notepad_turn", "Clip", 1},
                     {"quit_round", "Atlas", 1},
                     {"play_look_normal", "Image", 0},
                     {"play_look_over", "Image", 0},
                     {"play_look_pressed", "Image", 0},
                     {"play_look_disabled", "Image", 0},
                     {"quit_look_normal", "Image", 0},
                     {"quit_look_over", "Image", 0},
                     {"quit_look_pressed", "Image", 0},
                     {"quit_look_disabled", "Image", 0},
                     {"quit_clip_normal", "Clip", 1},
                     {"quit_clip_over", "Clip", 1},
                     {"quit_clip_pressed", "Clip", 1},
                     {"quit_clip_disabled", "Clip", 1},
                     {"play_clip_normal", "Clip", 1},
                     {"play_clip_over", "Clip", 1},
                     {"play_clip_pressed", "Clip", 1},
                     {"play_clip_disabled", "Clip", 1},
                     {"hover", "Sound", 1},
                     {"menu_check_parts", "Atlas", 1},
                     {"menu_check_box", "Image", 0},
                     {"menu_check_mark", "Image", 0},
                     {"menu_slider_track", "Image", 1},
                     {"menu_slider_thumb", "Image", 1},
                     {"menu_edit_back", "Image", 1},
                     {"menu_edit_caret", "Image", 1},
                     {"menu_arrow_up", "Image", 1},
                     {"menu_arrow_down", "Image", 1},
                     {"menu_line_over", "Image", 1},
                     {"profiles_tile", "Image", 1},
                     // The study's search, its door and the portal.
                     {"background_hog", "Image", 1},
                     {"hog_items", "Atlas", 1},
                     {"hog_cup", "Image", 0},
                     {"hog_key", "Image", 0},
                     {"hog_book", "Image", 0},
                     {"hog_quill", "Image", 0},
                     {"hog_door", "Image", 1},
                     {"portal", "Image", 1},
                     {"butler_idle", "Image", 1},
                     {"butler_talk", "Image", 1},
                     // The amulet, the candle, the workshop's tools and the pond's finds.
                     {"items", "Atlas", 1},
                     {"item_amulet_1", "Image", 0},
                     {"item_amulet_2", "Image", 0},
                     {"item_amulet_3", "Image", 0},
                     {"item_amulet", "Image", 0},
                     {"item_candle", "Image", 0},
                     {"item_saw", "Image", 0},
                     {"item_saw_outline", "Image", 0},
                     {"item_hammer", "Image", 0},
                     {"item_hammer_outline", "Image", 0},
                     {"item_pond_fish", "Image", 0},
                     {"item_pond_lily", "Image", 0},
                     {"item_pond_shell", "Image", 0},
                     {"item_pond_frog", "Image", 0},
                     {"background_workshop", "Image", 1},
                     {"background_pond", "Image", 1},
                     {"minigames", "Gui", 1},
                     {"sliding_tiles", "Atlas", 1},
                     {"slide_01", "Image", 0},
                     {"slide_02", "Image", 0},
                     {"slide_03", "Image", 0},
                     {"slide_04", "Image", 0},
                     {"slide_05", "Image", 0},
                     {"slide_06", "Image", 0},
                     {"slide_07", "Image", 0},
                     {"slide_08", "Image", 0},
                     {"slide_09", "Image", 0},
                     {"slide_10", "Image", 0},
                     {"slide_11", "Image", 0},
                     {"slide_12", "Image", 0},
                     {"slide_13", "Image", 0},
                     {"slide_14", "Image", 0},
                     {"slide_15", "Image", 0},
                     {"slide_16", "Image", 0},
                     {"cabinet_back", "Image", 1},
                     {"cabinet_inside", "Image", 1},
                     {"cabinet", "Image", 1},
                     {"hydra_back", "Image", 1},
                     {"hydra_body", "Image", 1},
                     {"hydra_head_left", "Image", 1},
                     {"hydra_head_right", "Image", 1},
                     {"hydra_neck_left", "Image", 1},
                     {"hydra_neck_right", "Image", 1},
                     {"clock_dial", "Image", 1},
                     {"clock_pin", "Image", 1},
                     {"clock_hour_hand", "Image", 1},
                     {"clock_minute_hand", "Image", 1},
                     {"orrery_back", "Image", 1},
                     {"orrery_sun", "Image", 1},
                     {"orrery_gear", "Image", 1},
                     {"orrery_mark", "Image", 1},
                     {"orrery_planet_1", "Image", 1},
                     {"orrery_planet_2", "Image", 1},
                     {"orrery_planet_3", "Image", 1},
                     {"lens_glass", "Image", 1},
                     {"lens_knob", "Image", 1},
                     {"lens_marker_red", "Image", 1},
                     {"lens_ray_red", "Image", 1},
                     {"lens_marker_green", "Image", 1},
                     {"lens_ray_green", "Image", 1},
                     {"lens_marker_blue", "Image", 1},
                     {"lens_ray_blue", "Image", 1},
                     {"weapon_sword_fire", "Image", 1},
                     {"weapon_axe_fire", "Image", 1},
                     {"weapon_bow_fire", "Image", 1},
                     {"weapon_sword_ice", "Image", 1},
                     {"weapon_axe_ice", "Image", 1},
                     {"weapon_bow_ice", "Image", 1},
                     {"register_hip", "Image", 1},
                     {"register_foot", "Image", 1},
                     {"register_hip2", "Image", 1},
                     {"register_foot2", "Image", 1},
                     {"register_shoulder1", "Image", 1},
                     {"register_hand1", "Image", 1},
                     {"register_shoulder2", "Image", 1},
                     {"register_hand2", "Image", 1},
                     {"register_head", "Image", 1},
                     {"register_torso", "Image", 1},
                     {"register_key", "Image", 1},
                     {"register_key_down", "Image", 1},
                     {"register_icon", "Image", 1},
                     {"gun_stud", "Image", 1},
                     {"gun_glow", "Image", 1},
                     {"gun_hub", "Image", 1},
                     {"gun_lamp_off", "Image", 1},
                     {"gun_lamp_on", "Image", 1},
                     {"gun_back", "Image", 1},
                     {"gun_icon", "Image", 1},
                     {"gun_ring_1", "Image", 1},
                     {"gun_ring_2", "Image", 1},
                     {"gun_ring_3", "Image", 1},
                     {"lens_ring_1", "Image", 1},
                     {"lens_ring_2", "Image", 1},
                     {"lens_ring_3", "Image", 1},
                     {"lens_icon_1", "Image", 1},
                     {"lens_icon_2", "Image", 1},
                     {"lens_icon_3", "Image", 1},
                     {"lens_icon_4", "Image", 1},
                     {"lens_icon_5", "Image", 1},
                     {"lens_icon_6", "Image", 1},
                     {"lens_target_1", "Image", 1},
                     {"lens_target_2", "Image", 1},
                     {"lens_target_3", "Image", 1},
                     {"lens_target_4", "Image", 1},
                     {"lens_target_5", "Image", 1},
                     {"lens_target_6", "Image", 1},
                     {"lens_ring_glass", "Image", 1},
                     {"lens_frame", "Image", 1},
                     {"lens_frame_lit", "Image", 1},
                     {"lens_arrow_l", "Image", 1},
                     {"lens_arrow_l_lit", "Image", 1},
                     {"lens_arrow_r", "Image", 1},
                     {"lens_arrow_r_lit", "Image", 1},
                     {"lens_back", "Image", 1},
                     {"lens_gateway", "AnimatedImage", 1},
                     {"arms_piece_1_1", "Image", 1},
                     {"arms_piece_1_2", "Image", 1},
                     {"arms_piece_1_3", "Image", 1},
                     {"arms_piece_2_1", "Image", 1},
                     {"arms_piece_2_2", "Image", 1},
                     {"arms_piece_2_3", "Image", 1},
                     {"arms_piece_3_1", "Image", 1},
                     {"arms_piece_3_2", "Image", 1},
                     {"arms_piece_3_3", "Image", 1},
                     {"arms_back", "Image", 1},
                     {"arms_top", "Image", 1},
                     {"arms_arrow", "Image", 1},
                 });
}

// scene_b's painting is loaded by itself, from a package of its own that the scenes do not list.
TEST_F(SampleDataTest, PaintingPackageHoldsThePaintingAlone)
{
    // Set before CheckPackage, whose package path is relative to this folder.
    std::filesystem::current_path(LK_SOURCE_DIR "/data/sample");
    // One row is enough to prove "alone": the size check in CheckPackage fails as soon as the
    // package lists a second asset.
    CheckPackage(u"packages/painting_package.xml", "painting_package", {{"painting", "Image", 1}});
}

// The order of the two copies matters: the game's data goes first, so where both folders have a
// file of the same path the showcase's one remains. Without overwrite_existing the second copy
// would throw at the first such file, and without recursive the subfolders' contents would be
// missing. Unlike the other tests, this one sets no working folder itself and counts on the
// fixture's "work" folder being the current one.
TEST_F(SampleDataTest, ShowcasePackageHoldsThePagesFromItsOwnCollection)
{
    // The showcase's folder: the game's data with the showcase's laid over it.
    for (const char* data : {"/data/sample", "/data/showcase"})
        std::filesystem::copy(std::string(LK_SOURCE_DIR) + data, m_Dir / "work",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    // Besides the usual 1, and 0 for the four parts cut from "check_parts", this table has two
    // special rows. "sample_grey" has files, but none that the test's description reads, so it
    // counts 0 and is still loaded. "sample_video_translucent" counts -1 and is not loaded, which
    // lets the test pass on a source tree where nothing has been built.
    CheckPackage(
        u"packages/showcase_package.xml", "showcase_package",
        {
            {"glass_pvr", "Image", 1},
            {"key_pvr", "Image", 1},
            {"mosaic_pvr", "Image", 1},
            {"effects_gui", "Gui", 1},
            {"motions_gui", "Gui", 1},
            {"leaf", "Image", 1},
            {"edit_back", "Image", 1},
            {"edit_caret", "Image", 1},
            {"notes_back", "Image", 1},
            {"scroll_back", "Image", 1},
            {"scroll_thumb", "Image", 1},
            {"effect_mask", "Image", 1},
            {"particles_fountain", "ParticlesSystem", 1},
            {"particles_comet", "ParticlesSystem", 1},
            {"particles_burst", "ParticlesSystem", 1},
            {"check_parts", "Atlas", 1},
            {"check_box", "Image", 0},
            {"check_mark", "Image", 0},
            {"check_box_gray", "Image", 0},
            {"check_mark_gray", "Image", 0},
            {"widgets_gui", "Gui", 1},
            {"recharge_bar", "Clip", 1},
            {"clip_button_normal", "Clip", 1},
            {"clip_button_over", "Clip", 1},
            {"clip_button_pressed", "Clip", 1},
            {"clip_button_disabled", "Clip", 1},
            {"turned_gems", "Clip", 1},
            {"sample_map", "Image", 1},
            {"drag_gui", "Gui", 1},
            {"map_zoom_in", "Clip", 1},
            {"map_zoom_out", "Clip", 1},
            {"ambience", "Sound", 1},
            {"portrait_frame", "Image", 1},
            {"portrait_a", "Image", 1},
            {"portrait_b", "Image", 1},
            {"spotlight_mask", "Image", 1},
            {"spotlight_stage", "Image", 1},
            {"progress_frame", "Image", 1},
            {"progress_fill", "Image", 1},
            {"sample_grey", "Shader", 0}, // its files are named by other keys
            {"scroll_up", "Image", 1},
            {"scroll_down", "Image", 1},
            {"scroll_knob", "Image", 1},
            {"slider_track", "Image", 1},
            {"slider_thumb", "Image", 1},
            {"combo_button", "Image", 1},
            {"tab_button", "Image", 1},
            {"tab_back", "Image", 1},
            {"table_lines", "Image", 1},
            {"table_cell", "Image", 1},
            {"table_title", "Image", 1},
            {"table_selection", "Image", 1},
            {"options_gui", "Gui", 1},
            {"sample_video_translucent", "Video", -1}, // drawn by the build: only its record is in the source tree
            {"showcase_gui", "Gui", 1},
            {"showcase_strings", "Strings", 1},
        });
}
