// The cursors as the player sees them, on the OpenGL device: the software cursor drawn centred on the pointer
// inside the design area only, with its ghost at half alpha; the overlay drawn beside the system cursor; and the
// hardware cursor made from the "_acc" picture's pixels, read back from the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graphics_fixture.h"
#include "graphics/renderer.h"
#include "gui/cursor_manager.h"
#include "gui/gui_test_widgets.h"

using lk::gui::CCursorManager;

namespace
{
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// A 200 x 100 design area in a 200 x 150 window: GUI point (x, y) is window pixel (x, y + 25).
class CursorPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lk::plat::InitVideo());
        m_GL = std::make_unique<lk::test::CGLRenderer>(200, 150, 200, 100, 0u);
        ASSERT_NE(m_GL->window, nullptr);
        lk::graphics::CTexture::SetProvider(&m_Pictures);

        Manager().Reset();
        CCursorManager::ShellHooks hooks;
        hooks.isActiveAndShown = [] { return true; };
        hooks.getClientCursorPos = [this](lk::misc::IntVector& point) {
            point = m_Pointer;
            return true;
        };
        hooks.setColorCursor = [this](const uint32_t* argb, int32_t w, int32_t h, int32_t hotX, int32_t hotY) {
            m_DeviceCursor.assign(argb, argb + w * h);
            m_DeviceCursorSize = {w, h};
            m_HotSpot = {hotX, hotY};
            ++m_DeviceCursorSets;
            return true;
        };
        Manager().Attach(std::move(hooks));
    }
    void TearDown() override
    {
        Manager().Attach({});
        Manager().Reset();
        lk::graphics::CTexture::SetProvider(nullptr);
        m_GL.reset();
        lk::graphics::CD3D9Device::Destroy();
        lk::plat::ShutdownVideo();
    }
    static CCursorManager& Manager() { return CCursorManager::Instance(); }

    // One frame: black, then the cursor; the back buffer read back.
    std::vector<uint32_t> DrawCursor()
    {
        std::vector<uint32_t> shot;
        int32_t w = 0;
        int32_t h = 0;
        EXPECT_TRUE(m_GL->renderer.BeginFrame());
        m_GL->renderer.Clear(lk::misc::Color(0, 0, 0, 255));
        Manager().Draw(m_GL->renderer);
        EXPECT_TRUE(m_GL->renderer.TakeScreenshot(shot, w, h));
        EXPECT_TRUE(m_GL->renderer.EndFrame());
        EXPECT_EQ(w, 200);
        EXPECT_EQ(h, 150);
        return shot;
    }
    static uint32_t At(const std::vector<uint32_t>& shot, int32_t x, int32_t y)
    {
        return shot.size() == 200u * 150u ? shot[static_cast<size_t>(y * 200 + x)] : 0u;
    }
    // Window pixels that differ from black.
    static size_t Lit(const std::vector<uint32_t>& shot)
    {
        size_t lit = 0;
        for (const uint32_t p : shot)
            lit += p != kBlack ? 1 : 0;
        return lit;
    }

    std::unique_ptr<lk::test::CGLRenderer> m_GL;
    lk::test::CImageSizes m_Pictures;
    lk::misc::IntVector m_Pointer{0, 0};
    std::vector<uint32_t> m_DeviceCursor;
    lk::misc::IntVector m_DeviceCursorSize{0, 0};
    lk::misc::IntVector m_HotSpot{-1, -1};
    int32_t m_DeviceCursorSets = 0;
};
} // namespace

