// The renderer's drawing primitives: images, image parts, nine-part images, quads and lines. Vertices are built
// in a local array, mapped and clipped there, and queued in the batcher.
#include <algorithm>
#include <cmath>

#include "core/misc/quad.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"

namespace lk::graphics
{
namespace gpu = lk::plat::gpu;
using lk::misc::Color;
using lk::misc::FloatVector;

namespace
{
// The drawing methods size their vertex arrays with this and pass the same number to the clipper
// as its limit, because clipping works in place and can leave more vertices than it was given.
constexpr uint32_t kCapacity = CRenderStateStack::kMaxClipVertices;

// Only position, texture coordinates and diffuse are set; z, rhw and specular keep whatever
// default construction of the vertex gives them.
gpu::Vertex MakeVertex(float x, float y, float u, float v, uint32_t argb)
{
    gpu::Vertex out;
    out.x = x;
    out.y = y;
    out.u = u;
    out.v = v;
    out.diffuse = argb;
    return out;
}

// One zero alpha makes the product zero, so the draw can be dropped before any vertex is built.
// The factors are tested, not the rounded product: alphas 10 and 20 pass, although Modulate turns
// them into 200 / 255 = 0.
bool Visible(const Color& color, const Color& current)
{
    return color.a != 0 && current.a != 0;
}

// The texture rectangle of a pixel rectangle of the surface; the image's region for an empty one.
void PartUV(const CTexture& tex, const PixelRect& part, float uv[4])
{
    const CSurface* surface = tex.GetSurface();
    // The size checks also keep the divisions below from dividing by zero. A texture without a
    // surface falls back to frame 0's region in the same way.
    if (part.width == 0 || part.height == 0 || !surface || surface->GetWidth() == 0 || surface->GetHeight() == 0)
    {
        tex.GetFrameUVRect(0, uv);
        return;
    }
    const auto w = static_cast<float>(surface->GetWidth());
    const auto h = static_cast<float>(surface->GetHeight());
    // The result is left, top, right, bottom as fractions of the whole surface. For example, x 64
    // and width 32 on a surface 256 wide give 0.25 to 0.375.
    uv[0] = static_cast<float>(part.x) / w;
    uv[1] = static_cast<float>(part.y) / h;
    uv[2] = static_cast<float>(part.x + part.width) / w;
    uv[3] = static_cast<float>(part.y + part.height) / h;
}

// The frame number a sequence position shows (the first item's for a position outside the sequence).
int32_t FrameOfPosition(const CTexture& tex, int32_t position)
{
    const AnimationDescription* anim = tex.GetAnimation();
    if (!anim || anim->m_Sequence.empty())
        return 0;
    // Position 7 in a sequence of four items therefore reads item 0, and so does position -1. The
    // sequence is known to be non-empty here, so index 0 exists.
    const size_t at =
        position >= 0 && static_cast<size_t>(position) < anim->m_Sequence.size() ? static_cast<size_t>(position) : 0;
    return anim->m_Sequence[at].frame;
}

// A rectangle moved and scaled to the placement of an animated frame inside it.
void PlaceFrame(const CTexture& tex, int32_t position, const float rect[4], float out[4])
{
    float place[4];
    // The first two results are used as offsets and the last two as factors on the size. A rect of
    // {100, 50, 200, 80} with a placement of {10, 0, 0.5, 1} becomes {110, 50, 100, 80}.
    tex.GetFrameTexRect(place, FrameOfPosition(tex, position), rect[2], rect[3]);
    out[0] = rect[0] + place[0];
    out[1] = rect[1] + place[1];
    out[2] = rect[2] * place[2];
    out[3] = rect[3] * place[3];
}
} // namespace

// Multiplies the draw's colour by the renderer's current colour, channel by channel, with 255 as
// the neutral value. The division truncates: 128 with 128 gives 16384 / 255 = 64.
uint32_t CRenderer::Modulate(const Color& color) const
{
    const Color& current = GetColor();
    auto mul = [](uint16_t a, uint16_t b) {
        // Channels are 16 bits wide and may exceed 255, so both are capped first; otherwise the
        // product could pass 255 and spill out of its byte when packed.
        return static_cast<uint16_t>(std::min<uint32_t>(a, 255) * std::min<uint32_t>(b, 255) / 255);
    };
    return Color(mul(color.r, current.r), mul(color.g, current.g), mul(color.b, current.b), mul(color.a, current.a))
        .ToArgb();
}

// A fully white, opaque draw colour leaves the current colour as it is, so the multiplication is
// skipped. For current channels up to 255 the result equals Modulate's, since c * 255 / 255 = c.
uint32_t CRenderer::ImageColor(const Color& color) const
{
    if (color.r >= 255 && color.g >= 255 && color.b >= 255 && color.a >= 255)
        return GetColor().ToArgb();
    return Modulate(color);
}

// Must be called before a constant of the shader is set: vertices still queued under that shader
// would otherwise be drawn with the new value. Nothing is flushed when the queue is empty or
// another shader is applied.
void CRenderer::OnShaderConstantChanging(CShader& shader)
{
    if (m_Batcher.GetQueuedCount() != 0 && m_Batcher.GetAppliedShader() == &shader)
        m_Batcher.Flush();
}

// The batcher is handed shaders as raw pointers, so it has to drop this one before its programs go
// away.
void CRenderer::OnShaderProgramsReleasing(CShader& shader)
{
    m_Batcher.ForgetShader(&shader);
}

// Gives a shader that asks for it the size of one texel in texture coordinates: a 256 by 128
// surface gives {1/256, 1/128}. A missing or zero-sized surface leaves the previous value in
// place.
void CRenderer::SetTexelScale(CD3D9Shader& shader, CSurface* surface)
{
    if (!shader.m_WantsTexelScale || !surface || !surface->GetWidth() || !surface->GetHeight())
        return;
    const float scale[2] = {1.0f / static_cast<float>(surface->GetWidth()),
                            1.0f / static_cast<float>(surface->GetHeight())};
    // Only a change is set: it draws what is queued with the old value first.
    if (scale[0] == shader.m_TexScale[0] && scale[1] == shader.m_TexScale[1])
        return;
    OnShaderConstantChanging(shader);
    // The remembered scale changes only when the device accepted the value, so a failed set is
    // tried again on the next call instead of being taken for done.
    if (!gpu::Failed(shader.SetPixelFloats("tex_scale", scale, 2)))
    {
        shader.m_TexScale[0] = scale[0];
        shader.m_TexScale[1] = scale[1];
    }
}

// Draws the whole source over the whole target through one shader. It talks to the batcher
// directly and leaves the state stack alone, so it can run in the middle of another draw's setup;
// the batcher's requested state is saved first and put back at the end.
void CRenderer::DrawPass(CSurface* source, CSurface* target, CShader& shader)
{
    auto* programs = dynamic_cast<CD3D9Shader*>(&shader);
    if (!programs || !source || !target || !m_Batcher.IsSceneOpen())
        return;
    gpu::ITexture* from = source->GetDeviceTexture();
    gpu::ITexture* to = target->GetDeviceTexture();
    if (!from || !to)
        return;
    if (!programs->HasDeviceObjects())
        programs->CreateDeviceObjects();
    // Done before the requests change, because setting the constant may flush vertices that belong
    // to the earlier state.
    SetTexelScale(*programs, source);
    // Everything the pass overrides is remembered here. Of the texture stages only stage 0 is
    // saved, as it is the only one changed.
    IShaderPrograms* const shaderWas = m_Batcher.GetRequestedShader();
    gpu::ITexture* const targetWas = m_Batcher.GetRequestedRenderTarget();
    gpu::ITexture* const textureWas = m_Batcher.GetStageTexture(0);
    const int32_t blendWas = m_Batcher.GetRequestedBlendMode();
    const int32_t alphaBlendWas = m_Batcher.GetRequestedAlphaBlendMode();
    m_Batcher.SetRequestedRenderTarget(to);
    m_Batcher.SetRequestedShader(programs);
    m_Batcher.SetStageTexture(0, from);
    // Alpha replaced by a mode of its own: one that follows the colour would leave the draw's own alpha factors
    // unset when they are asked for again with a new colour mode.
    m_Batcher.SetRequestedBlendMode(BlendNone);
    m_Batcher.SetRequestedAlphaBlendMode(AlphaBlendNone);
    // The quad below replaces every pixel; cleared first, the target holds this pass alone, which the device
    // keeps from frame to frame while the source does not change.
    m_Batcher.Clear(0);
    // Pixel edges lie half a pixel before the centres: texel centres land on pixel centres.
    const float r = static_cast<float>(target->GetWidth()) - 0.5f;
    // With a target 256 wide the quad runs from -0.5 to 255.5, which is exactly 256 pixels, and
    // the first texel centre falls on x = 0.
    const float b = static_cast<float>(target->GetHeight()) - 0.5f;
    const uint32_t white = 0xFFFFFFFFu;
    const gpu::Vertex v[6] = {MakeVertex(-0.5f, -0.5f, 0, 0, white), MakeVertex(r, -0.5f, 1, 0, white),
                              MakeVertex(-0.5f, b, 0, 1, white),     MakeVertex(-0.5f, b, 0, 1, white),
                              MakeVertex(r, -0.5f, 1, 0, white),     MakeVertex(r, b, 1, 1, white)};
    // The vertices must be added before the restoring calls below, so that they go in under the
    // pass's target, shader and blend modes.
    m_Batcher.AddEngineVertices(static_cast<uint32_t>(gpu::PrimitiveType::TriangleList), v, 6);
    m_Batcher.SetRequestedRenderTarget(targetWas);
    m_Batcher.SetRequestedShader(shaderWas);
    m_Batcher.SetStageTexture(0, textureWas);
    m_Batcher.SetRequestedBlendMode(blendWas);
    m_Batcher.SetRequestedAlphaBlendMode(alphaBlendWas);
}

// Carries the state stack's shader, blend modes and extra textures over to the batcher, with the
// given surface on stage 0. Call it right before adding vertices; a null surface leaves stage 0
// empty.
void CRenderer::ApplyTexture(CSurface* surface)
{
    // The shared pointer is held for the whole call, so the shader stays alive while the source
    // pass runs with access to this renderer.
    std::shared_ptr<IShaderPrograms> programs = m_StateStack.GetShader();
    if (auto* shader = dynamic_cast<CD3D9Shader*>(programs.get()))
    {
        // The pass may hand back a different surface, which then serves for both the texel scale
        // and stage 0. It runs before the requests below, so the shader, blend modes and textures
        // it leaves in the batcher are overwritten. An expired pass leaves the source as it is.
        if (surface && m_Batcher.IsSceneOpen())
            if (std::shared_ptr<ISourcePass> pass = shader->m_SourcePass.lock())
                surface = pass->FilterSource(*this, surface);
        if (!shader->HasDeviceObjects())
            shader->CreateDeviceObjects();
        SetTexelScale(*shader, surface);
    }
    // With no shader on the stack this requests null, which replaces the shader of an earlier
    // draw.
    m_Batcher.SetRequestedShader(programs.get());
    m_Batcher.SetRequestedBlendMode(GetBlendMode());
    m_Batcher.SetRequestedAlphaBlendMode(GetAlphaBlendMode());
    if (!m_Batcher.IsSceneOpen())
        return;
    m_Batcher.SetStageTexture(0, surface ? surface->GetDeviceTexture() : nullptr);
    const TextureStages& stages = m_StateStack.m_TextureStages.Top();
    // Stage 0 belongs to the image, so the stack's textures start at 1. Empty entries are set to
    // null as well, or a texture of an earlier draw would stay bound.
    for (uint32_t stage = 1; stage < gpu::kStageCount; ++stage)
        m_Batcher.SetStageTexture(stage, stages[stage] ? stages[stage]->GetDeviceTexture() : nullptr);
}

// Clears stage 0 too, unlike the loop in ApplyTexture, so a fill that follows an image does not
// sample that image.
void CRenderer::ApplyNoTexture()
{
    for (uint32_t stage = 0; stage < gpu::kStageCount; ++stage)
        m_Batcher.SetStageTexture(stage, nullptr);
}

// Prepares the batcher for fills and lines. Either the current shader is kept, when it is marked
// as serving untextured draws, or the simple shader takes its place for this draw while the state
// stack keeps its own.
void CRenderer::RequestUntextured()
{
    // A program that serves flat fills too (the render mask's) keeps them: stage 0 reads white on the device,
    // so the fill's colour passes and what the effect does to the alpha reaches it as it reaches pictures.
    const std::shared_ptr<IShaderPrograms> current = m_StateStack.GetShader();
    if (const auto* shader = dynamic_cast<const CShader*>(current.get()); shader && shader->m_ServesUntextured)
    {
        // Goes through the full setup with no surface, so the shader still gets its extra textures
        // from stage 1 up.
        ApplyTexture(nullptr);
        return;
    }
    // Stays null when there is no shader factory, and null is then what gets requested.
    IShaderPrograms* simple = nullptr;
    if (lk::res::CShadersFactory* shaders = lk::res::CShadersFactory::GetInstance())
        simple = shaders->GetSimpleShader().get();
    m_Batcher.SetRequestedShader(simple);
    m_Batcher.SetRequestedBlendMode(GetBlendMode());
    m_Batcher.SetRequestedAlphaBlendMode(GetAlphaBlendMode());
    ApplyNoTexture();
}

// The common end of the textured draws. The array must have room for kCapacity vertices, not just
// count, because the clipper rewrites it in place and updates count.
void CRenderer::QueueTextured(CSurface* surface, gpu::Vertex* vertices, uint32_t count)
{
    if (!m_Batcher.IsSceneOpen())
        return;
    m_StateStack.TransformAndClip(vertices, count, m_NoClip, kCapacity);
    // Clipping comes before ApplyTexture so that an image that is entirely cut away causes no
    // state change and no source pass.
    if (count < 3)
        return;
    ApplyTexture(surface);
    m_Batcher.AddEngineVertices(static_cast<uint32_t>(gpu::PrimitiveType::TriangleList), vertices, count);
}

// The rect is x, y, width, height, while uv is left, top, right, bottom. A rect of {10, 20, 30,
// 40} therefore covers x 10 to 40 and y 20 to 60, as two triangles sharing the diagonal from top
// right to bottom left.
void CRenderer::DrawImageUV(CTexture* tex, const float rect[4], const float uv[4], const Color& color)
{
    if (!tex || !Visible(color, GetColor()))
        return;
    const uint32_t argb = ImageColor(color);
    const float x = rect[0];
    const float y = rect[1];
    const float r = rect[0] + rect[2];
    const float b = rect[1] + rect[3];
    gpu::Vertex v[kCapacity];
    v[0] = MakeVertex(x, y, uv[0], uv[1], argb);
    v[1] = MakeVertex(r, y, uv[2], uv[1], argb);
    v[2] = MakeVertex(x, b, uv[0], uv[3], argb);
    v[3] = MakeVertex(x, b, uv[0], uv[3], argb);
    v[4] = MakeVertex(r, y, uv[2], uv[1], argb);
    v[5] = MakeVertex(r, b, uv[2], uv[3], argb);
    QueueTextured(tex->GetSurface(), v, 6);
}

// Corners run top left, top right, bottom right, bottom left, as the texture coordinates given to
// them show. The quad becomes four triangles around its centre, so 12 vertices enter the clipper.
void CRenderer::DrawImageQuadUV(CTexture* tex, const FloatVector quad[4], const float uv[4], const Color& color)
{
    if (!tex || !quad || !Visible(color, GetColor()))
        return;
    const uint32_t argb = ImageColor(color);
    // Splitting at the centre keeps the texture of a quad that is not a parallelogram symmetric.
    const FloatVector c = lk::misc::MapToQuad(quad, {0.5f, 0.5f});
    // The centre takes the mean of the texture edges, so all four triangles agree on the texel
    // where they meet.
    const gpu::Vertex centre = MakeVertex(c.x, c.y, (uv[0] + uv[2]) * 0.5f, (uv[1] + uv[3]) * 0.5f, argb);
    const gpu::Vertex p[4] = {
        MakeVertex(quad[0].x, quad[0].y, uv[0], uv[1], argb), MakeVertex(quad[1].x, quad[1].y, uv[2], uv[1], argb),
        MakeVertex(quad[2].x, quad[2].y, uv[2], uv[3], argb), MakeVertex(quad[3].x, quad[3].y, uv[0], uv[3], argb)};
    // Each pair is one edge of the quad: left, top, right, bottom. Keeping the second index one
    // step behind the first gives the four triangles the same winding.
    const int order[4][2] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}};
    gpu::Vertex v[kCapacity];
    uint32_t n = 0;
    for (const auto& pair : order)
    {
        v[n++] = centre;
        v[n++] = p[pair[0]];
        v[n++] = p[pair[1]];
    }
    QueueTextured(tex->GetSurface(), v, n);
}

