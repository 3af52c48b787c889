// The widget manager's main-window switch and mouse capture, and the registration of the engine's widget types.
#include <gtest/gtest.h>

#include <string>

#include "gui/base_widget.h"
#include "gui/widget_manager.h"
#include "gui/widget_types.h"

namespace
{
class CRecordingWindow : public lk::gui::CWindow
{
public:
    explicit CRecordingWindow(std::string* journal, const char* name) : m_Journal(journal), m_Name(name) {}
    ~CRecordingWindow() override { *m_Journal += std::string("~") + m_Name + ";"; }
    void OnShow() override { *m_Journal += std::string("show ") + m_Name + ";"; }
    void OnHide() override { *m_Journal += std::string("hide ") + m_Name + ";"; }
    void Update() override { *m_Journal += std::string("update ") + m_Name + ";"; }

private:
    std::string* m_Journal;
    const char* m_Name;
};
} // namespace

TEST(WidgetManager, MainWindowSwitchesOnNextUpdate)
{
    std::string journal;
    lk::gui::CWidgetManager manager;
    manager.SetMainWindow(new CRecordingWindow(&journal, "a"));
    EXPECT_FALSE(manager.GetMainWindow());
    manager.Update();
    manager.Update();
    manager.SetMainWindow(new CRecordingWindow(&journal, "b"));
    manager.Update();
    EXPECT_EQ(journal, "show a;update a;hide a;show b;~a;");
    journal.clear();
    lk::gui::WindowPtr main = manager.GetMainWindow();
    main->SetFlags(lk::gui::CBaseWidget::kClosed);
    main.reset();
    manager.Update();
    EXPECT_EQ(journal, "hide b;~b;");
    EXPECT_FALSE(manager.GetMainWindow());
    manager.SetMainWindow(new CRecordingWindow(&journal, "c"));
    manager.Clear();
    EXPECT_EQ(journal, "hide b;~b;~c;");
}

TEST(WidgetManager, MouseCaptureIsTakenOnceAndReleasedAtOnce)
{
    lk::gui::CWidgetManager manager;
    int captures = 0;
    int releases = 0;
    manager.SetMouseCaptureHooks([&] { ++captures; }, [&] { ++releases; });
    manager.SetCapture();
    manager.SetCapture();
    EXPECT_EQ(manager.GetCaptureCount(), 2);
    EXPECT_EQ(captures, 1);
    manager.ReleaseCapture();
    EXPECT_EQ(manager.GetCaptureCount(), 0);
    EXPECT_EQ(releases, 1);
}

TEST(WidgetTypes, EngineRegistrationIsIdempotent)
{
    lk::gui::RegisterEngineWidgetTypes();
    size_t count = lk::gui::GetWidgetCreators().size();
    lk::gui::RegisterEngineWidgetTypes();
    EXPECT_EQ(lk::gui::GetWidgetCreators().size(), count);
}