TEST_F(CursorPixels, TheSoftwareCursorIsCentredOnThePointerInsideTheDesignAreaAndItsGhostIsHalfSeen)
{
    m_Pictures.AddPixels("gui_cursors_pointer", 10, 10, std::vector<uint32_t>(100, kRed));
    Manager().SetSoftwareCursor(true);
    Manager().Reload();

    // The pointer at window (60, 65), GUI (60, 40): the picture covers GUI 55..64 x 35..44.
    m_Pointer = {60, 65};
    std::vector<uint32_t> shot = DrawCursor();
    EXPECT_EQ(At(shot, 55, 60), kRed);
    EXPECT_EQ(At(shot, 64, 69), kRed);
    EXPECT_EQ(At(shot, 54, 65), kBlack);
    EXPECT_EQ(At(shot, 65, 65), kBlack);
    EXPECT_EQ(At(shot, 60, 59), kBlack);
    EXPECT_EQ(At(shot, 60, 70), kBlack);
    EXPECT_EQ(Lit(shot), 100u);

    // Over the bar above the design area a windowed game draws no cursor.
    m_Pointer = {60, 10};
    EXPECT_EQ(Lit(DrawCursor()), 0u);

    // The ghost: the same picture at half alpha, centred on its own point.
    m_Pointer = {60, 65};
    Manager().SetGhost(true, 150, 50);
    shot = DrawCursor();
    EXPECT_EQ(At(shot, 60, 65), kRed);
    const uint32_t ghost = At(shot, 150, 75);
    EXPECT_NEAR(static_cast<int>((ghost >> 16) & 0xFF), 128, 3) << std::hex << ghost;
    EXPECT_EQ(ghost & 0xFFFF, 0u);
    EXPECT_EQ(At(shot, 144, 75), kBlack);
    EXPECT_EQ(Lit(shot), 200u);

    // A held object or a suspended manager shows no software cursor.
    Manager().SetGhost(false, 0, 0);
    Manager().SetObjectOnCursor(true);
    EXPECT_EQ(Lit(DrawCursor()), 0u);
    Manager().SetObjectOnCursor(false);
    Manager().SetSuspended(true);
    EXPECT_EQ(Lit(DrawCursor()), 0u);
}

TEST_F(CursorPixels, TheOverlayIsDrawnBesideTheSystemCursorAtItsOwnSize)
{
    m_Pictures.AddPixels("gui_cursors_pointer", 10, 10, std::vector<uint32_t>(100, kRed));
    m_Pictures.AddPixels("key_badge", 6, 4, std::vector<uint32_t>(24, kBlue));
    CCursorManager::CursorTable table;
    table[0].id = 200;
    table[0].imageName = lk::String<char, 88>("gui_cursors_pointer");
    table[0].overlayName = lk::String<char, 88>("key_badge");
    Manager().AddCursors(table);
    Manager().SetPosition({30, 20});
    Manager().SetCursor(200);
    Manager().Apply();

    // GUI (39, 29) to (44, 32), not centred; the system shows the pointer itself.
    const std::vector<uint32_t> shot = DrawCursor();
    EXPECT_EQ(At(shot, 39, 54), kBlue);
    EXPECT_EQ(At(shot, 44, 57), kBlue);
    EXPECT_EQ(At(shot, 38, 54), kBlack);
    EXPECT_EQ(At(shot, 39, 58), kBlack);
    EXPECT_EQ(Lit(shot), 24u);
}

TEST_F(CursorPixels, TheHardwareCursorIsMadeOfTheAccPicturesPixelsReadBackFromTheDevice)
{
    std::vector<uint32_t> pattern(5 * 3);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = 0xFF000000u | static_cast<uint32_t>(i * 17) << 16 | static_cast<uint32_t>(255 - i * 9);
    pattern[7] = 0x00000000u; // a clear texel stays clear
    m_Pictures.AddPixels("gui_cursors_pointer", 10, 10, std::vector<uint32_t>(100, kRed));
    ASSERT_TRUE(m_Pictures.AddUploaded("gui_cursors_pointer_acc", 5, 3, pattern));
    ASSERT_EQ(m_Pictures.GetTexture(lk::String<char, 88>("gui_cursors_pointer_acc"))->GetSurface()->GetPixels(),
              nullptr)
        << "the picture keeps no pixel copy";
    Manager().SetSoftwareCursor(true);
    Manager().SetDeviceCursor(true);
    Manager().Reload();

    ASSERT_EQ(m_DeviceCursorSets, 1);
    EXPECT_EQ(m_DeviceCursorSize, (lk::misc::IntVector{5, 3}));
    EXPECT_EQ(m_HotSpot, (lk::misc::IntVector{0, 0}));
    EXPECT_EQ(m_DeviceCursor, pattern);
    EXPECT_EQ(m_Pictures.GetTexture(lk::String<char, 88>("gui_cursors_pointer_acc"))->GetSurface()->GetPixels(),
              nullptr)
        << "the copy made for the read-back is dropped";

    // The device shows the cursor: the engine draws none, and the same cursor is not sent again.
    m_Pointer = {60, 65};
    EXPECT_EQ(Lit(DrawCursor()), 0u);
    Manager().Apply();
    EXPECT_EQ(m_DeviceCursorSets, 1);
    // Leaving the software mode and coming back sends it again.
    Manager().SetSoftwareCursor(false);
    Manager().SetSoftwareCursor(true);
    Manager().Apply();
    EXPECT_EQ(m_DeviceCursorSets, 2);
    EXPECT_EQ(m_DeviceCursor, pattern);
}