// Texture coordinates are taken as given, relative to the whole surface, with no frame region
// applied. Both arrays must hold three entries.
void CRenderer::DrawTexturedTriangle(CTexture* tex, const FloatVector points[3], const FloatVector uvs[3],
                                     const Color& color)
{
    if (!tex || !Visible(color, GetColor()))
        return;
    const uint32_t argb = Modulate(color);
    gpu::Vertex v[kCapacity];
    for (int i = 0; i < 3; ++i)
        v[i] = MakeVertex(points[i].x, points[i].y, uvs[i].x, uvs[i].y, argb);
    QueueTextured(tex->GetSurface(), v, 3);
}

void CRenderer::DrawImageAt(CTexture* tex, float x, float y, int32_t frame, const Color& color)
{
    // The check is needed here although DrawImageRect has its own, because the size is read from
    // the texture first.
    if (!tex)
        return;
    const float rect[4] = {x, y, static_cast<float>(tex->GetWidth()), static_cast<float>(tex->GetHeight())};
    DrawImageRect(tex, rect, frame, color);
}

// The frame argument is a position in the animation sequence. PlaceFrame translates it to a frame
// number for the placement, while GetFrameUVRect receives the position itself; keep the two apart
// when changing this.
void CRenderer::DrawImageRect(CTexture* tex, const float rect[4], int32_t frame, const Color& color)
{
    if (!tex)
        return;
    float placed[4];
    PlaceFrame(*tex, frame, rect, placed);
    float uv[4];
    tex->GetFrameUVRect(frame, uv);
    DrawImageUV(tex, placed, uv, color);
}

