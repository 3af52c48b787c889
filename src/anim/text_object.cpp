/*
 * Lays text out in an unrotated box and draws it through a quad, stretched by the ratio of the
 * quad's size to the box's. Setting a text expands its string references, measures the result and
 * enlarges the box where needed; SetBox then resizes the quad and every key by the same factors,
 * along the axes that have a growth flag. Along an axis without one the quad stays, so a larger
 * box is drawn squeezed. Font, flags and keys must therefore be in place before the text is set.
 */
#include "anim/text_object.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "anim/clip_geometry.h"
#include "core/misc/matrix3x3.h"
#include "core/misc/quad.h"
#include "core/misc/text.h"
#include "graphics/fonts/font.h"
#include "graphics/fonts_factory.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/text_render.h"
#include "graphics/texture.h"
#include "res/strings_factory.h"

namespace lk::misc::anim
{
namespace
{
// The text layout that measures every text object, made on first use.
lk::graphics::CTextRender& SharedTextRender()
{
    static lk::graphics::CTextRender render;
    return render;
}

lk::graphics::CTexture* FindImage(const String<char, 88>& name)
{
    return name.IsEmpty() ? nullptr : lk::graphics::CTexture::Find(name);
}

float Ratio(float to, float from)
{
    // A length of nearly 0 gives the neutral factor 1 instead of an infinite or huge one.
    return std::fabs(from) > 0.001f ? to / from : 1.0f;
}

// One axis of a quad resized by scale: the growth flag keeps its low edge (the corners at low), both edges
// about the middle, or (the third flag) its high edge. Without a growth flag the axis stays.
void ResizeAxis(FloatVector corners[4], float FloatVector::*axis, std::array<int, 2> low, std::array<int, 2> high,
                float scale, uint32_t growth, uint32_t keepLow, uint32_t keepMiddle)
{
    if (growth == 0)
        return;
    // Corners 0 and 2 are opposite, so their difference is the size on either axis. With edges at
    // 10 and 30 and scale 1.5 the size goes from 20 to 30: keeping the low edge gives 10 to 40,
    // the middle 5 to 35, the high edge 0 to 30.
    const float size = corners[2].*axis - corners[0].*axis;
    const float newSize = scale * size;
    // If several growth flags are set, the low edge wins, then the middle.
    if ((growth & keepLow) != 0)
    {
        corners[high[0]].*axis = corners[high[1]].*axis = corners[low[0]].*axis + newSize;
    }
    else if ((growth & keepMiddle) != 0)
    {
        const float d = (newSize - size) / 2.0f;
        for (const int i : low)
            corners[i].*axis -= d;
        for (const int i : high)
            corners[i].*axis += d;
    }
    else
    {
        corners[low[0]].*axis = corners[low[1]].*axis = corners[high[0]].*axis - newSize;
    }
}
} // namespace

// Lists the font's name, then what the font itself needs, then the base's dependencies. A failure
// in the font returns at once, with the names found so far left in outIds.
lk::res::Result CTextObject::CollectDependencies(std::vector<String<char, 88>>& outIds, const String<char, 88>& name)
{
    if (m_Font != nullptr)
    {
        if (!m_Font->GetName().IsEmpty())
            outIds.push_back(m_Font->GetName());
        if (m_Font->CollectDependencies(outIds, {}) != lk::res::kOk)
            return lk::res::kFail;
    }
    return CClipObject::CollectDependencies(outIds, name);
}

void CTextObject::SetCorners(const FloatVector corners[4])
{
    for (int i = 0; i < 4; ++i)
        m_Corners[i] = corners[i];
}

void CTextObject::GetCorners(FloatVector out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = m_Corners[i];
}

// Brings the quad back to the box's size: a quad 200 wide over a box 100 wide is scaled by 0.5. An
// axis without a growth flag is left as it is.
void CTextObject::ResetCorners()
{
    ResizeQuad(m_Position, m_Corners, m_Rotation, Ratio(m_Box[2], m_Corners[2].x - m_Corners[0].x),
               Ratio(m_Box[3], m_Corners[2].y - m_Corners[0].y), m_TextFlags);
}

void CTextObject::Init(const ClipObjectRecord& record, LoadPathHelper* paths)
{
    SetFontByName(record.assetId);
    // Set before SetBox, which passes the flags on to decide which edges move.
    m_TextFlags = static_cast<uint32_t>(record.textFlags);
    SetBox(record.box, true);
    m_Background = FindImage(record.background);
    m_BackgroundColor = record.backgroundColor;
    SetInsets(record.insets);
    CClipObject::Init(record, paths);
    // Comes last because it fits the box, which measures with the font and resizes the corners and
    // keys loaded above.
    SetTextAnsi(record.text.c_str());
}

// Succeeds without a font or surface too, so a missing font does not make the prefetch fail.
bool CTextObject::Prefetch()
{
    if (m_Font != nullptr)
    {
        if (lk::graphics::CSurface* surface = m_Font->GetSurface())
            (void)surface->GetDeviceTexture();
    }
    return true;
}

void CTextObject::SetTextAnsi(const std::string& text)
{
    // Keeps the source with its references unexpanded; m_DisplayedText is what is measured and
    // drawn.
    m_Text = text;
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    m_DisplayedText = strings != nullptr ? strings->ExpandStringReferencesAnsi(text) : lk::Utf8ToWide(text);
    FitBoxToText();
}

void CTextObject::SetText(const std::u16string& text)
{
    // Emptied because it would otherwise still hold the source of a text no longer shown.
    m_Text.clear();
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    m_DisplayedText = strings != nullptr ? strings->ExpandStringReferences(text) : text;
    FitBoxToText();
}

// An empty or unknown name keeps the present font. The box is not measured again here; that
// happens when a text is next set.
void CTextObject::SetFontByName(const String<char, 88>& name)
{
    lk::res::CFontsFactory* fonts = lk::res::CFontsFactory::GetInstance();
    if (fonts == nullptr || name.IsEmpty())
        return;
    if (lk::fonts::CFont* font = fonts->FindFont(name))
        m_Font = font;
}

String<char, 88> CTextObject::GetFontName() const
{
    return m_Font != nullptr ? m_Font->GetName() : String<char, 88>();
}

void CTextObject::SetBackgroundImageByName(const String<char, 88>& name)
{
    // Unlike the font, an empty name removes the present image.
    m_Background = FindImage(name);
}

String<char, 88> CTextObject::GetBackgroundImageName() const
{
    return m_Background != nullptr ? lk::graphics::GetTextureAssetId(*m_Background) : String<char, 88>();
}

void CTextObject::SetInsets(const float insets[4])
{
    std::copy(insets, insets + 4, m_Insets);
}

uint32_t CTextObject::GetRendererTextFlags() const
{
    // The low six bits move up by five places, so 0x05 becomes 0xA0, and word wrapping adds the
    // bit of value 8.
    return ((m_TextFlags & 0x3Fu) << 5) | ((m_TextFlags & kWrapWords) != 0 ? 8u : 0u);
}

// The box grows but does not shrink, apart from rounding to whole units: a single line measured as
// 120 x 20 in a box of 100 x 30 gives 120 x 30. Wrapped text keeps the width and takes its height
// from the bottom of the last character. If measuring fails, the rounded size stays.
void CTextObject::FitBoxToText()
{
    if (m_Font == nullptr)
        return;
    lk::graphics::TextRect rect;
    rect.x = static_cast<int32_t>(std::lround(m_Box[0]));
    rect.y = static_cast<int32_t>(std::lround(m_Box[1]));
    rect.width = static_cast<int32_t>(std::lround(m_Box[2]));
    rect.height = static_cast<int32_t>(std::lround(m_Box[3]));
    const uint32_t flags = GetRendererTextFlags();
    int32_t width = rect.width;
    int32_t height = 0;
    if ((m_TextFlags & kWrapWords) == 0)
    {
        lk::misc::IntVector size;
        if (SharedTextRender().CalcTextSize(m_Font, m_DisplayedText.c_str(), rect, flags, 0, size))
        {
            width = std::max(size.x, rect.width);
            height = size.y;
        }
    }
    else if (!m_DisplayedText.empty())
    {
        lk::graphics::TextRect last;
        if (SharedTextRender().GetCharPos(m_Font, m_DisplayedText.c_str(), rect, flags, 0,
                                          static_cast<uint32_t>(m_DisplayedText.size() - 1), last))
            height = last.y + last.height;
    }
    height = std::max(height, rect.height);
    const float box[4] = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    SetBox(box, true);
}

void CTextObject::SetBox(const float box[4], bool rescale)
{
    // A box without a real size gives no usable ratio, so the new one is then stored and the quad
    // and keys stay as they are.
    if (rescale && std::fabs(m_Box[2]) > 0.001f && std::fabs(m_Box[3]) > 0.001f)
    {
        const float sx = box[2] / m_Box[2];
        const float sy = box[3] / m_Box[3];
        ResizeQuad(m_Position, m_Corners, m_Rotation, sx, sy, m_TextFlags);
        ClipKeyPoint* keys = GetEditableKeys();
        // Each key has its own position, corners and angle. Without this the object would return
        // to its old size as soon as the keys are played.
        for (size_t i = 0; i < GetKeyCount(); ++i)
        {
            ClipKeyPoint& key = keys[i];
            FloatVector position{key.position[0], key.position[1]};
            FloatVector corners[4];
            CornersFromFloats(key.corners, corners);
            ResizeQuad(position, corners, key.angle, sx, sy, m_TextFlags);
            key.position[0] = position.x;
            key.position[1] = position.y;
            FloatsFromCorners(corners, key.corners);
        }
    }
    // Stored last, because the ratios above need the old box.
    std::copy(box, box + 4, m_Box);
}

// Remembers where the position lies relative to the quad, resizes the quad and moves the position
// to the same relative place, with the corners shifted to match. At angle 0, position 0 and edges
// -10 to 10, growing right by 2 gives edges -10 to 30; the middle is now at 10, so the position
// becomes 10 and the corners -20 to 20.
void CTextObject::ResizeQuad(FloatVector& position, FloatVector corners[4], float angle, float sx, float sy,
                             uint32_t textFlags)
{
    CBoundingQuad quad{position.x, position.y, {corners[0], corners[1], corners[2], corners[3]}, angle};
    FloatVector world[4];
    quad.GetWorldCorners(world);
    const FloatVector uv = lk::misc::MapFromQuad(world, position);

    // Corners 0 and 3 form the low edge in x, 0 and 1 the low edge in y.
    ResizeAxis(corners, &FloatVector::x, {0, 3}, {1, 2}, sx,
               textFlags & (kGrowRight | kGrowBothHorizontally | kGrowLeft), kGrowRight, kGrowBothHorizontally);
    ResizeAxis(corners, &FloatVector::y, {0, 1}, {2, 3}, sy, textFlags & (kGrowDown | kGrowBothVertically | kGrowUp),
               kGrowDown, kGrowBothVertically);
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = corners[i];
    quad.GetWorldCorners(world);
    const FloatVector q = lk::misc::MapToQuad(world, uv);
    for (int i = 0; i < 4; ++i)
        corners[i] = {corners[i].x + position.x - q.x, corners[i].y + position.y - q.y};
    position = q;
}

void CTextObject::Render(lk::graphics::CRenderer& renderer)
{
    // Returns before anything is pushed; from here on every push needs its pop.
    if (!IsVisible())
        return;
    renderer.PushTransform();
    if (m_AdditiveBlend)
    {
        renderer.PushBlendMode();
        renderer.SetBlendMode(3);
    }
    const float cw = m_Corners[2].x - m_Corners[0].x;
    const float ch = m_Corners[2].y - m_Corners[0].y;
    // The factors apply from left to right: scale to the quad's size, mirror, move to corner 0,
    // rotate, then move to the position. Mirroring negates x and adds the width, so in a quad 200
    // wide x = 0 lands on 200 and x = 200 on 0.
    Matrix3x3 m = Matrix3x3::MakeScale(Ratio(cw, m_Box[2]), Ratio(ch, m_Box[3]));
    if ((m_Flags & kMirrorX) != 0)
        m = m * Matrix3x3::MakeScale(-1.0f, 1.0f) * Matrix3x3::MakeTranslation(cw, 0.0f);
    if ((m_Flags & kMirrorY) != 0)
        m = m * Matrix3x3::MakeScale(1.0f, -1.0f) * Matrix3x3::MakeTranslation(0.0f, ch);
    m = m * Matrix3x3::MakeTranslation(m_Corners[0].x, m_Corners[0].y) * Matrix3x3::MakeRotation(m_Rotation) *
        Matrix3x3::MakeTranslation(m_Position.x, m_Position.y);
    renderer.MultiplyTransform(m);

    if (m_Background != nullptr)
    {
        // The saved colour keeps the background's tint away from whatever is drawn next.
        renderer.PushColor();
        renderer.SetColor(Modulate(renderer.GetColor(), m_BackgroundColor));
        // Position and size of the box widened by the insets: a box of 0, 0, 100, 20 with insets
        // of 4 gives -4, -4, 108, 28.
        const float rect[4] = {m_Box[0] - m_Insets[0], m_Box[1] - m_Insets[1], m_Insets[0] + m_Box[2] + m_Insets[2],
                               m_Insets[1] + m_Box[3] + m_Insets[3]};
        renderer.DrawImageRect(m_Background, rect, 0, Color());
        renderer.PopColor();
    }
    if (m_Font != nullptr)
    {
        lk::graphics::TextRect box;
        // The casts cut off fractions. After FitBoxToText the box holds whole numbers, so nothing
        // is lost then.
        box.x = static_cast<int32_t>(m_Box[0]);
        box.y = static_cast<int32_t>(m_Box[1]);
        box.width = static_cast<int32_t>(m_Box[2]);
        box.height = static_cast<int32_t>(m_Box[3]);
        const Color none(0, 0, 0, 0);
        (void)renderer.DrawText(m_Font, m_DisplayedText, box, GetRendererTextFlags(), 0, m_Color, none, none, none, -1,
                                -1);
    }
    if (m_AdditiveBlend)
        renderer.PopBlendMode();
    renderer.PopTransform();
}
} // namespace lk::misc::anim
