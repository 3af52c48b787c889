#pragma once
// The 2D renderer: a design-unit canvas scaled into the window with letterboxing, the render state stacks,
// screen modes, device creation, loss and recovery, frames bracketed by the batcher's scene, and the
// screenshot of the back buffer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/misc/color.h"
#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "core/misc/matrix3x3.h"
#include "graphics/d3d9_device.h"
#include "graphics/render_state_stack.h"
#include "graphics/shader.h"
#include "graphics/text_render.h"
#include "graphics/texture.h"
#include "graphics/vertex_batcher.h"

namespace lk::plat
{
class CWindow;
}

namespace lk::graphics
{
class CSurface;

// Window pixels covered by the design area.
struct ViewportRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class CRenderer : public IShaderConstantListener
{
public:
    CRenderer();
    ~CRenderer() override;
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Lists the display's 32-bit modes (refresh-rate variants included).
    [[nodiscard]] bool PrepareGraphics();
    // True at once when nothing changes; otherwise stores the mode and initialises the graphics for it (in
    // windowed mode the size becomes the window's client size).
    [[nodiscard]] bool SetScreenMode(bool fullscreen, bool trueColor, int32_t width, int32_t height);
    [[nodiscard]] bool InitGraphics();
    // Keeps the device (true: only the back buffer is let go) or releases it (false, at shutdown).
    void ResetDevice(bool keep);
    // The complete teardown: state, device and display modes.
    void ReleaseGraphics();
    // A windowed renderer with a pending display change asks the application to apply the mode again.
    void ApplyPendingResize();

    // False when nothing can be drawn this frame (no device, a lost device, a failed scene).
    [[nodiscard]] bool BeginFrame();
    [[nodiscard]] bool EndFrame();
    // Draws what the batcher has queued.
    void Flush();
    // Clears the current render target to the colour.
    void Clear(const lk::misc::Color& color);
    // Drawing primitives. Coordinates are local (through the current and view transforms), everything is
    // clipped to the current clip region and queued in the batcher. Rectangles are x, y, width, height; texture
    // rectangles left, top, right, bottom in 0..1; quads top-left, top-right, bottom-right, bottom-left. A frame
    // is a sequence position of an animated image. A null texture draws nothing.
    void DrawImageAt(CTexture* tex, float x, float y, int32_t frame, const lk::misc::Color& color);
    void DrawImageRect(CTexture* tex, const float rect[4], int32_t frame, const lk::misc::Color& color);
    void DrawImageQuad(CTexture* tex, const lk::misc::FloatVector quad[4], int32_t frame, const lk::misc::Color& color);
    // Corners keep a third of the image, edges and centre are repeated to fill the rectangle.
    void DrawImageNinePart(CTexture* tex, const float rect[4], int32_t frame, const lk::misc::Color& color);
    void DrawImagePartAt(CTexture* tex, float x, float y, const PixelRect& part, const lk::misc::Color& color);
    void DrawImagePart(CTexture* tex, const float rect[4], const PixelRect& part, const lk::misc::Color& color);
    void DrawImagePartQuad(CTexture* tex, const lk::misc::FloatVector quad[4], const PixelRect& part,
                           const lk::misc::Color& color);
    void DrawImagePartNinePart(CTexture* tex, const float rect[4], const PixelRect& part, const lk::misc::Color& color);
    void DrawImageUV(CTexture* tex, const float rect[4], const float uv[4], const lk::misc::Color& color);
    void DrawImageQuadUV(CTexture* tex, const lk::misc::FloatVector quad[4], const float uv[4],
                         const lk::misc::Color& color);
    void DrawImageNinePartUV(CTexture* tex, const float rect[4], const float uv[4], const lk::misc::Color& color);
    void DrawTexturedTriangle(CTexture* tex, const lk::misc::FloatVector points[3], const lk::misc::FloatVector uvs[3],
                              const lk::misc::Color& color);
    // A solid quadrilateral.
    void FillQuad(const lk::misc::FloatVector points[4], const lk::misc::Color& color);
    // A one-pixel line.
    void DrawLine(const lk::misc::FloatVector& from, const lk::misc::FloatVector& to, const lk::misc::Color& color);
    // The outline of a rectangle as four lines.
    void DrawRectFrame(const float rect[4], const lk::misc::Color& color);
    // Text laid out in the box with the renderer's text layout (flags and selection as CTextRender::RenderText).
    // A null font draws nothing and reports nothing.
    [[nodiscard]] bool DrawText(lk::fonts::CFont* font, const std::u16string& text, const TextRect& box, uint32_t flags,
                                uint32_t length, const lk::misc::Color& textColor,
                                const lk::misc::Color& lineBackgroundColor, const lk::misc::Color& selectedTextColor,
                                const lk::misc::Color& selectionColor, int32_t selectionStart, int32_t selectionEnd);
    [[nodiscard]] bool DrawTextRaw(lk::fonts::CFont* font, const char16_t* text, const TextRect& box, uint32_t flags,
                                   uint32_t length, const lk::misc::Color& textColor,
                                   const lk::misc::Color& lineBackgroundColor, const lk::misc::Color& selectedTextColor,
                                   const lk::misc::Color& selectionColor, int32_t selectionStart, int32_t selectionEnd);
    // Text anchored at a point: anchor 0 centres on it, 1 ends at it (right or bottom), any other value starts at
    // it. Nothing for a null font or an empty text.
    void DrawStringAt(lk::fonts::CFont* font, const std::u16string& text, float x, float y, int32_t anchorX,
                      int32_t anchorY, const lk::misc::Color& textColor, const lk::misc::Color& lineBackgroundColor);
    void DrawTextAt(lk::fonts::CFont* font, const char16_t* text, float x, float y, int32_t anchorX, int32_t anchorY,
                    const lk::misc::Color& textColor, const lk::misc::Color& lineBackgroundColor);
    // The layout the text operations use, for measuring and hit tests by the same rules.
    CTextRender& GetTextRender() { return m_TextRender; }
    // Requests the current shader (its texel scale set for the surface), blend modes and the stage textures.
    void ApplyTexture(CSurface* surface);
    void ApplyNoTexture();
    // Geometry queued with a shader is drawn before one of its constants changes.
    void OnShaderConstantChanging(CShader& shader) override;
    void OnShaderProgramsReleasing(CShader& shader) override;
    // Set: primitives are not clipped to the clip region.
    bool m_NoClip = false;