// Like DrawImageRect, but the frame's placement is applied to four free corners.
void CRenderer::DrawImageQuad(CTexture* tex, const FloatVector quad[4], int32_t frame, const Color& color)
{
    if (!tex || !quad)
        return;
    float place[4];
    // The size handed over is the extent between the opposite corners 0 and 2, made positive so
    // that a mirrored quad still gives a usable size.
    tex->GetFrameTexRect(place, FrameOfPosition(*tex, frame), std::fabs(quad[2].x - quad[0].x),
                         std::fabs(quad[2].y - quad[0].y));
    FloatVector placed[4];
    // Corners are scaled about corner 0 and then shifted, along the x and y axes rather than along
    // the quad's edges. With corner 0 at (0, 0), corner 2 at (100, 50) and a placement of {10, 5,
    // 0.5, 0.5}, corner 2 lands on (60, 30).
    for (int i = 0; i < 4; ++i)
        placed[i] = {quad[0].x + (quad[i].x - quad[0].x) * place[2] + place[0],
                     quad[0].y + (quad[i].y - quad[0].y) * place[3] + place[1]};
    float uv[4];
    tex->GetFrameUVRect(frame, uv);
    DrawImageQuadUV(tex, placed, uv, color);
}

// The animation's placement shrinks the rectangle first, and the nine parts are then fitted into
// what remains.
void CRenderer::DrawImageNinePart(CTexture* tex, const float rect[4], int32_t frame, const Color& color)
{
    if (!tex)
        return;
    float placed[4];
    PlaceFrame(*tex, frame, rect, placed);
    float uv[4];
    tex->GetFrameUVRect(frame, uv);
    DrawImageNinePartUV(tex, placed, uv, color);
}

