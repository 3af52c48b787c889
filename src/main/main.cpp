// Program entry. Until the application object exists the entry opens the main window and clears it every
// frame through the graphics device, until the window is closed or the process is asked to stop.
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "core/diag/log.h"
#include "platform/gpu/device.h"
#include "platform/window/event_pump.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace
{
std::atomic<bool> g_StopRequested{false};

void OnStopSignal(int)
{
    g_StopRequested.store(true);
}
} // namespace

int main()
{
    lk::diag::CLog* log = lk::diag::GetLog();
    // Until the application description names the user folder, the log lives in the game folder.
    log->Open("log.lklog");
    log->Print("core", 1, "lkgame started");
    if (!lk::plat::InitVideo())
        return 1;
    // After the video layer, whose own handlers would otherwise replace these.
    std::signal(SIGINT, &OnStopSignal);
    std::signal(SIGTERM, &OnStopSignal);

    lk::plat::WindowDesc desc;
    desc.titleUtf8 = "Lantern Keep";
    std::unique_ptr<lk::plat::CWindow> window = lk::plat::CWindow::Create(desc);
    if (!window)
    {
        lk::plat::ShutdownVideo();
        return 1;
    }
    std::unique_ptr<lk::plat::gpu::IDevice> device =
        lk::plat::gpu::CreateGLDevice(*window, desc.width, desc.height, false);
    if (!device)
    {
        window.reset();
        lk::plat::ShutdownVideo();
        return 1;
    }

    lk::plat::CMessageTranslator translator;
    translator.SetDefaultWindow(window.get());
    std::vector<lk::plat::WindowMessage> messages;
    bool running = true;
    uint32_t frames = 0;
    const auto frameTime = std::chrono::microseconds(1000000 / 60);
    while (running && !g_StopRequested.load())
    {
        const auto frameStart = std::chrono::steady_clock::now();
        messages.clear();
        lk::plat::PumpMessages(translator, messages);
        for (const lk::plat::WindowMessage& msg : messages)
        {
            if (msg.message == lk::plat::WM_CLOSE || msg.message == lk::plat::WM_QUIT)
                running = false;
            else if (msg.message == lk::plat::WM_SIZE && msg.wParam != lk::plat::SIZE_MINIMIZED)
                device->Reset(lk::plat::GetXLParam(msg.lParam), lk::plat::GetYLParam(msg.lParam), false);
        }
        if (device->BeginScene())
        {
            device->Clear(0xFF1E2A3Au);
            device->EndScene();
            device->Present();
            ++frames;
        }
        std::this_thread::sleep_until(frameStart + frameTime);
    }
    log->Print("core", 1, "lkgame stopping after %u frames", frames);
    device.reset();
    window.reset();
    lk::plat::ShutdownVideo();
    return 0;
}