    // The back buffer's pixels (0xAARRGGBB) of a design rectangle, or of the whole back buffer for an empty
    // one; false with empty outputs on failure.
    [[nodiscard]] bool TakeScreenshot(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height, int32_t x = 0,
                                      int32_t y = 0, int32_t w = 0, int32_t h = 0);

    lk::misc::IntVector GetSourceSize() const { return {m_SourceWidth, m_SourceHeight}; }
    void SetSourceSize(int32_t width, int32_t height);
    void SetKeepAspect(bool keep);
    const lk::misc::FloatVector* GetAspectK() const { return &m_AspectK; }
    const lk::misc::FloatVector& GetAspectOffset() const { return m_AspectOffset; }
    ViewportRect GetAspectViewport() const;
    bool IsFullscreen() const { return m_IsFullscreen; }
    // A checksum of the window configuration (sizes, mode, aspect), for caches that must notice changes.
    uint32_t GetConfigStamp() const { return m_ConfigStamp; }
    // True when stamp is the current, non-zero stamp; stamp becomes the current one in any case.
    bool IsConfigCurrent(uint32_t& stamp) const;

    // State (the top entries of the stacks).
    void PushState() { m_StateStack.PushAll(); }
    void PopState() { m_StateStack.PopAll(); }
    void PushTransform() { m_StateStack.m_Transform.Push("transform"); }
    void PopTransform() { m_StateStack.m_Transform.Pop("transform"); }
    void PushColor() { m_StateStack.m_Color.Push("colour"); }
    void PopColor() { m_StateStack.m_Color.Pop("colour"); }
    void PushBlendMode() { m_StateStack.m_BlendMode.Push("blend mode"); }
    void PopBlendMode() { m_StateStack.m_BlendMode.Pop("blend mode"); }
    void PushAlphaBlendMode() { m_StateStack.m_AlphaBlendMode.Push("alpha-blend mode"); }
    void PopAlphaBlendMode() { m_StateStack.m_AlphaBlendMode.Pop("alpha-blend mode"); }
    void PushShader() { m_StateStack.m_Shader.Push("shader"); }
    void PopShader() { m_StateStack.m_Shader.Pop("shader"); }
    void PushTextureStages() { m_StateStack.m_TextureStages.Push("texture stages"); }
    void PopTextureStages() { m_StateStack.m_TextureStages.Pop("texture stages"); }
    void SetShaderRef(std::shared_ptr<IShaderPrograms> shader) { m_StateStack.SetShader(std::move(shader)); }
    // The current shader while it still exists, else none.
    void SetShader(const std::weak_ptr<IShaderPrograms>& shader) { m_StateStack.SetShader(shader.lock()); }
    // Lets go of every shader and stage texture the stacks and the batcher's requests hold (the shaders
    // factory calls it before it releases its shaders).
    void DropShaderReferences();
    void SetTransform(const lk::misc::Matrix3x3& m) { m_StateStack.m_Transform.Top() = m; }
    const lk::misc::Matrix3x3& GetTransform() const { return m_StateStack.m_Transform.Top(); }
    // m applies to a point before the current transform.
    void MultiplyTransform(const lk::misc::Matrix3x3& m);
    void SetViewTransform(const lk::misc::Matrix3x3& m) { m_StateStack.m_ViewTransform = m; }
    const lk::misc::Matrix3x3& GetViewTransform() const { return m_StateStack.m_ViewTransform; }
    void SetColor(const lk::misc::Color& color) { m_StateStack.m_Color.Top() = color; }
    const lk::misc::Color& GetColor() const { return m_StateStack.m_Color.Top(); }
    void SetBlendMode(int32_t mode) { m_StateStack.m_BlendMode.Top() = mode; }
    int32_t GetBlendMode() const { return m_StateStack.m_BlendMode.Top(); }
    void SetAlphaBlendMode(int32_t mode) { m_StateStack.m_AlphaBlendMode.Top() = mode; }
    int32_t GetAlphaBlendMode() const { return m_StateStack.m_AlphaBlendMode.Top(); }
    void ClipToQuad(const lk::misc::FloatVector quad[4]) { m_StateStack.ClipToPolygon(quad); }
    void SetStageTexture(CSurface* surface, uint32_t stage);
    // A surface made as a render target becomes the target; null returns to the back buffer.
    void SetRenderTarget(CSurface* surface);
    CSurface* GetRenderTarget() const { return m_RenderTarget; }
    // Draws the whole source one to one into the whole target (a render target of the same size) through the
    // shader, replacing what the target held, in the middle of a draw: the requests of that draw are kept.
    void DrawPass(CSurface* source, CSurface* target, CShader& shader);
    CRenderStateStack& GetStateStack() { return m_StateStack; }