// Draws the part at its own size, one unit for each surface pixel.
void CRenderer::DrawImagePartAt(CTexture* tex, float x, float y, const PixelRect& part, const Color& color)
{
    const float rect[4] = {x, y, static_cast<float>(part.width), static_cast<float>(part.height)};
    DrawImagePart(tex, rect, part, color);
}

// Stretches the part over the rectangle as given; no animation placement is applied. An empty part
// shows the image's region instead, through PartUV.
void CRenderer::DrawImagePart(CTexture* tex, const float rect[4], const PixelRect& part, const Color& color)
{
    if (!tex)
        return;
    float uv[4];
    PartUV(*tex, part, uv);
    DrawImageUV(tex, rect, uv, color);
}

void CRenderer::DrawImagePartQuad(CTexture* tex, const FloatVector quad[4], const PixelRect& part, const Color& color)
{
    if (!tex)
        return;
    float uv[4];
    PartUV(*tex, part, uv);
    DrawImageQuadUV(tex, quad, uv, color);
}

void CRenderer::DrawImagePartNinePart(CTexture* tex, const float rect[4], const PixelRect& part, const Color& color)
{
    if (!tex)
        return;
    float uv[4];
    PartUV(*tex, part, uv);
    DrawImageNinePartUV(tex, rect, uv, color);
}

