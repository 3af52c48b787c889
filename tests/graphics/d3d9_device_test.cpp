/*
 * Drives the CD3D9Device singleton against a recording null device, so no graphics hardware takes
 * part. The tests script that device's capabilities, failures and cooperative level, call the
 * wrapper, then check return values, recorded calls and log lines. Several checks count exact log
 * text, so rewording a message breaks them. Because a reset depends on the device's state and on
 * live render targets, the order of calls within a test matters.
 */
#include "graphics/d3d9_device.h"

#include <gtest/gtest.h>

#include "graphics_fixture.h"

namespace gpu = lk::plat::gpu;
using lk::graphics::CD3D9Device;

namespace
{
// Adds nothing to its base; it gives the suite its own name while CreateDevice and CountInLog are
// inherited.
class D3D9DeviceTest : public lk::test::RecordingDeviceTest
{
};
} // namespace

TEST_F(D3D9DeviceTest, ResultChecksLogFailuresOnly)
{
    EXPECT_FALSE(CD3D9Device::CheckResult(gpu::kOk, "Present", 0));
    EXPECT_FALSE(CD3D9Device::CheckResult(gpu::kFalse, "Present", 0));
    // The return value is true for a failure, not for success. kFalse above is a success code
    // other than kOk, so comparing with kOk alone would misreport it.
    EXPECT_TRUE(CD3D9Device::CheckResult(gpu::kDeviceLost, "Present", 0));
    EXPECT_EQ(CountInLog("[graphics][0]: Present failed, result: 88760868"), 1u);
}

TEST_F(D3D9DeviceTest, TextureLimitsAreReadOnceFromTheDevice)
{
    CD3D9Device& wrapper = CD3D9Device::Instance();
    // Without a device: 2048, not cached, every size supported.
    EXPECT_EQ(wrapper.GetMaxTextureWidth(), 2048u);
    EXPECT_EQ(wrapper.GetMaxTextureHeight(), 2048u);
    EXPECT_TRUE(wrapper.IsTextureSizeSupported(4096, 4096));
    EXPECT_EQ(CountInLog("Max surface"), 0u);

    gpu::CNullDevice& device = CreateDevice();
    device.SetCaps({4096, 1024});
    ASSERT_TRUE(wrapper.CreateOrReset(nullptr, 64, 48, false)); // capabilities are read again on a reset
    EXPECT_EQ(wrapper.GetMaxTextureWidth(), 4096u);
    // The repeated query is deliberate: together with the count of one below, it shows that a
    // second read does not log the limit again.
    EXPECT_EQ(wrapper.GetMaxTextureWidth(), 4096u);
    EXPECT_TRUE(wrapper.IsTextureSizeSupported(4096, 1024));
    // Limits are inclusive and height is judged separately from width: with caps of 4096 by 1024,
    // a height of 1024 fits and 1025 does not.
    EXPECT_FALSE(wrapper.IsTextureSizeSupported(4096, 1025));
    EXPECT_EQ(CountInLog("Max surface width: 4096"), 1u);
    EXPECT_EQ(CountInLog("Max surface height: 1024"), 1u);
}

TEST_F(D3D9DeviceTest, AnExistingDeviceIsResetNeverCreatedAgain)
{
    gpu::CNullDevice& device = CreateDevice(64, 48);
    CD3D9Device& wrapper = CD3D9Device::Instance();
    EXPECT_TRUE(wrapper.HasBackBuffer());
    // Drops the calls recorded during creation, so that the front of the list below is the reset
    // itself.
    device.ClearCalls();
    ASSERT_TRUE(wrapper.CreateOrReset(nullptr, 800, 600, true));
    EXPECT_EQ(wrapper.Get(), &device);
    ASSERT_EQ(device.CountCalls(gpu::CallKind::Reset), 1u);
    const gpu::RecordedCall& reset = device.GetCalls().front();
    EXPECT_EQ(reset.a, 800u);
    EXPECT_EQ(reset.b, 600u);
    EXPECT_EQ(reset.c, 1u);

    // A reset that fails is logged with its code and leaves no back buffer.
    device.FailNext(gpu::CallKind::Reset, gpu::kInvalidCall);
    EXPECT_FALSE(wrapper.CreateOrReset(nullptr, 800, 600, true));
    EXPECT_FALSE(wrapper.HasBackBuffer());
    EXPECT_EQ(CountInLog("[graphics][3]: Reset D3D device failed, result: 8876086c"), 1u);

    // Passing true keeps the device pointer; only Release(false) makes Get return null.
    wrapper.Release(true);
    EXPECT_EQ(wrapper.Get(), &device);
    wrapper.Release(false);
    EXPECT_EQ(wrapper.Get(), nullptr);
}