    // The main window the device is made for; the shell sets it when it creates the window and clears it
    // (releasing the device) before it destroys the window.
    void SetWindow(lk::plat::CWindow* window);
    lk::plat::CWindow* GetWindow() const { return m_Window; }
    // How ApplyPendingResize and a lost fullscreen device reach the application (its ChangeScreenMode):
    // fullscreen or windowed, the true-colour flag; fullscreen asks for the desktop size.
    using ResizeRequest = std::function<void(bool fullscreen, bool trueColor)>;
    void SetResizeRequestHandler(ResizeRequest handler) { m_ResizeRequest = std::move(handler); }

    // The process-wide device wrapper the renderer drives.
    CD3D9Device& GetDevice() { return CD3D9Device::Instance(); }
    CVertexBatcher& GetBatcher() { return m_Batcher; }
    [[nodiscard]] bool NeedsReinit() const { return m_NeedsReinit; }

    // Read and written by the application and the shell.
    bool m_KeepAspect = true;
    bool m_IsFullscreen = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_IsTrueColor = false;
    std::vector<ScreenMode> m_DisplayModes;
    bool m_DisplayChangePending = false;
    bool m_FullResetPending = false;
    bool m_PendingTrueColor = false;
    int32_t m_SourceWidth = 1366;
    int32_t m_SourceHeight = 768;

private:
    [[nodiscard]] bool CheckDevice();
    // Around device creation and release: the shaders' constants, or their programs, are gone.
    void ForgetShaderConstants();
    void ReleaseShaderPrograms();
    void UpdateAspect();
    void UpdateConfigStamp();
    uint32_t Modulate(const lk::misc::Color& color) const;
    // The colour rule of images: the current colour when every channel is at least 255, else modulated.
    uint32_t ImageColor(const lk::misc::Color& color) const;
    // tex_scale of a shader that wants it: one texel of the surface.
    void SetTexelScale(CD3D9Shader& shader, CSurface* surface);
    // Maps, clips and queues a triangle list textured with the surface.
    void QueueTextured(CSurface* surface, lk::plat::gpu::Vertex* vertices, uint32_t count);
    // The simple shader, the current blend modes and no texture.
    void RequestUntextured();
    void QueueNineParts(CTexture* tex, const float rect[4], const float uv[4], const lk::misc::Color& color);

    CRenderStateStack m_StateStack;
    CTextRender m_TextRender;
    CVertexBatcher m_Batcher;
    lk::plat::CWindow* m_Window = nullptr;
    ResizeRequest m_ResizeRequest;
    lk::misc::FloatVector m_AspectK{1.0f, 1.0f};
    lk::misc::FloatVector m_AspectOffset{0.0f, 0.0f};
    CSurface* m_RenderTarget = nullptr;
    uint32_t m_ConfigStamp = 0;
    bool m_NeedsReinit = false;
    bool m_InFrame = false;
};

// Scale and offset that fit a design area into a window: centred with bars when keepAspect and the aspects
// differ by more than 0.001, stretched otherwise.
void ComputeAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t windowWidth, int32_t windowHeight,
                   bool keepAspect, lk::misc::FloatVector& scale, lk::misc::FloatVector& offset);
} // namespace lk::graphics