// Decides between plain stretching and nine parts by comparing the source's size in pixels with
// the rectangle.
void CRenderer::DrawImageNinePartUV(CTexture* tex, const float rect[4], const float uv[4], const Color& color)
{
    if (!tex || !tex->GetDescription())
        return;
    float region[4];
    tex->GetFrameUVRect(0, region);
    const float regionW = region[2] - region[0];
    const float regionH = region[3] - region[1];
    if (regionW == 0.0f || regionH == 0.0f)
        return;
    // The source size is the image's size scaled by the share of frame 0's region that uv covers.
    // An image 90 wide whose region spans 0 to 0.5, drawn with uv 0 to 0.25, counts as 45 wide.
    const float tw = static_cast<float>(tex->GetWidth()) * (uv[2] - uv[0]) / regionW;
    const float th = (uv[3] - uv[1]) * static_cast<float>(tex->GetHeight()) / regionH;
    if (tw == 0.0f || th == 0.0f)
        return;
    // A source larger than the rectangle on either axis has no room for unscaled corners, and one
    // of exactly the same size needs no splitting; both are drawn as a single image.
    if (tw > rect[2] || th > rect[3] || (tw == rect[2] && th == rect[3]))
    {
        DrawImageUV(tex, rect, uv, color);
        return;
    }
    QueueNineParts(tex, rect, uv, color);
}