TEST_F(D3D9DeviceTest, LostDeviceIsResetOnlyOnceItMayBe)
{
    gpu::CNullDevice& device = CreateDevice();
    CD3D9Device& wrapper = CD3D9Device::Instance();
    // Render targets live in the default pool: a reset with one alive fails, as on Direct3D 9.
    lk::graphics::CSurface target(16, 16, lk::graphics::CSurface::kFlagRenderTarget, 1);
    lk::graphics::CSurface managed(16, 16, 0, 1);
    ASSERT_EQ(target.CreateDeviceTexture(), 0u);
    ASSERT_EQ(managed.CreateDeviceTexture(), 0u);
    EXPECT_FALSE(wrapper.CreateOrReset(nullptr, 64, 48, false));

    device.ScriptCooperativeLevel({gpu::kDeviceLost, gpu::kDeviceNotReset});
    EXPECT_EQ(device.TestCooperativeLevel(), gpu::kDeviceLost);
    // With the target gone, the lost state is what makes the next reset fail. The target must also
    // be gone for the later reset to succeed.
    target.ReleaseDeviceTexture();
    EXPECT_FALSE(wrapper.CreateOrReset(nullptr, 64, 48, false)); // still lost
    // Two resets have failed by now, but just one carries the device-lost code; the earlier one,
    // with the target alive, did not.
    EXPECT_EQ(CountInLog("Reset D3D device failed, result: 88760868"), 1u);
    EXPECT_EQ(device.TestCooperativeLevel(), gpu::kDeviceNotReset);
    EXPECT_TRUE(wrapper.CreateOrReset(nullptr, 64, 48, false));
    // Managed textures survive the reset; the render target is made again on use.
    EXPECT_TRUE(managed.HasDeviceTexture());
    EXPECT_NE(target.GetDeviceTexture(), nullptr);
    EXPECT_TRUE(target.IsRenderTargetReady());
}

TEST_F(D3D9DeviceTest, ShadersCompileForTheStageAskedFor)
{
    gpu::CNullDevice& device = CreateDevice();
    std::unique_ptr<gpu::IShader> code;
    std::string errors;
    const std::string source = "uniform vec4 blend_color;";
    // The profile's name does not choose the stage: a vertex program named otherwise stays a vertex program.
    struct Case
    {
        gpu::ShaderKind kind;
        const char* profile;
    };
    for (const Case& c : {Case{gpu::ShaderKind::Pixel, "ps_2_0"}, Case{gpu::ShaderKind::Vertex, "vs_2_0"},
                          Case{gpu::ShaderKind::Vertex, "glsl_330"}, Case{gpu::ShaderKind::Vertex, ""},
                          Case{gpu::ShaderKind::Pixel, "vs_3_0"}})
    {
        // An assertion rather than an expectation, since the next line dereferences code.
        ASSERT_TRUE(CD3D9Device::Instance().CompileShader(c.kind, source.data(), source.size(), "main", c.profile, code,
                                                          errors));
        EXPECT_EQ(code->GetKind(), c.kind) << c.profile;
    }
    device.SetShaderError("float4", "error X3000: unknown type");
    const std::string hlsl = "float4 main() : COLOR { return 0; }";
    EXPECT_FALSE(CD3D9Device::Instance().CompileShader(gpu::ShaderKind::Pixel, hlsl.data(), hlsl.size(), "main",
                                                       "ps_2_0", code, errors));
    // On entry code still held the shader from the loop's last case, so null here proves that a
    // failed compile clears the output.
    EXPECT_EQ(code, nullptr);
    EXPECT_EQ(errors, "error X3000: unknown type");
}