// Cuts the source into thirds on both axes, keeps the corners at their own size and repeats the
// middle parts to fill the rectangle. It divides by the region and by a third of the source size,
// so the zero checks in DrawImageNinePartUV must come first.
void CRenderer::QueueNineParts(CTexture* tex, const float rect[4], const float uv[4], const Color& color)
{
    float region[4];
    tex->GetFrameUVRect(0, region);
    const float tw = static_cast<float>(tex->GetWidth()) * (uv[2] - uv[0]) / (region[2] - region[0]);
    const float th = (uv[3] - uv[1]) * static_cast<float>(tex->GetHeight()) / (region[3] - region[1]);
    const float ua = uv[0] + (uv[2] - uv[0]) / 3.0f;
    const float ub = uv[0] + (uv[2] - uv[0]) * 2.0f / 3.0f;
    const float va = uv[1] + (uv[3] - uv[1]) / 3.0f;
    const float vb = uv[1] + (uv[3] - uv[1]) * 2.0f / 3.0f;
    const float cw = tw / 3.0f;
    const float ch = th / 3.0f;
    // The number of whole middle cells between the two end cells. A source 90 wide in a rectangle
    // 200 wide has cells of 30, so n = floor(140 / 30) = 4 and rw = 200 - 6 * 30 = 20 is left
    // over.
    const auto n = static_cast<int32_t>(std::floor((rect[2] - 2.0f * cw) / cw));
    const float rw = rect[2] - static_cast<float>(n + 2) * cw;
    const auto m = static_cast<int32_t>(std::floor((rect[3] - 2.0f * ch) / ch));
    const float rh = rect[3] - static_cast<float>(m + 2) * ch;

    // A band (the columns, or the rows): the first cell, whole middle cells, a partial one, the last cell.
    struct Band
    {
        float start;
        float cell;
        int32_t whole;
        float rest;
        // Texture coordinates of the cuts: t0 to ta is the first third, ta to tb the middle one,
        // tb to t1 the last.
        float t0;
        float ta;
        float tb;
        float t1;

        // A remainder below one unit gets no cell of its own, and the last cell then follows the
        // whole ones directly.
        bool HasPartial() const { return rest >= 1.0f; }
        int32_t Count() const { return whole + (HasPartial() ? 3 : 2); }
        // Offset, size, texture from and texture to of cell i.
        void Cell(int32_t i, float out[4]) const
        {
            // Where the whole cells end. In the example of 200 that is 30 * 5 = 150: the partial
            // cell takes 150 to 170 and the last one 170 to 200. The partial cell shows 20/30 of
            // the middle texture, so it is cropped, not squeezed.
            const float middle = start + cell * static_cast<float>(whole + 1);
            if (i == 0)
                Set(out, start, cell, t0, ta);
            else if (i <= whole)
                Set(out, start + cell * static_cast<float>(i), cell, ta, tb);
            else if (HasPartial() && i == whole + 1)
                Set(out, middle, rest, ta, ta + rest / cell * (tb - ta));
            else
                Set(out, middle + (HasPartial() ? rest : 0.0f), cell, tb, t1);
        }
        static void Set(float out[4], float at, float size, float from, float to)
        {
            out[0] = at;
            out[1] = size;
            out[2] = from;
            out[3] = to;
        }
    };
    // Initialised by position, so the values must stay in the order of Band's fields.
    const Band columns{rect[0], cw, n, rw, uv[0], ua, ub, uv[2]};
    const Band rows{rect[1], ch, m, rh, uv[1], va, vb, uv[3]};
    for (int32_t r = 0; r < rows.Count(); ++r)
    {
        float row[4];
        rows.Cell(r, row);
        for (int32_t c = 0; c < columns.Count(); ++c)
        {
            float column[4];
            columns.Cell(c, column);
            const float cell[4] = {column[0], row[0], column[1], row[1]};
            const float cellUV[4] = {column[2], row[2], column[3], row[3]};
            // Each cell is clipped and queued as an image of its own; seven columns by three rows
            // make 21 calls.
            DrawImageUV(tex, cell, cellUV, color);
        }
    }
}

// Fills a quad with one colour. The points must run around the outline, since the quad is split
// along the diagonal from point 0 to point 2.
void CRenderer::FillQuad(const FloatVector points[4], const Color& color)
{
    if (!points || !m_Batcher.IsSceneOpen() || !Visible(color, GetColor()))
        return;
    const uint32_t argb = Modulate(color);
    gpu::Vertex v[kCapacity];
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        v[i] = MakeVertex(points[order[i]].x, points[order[i]].y, 0.0f, 0.0f, argb);
    uint32_t count = 6;
    m_StateStack.TransformAndClip(v, count, m_NoClip, kCapacity);
    if (count < 3)
        return;
    // Kept inside the target: cut at its edges rather than moving corners, which would bend slanted edges.
    float width = static_cast<float>(m_Width);
    float height = static_cast<float>(m_Height);
    if (m_RenderTarget)
    {
        // A bound render target may differ in size from the renderer's own, so its bounds are the
        // ones that count.
        width = static_cast<float>(m_RenderTarget->GetWidth());
        height = static_cast<float>(m_RenderTarget->GetHeight());
    }
    // The bounds follow pixel edges, half a pixel before the centres: a width of 800 gives -0.5 to
    // 799.5.
    lk::misc::ClipPolygon target;
    target.Add({-0.5f, -0.5f});
    target.Add({width - 0.5f, -0.5f});
    target.Add({width - 0.5f, height - 0.5f});
    target.Add({-0.5f, height - 0.5f});
    // The vertices are already transformed here, so they compare directly with the target's
    // bounds. A fill that lies wholly inside skips the second clip.
    const bool inside = std::all_of(v, v + count, [&](const gpu::Vertex& p) {
        return p.x >= -0.5f && p.y >= -0.5f && p.x <= width - 0.5f && p.y <= height - 0.5f;
    });
    if (!inside)
        ClipVerticesToRegion(target, v, count, kCapacity);
    // Checked again because the second clip can remove what the first one left.
    if (count < 3)
        return;
    RequestUntextured();
    m_Batcher.AddEngineVertices(static_cast<uint32_t>(gpu::PrimitiveType::TriangleList), v, count);
}

void CRenderer::DrawLine(const FloatVector& from, const FloatVector& to, const Color& color)
{
    if (!m_Batcher.IsSceneOpen() || !Visible(color, GetColor()))
        return;
    const uint32_t argb = Modulate(color);
    gpu::Vertex v[2] = {MakeVertex(from.x, from.y, 0.0f, 0.0f, argb), MakeVertex(to.x, to.y, 0.0f, 0.0f, argb)};
    uint32_t count = 2;
    // The limit is 2 because a clipped line is still one line, and the array holds no more.
    m_StateStack.TransformAndClip(v, count, m_NoClip, 2);
    if (count < 2)
        return;
    RequestUntextured();
    m_Batcher.AddEngineVertices(static_cast<uint32_t>(gpu::PrimitiveType::LineList), v, 2);
}

// The far edges are drawn at x + width and y + height: {10, 10, 20, 20} puts its vertical lines at
// x 10 and 30. Every corner starts one line and ends another, so it stays covered even if a line's
// end pixel is left out.
void CRenderer::DrawRectFrame(const float rect[4], const Color& color)
{
    const FloatVector p0{rect[0], rect[1]};
    const FloatVector p1{rect[0] + rect[2], rect[1]};
    const FloatVector p2{rect[0] + rect[2], rect[1] + rect[3]};
    const FloatVector p3{rect[0], rect[1] + rect[3]};
    DrawLine(p0, p3, color);
    DrawLine(p1, p0, color);
    DrawLine(p2, p1, color);
    DrawLine(p3, p2, color);
}
} // namespace lk::graphics
