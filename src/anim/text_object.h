#pragma once
// Kind "text": a localisable text laid out in a box with a font, optionally over a background image. The box
// grows to fit the text; when it changes, the object's quad and the quads of all its keys are resized about an
// anchor the text flags choose, so that animation made for one text length works for another.
#include <string>

#include "anim/clip_object.h"

namespace lk::fonts
{
class CFont;
}

namespace lk::graphics
{
class CTexture;
}

namespace lk::misc::anim
{
class CTextObject : public CClipObject
{
public:
    // Text flags: alignment (shifted into the renderer's flags), how the box grows, wrapping.
    enum : uint32_t
    {
        kAlignLeft = 0x1,
        kCenterHorizontally = 0x2,
        kAlignRight = 0x4,
        kAlignTop = 0x8,
        kCenterVertically = 0x10,
        kAlignBottom = 0x20,
        kGrowRight = 0x40,
        kGrowBothHorizontally = 0x80,
        kGrowLeft = 0x100,
        kGrowDown = 0x200,
        kGrowBothVertically = 0x400,
        kGrowUp = 0x800,
        kWrapWords = 0x1000,
    };
    static constexpr uint32_t kDefaultTextFlags = 0x1492;
    // Mirror flags.
    static constexpr uint32_t kMirrorX = 1;
    static constexpr uint32_t kMirrorY = 2;

    CTextObject() = default;

    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<String<char, 88>>& outIds,
                                                      const String<char, 88>& name) override;
    void Render(lk::graphics::CRenderer& renderer) override;
    FloatVector GetPosition() const override { return m_Position; }
    void SetPosition(const FloatVector& point) override { m_Position = point; }
    void SetCorners(const FloatVector corners[4]) override;
    void GetCorners(FloatVector out[4]) const override;
    // The corners span the box.
    void ResetCorners() override;
    void SetRotation(float angle) override { m_Rotation = angle; }
    float GetRotation() const override { return m_Rotation; }
    void SetColor(const Color& color) override { m_Color = color; }
    Color GetColor() const override { return m_Color; }
    void SetAdditiveBlend(bool additive) override { m_AdditiveBlend = additive; }
    bool IsAdditiveBlend() const override { return m_AdditiveBlend; }
    uint32_t GetFlags() const override { return m_Flags; }
    void SetFlags(uint32_t flags) override { m_Flags = flags; }
    uint32_t GetFlags2() const override { return 0; }
    void SetFlags2(uint32_t) override {}
    void Init(const ClipObjectRecord& record, LoadPathHelper* paths) override;
    const char* KindName() const override { return "text"; }
    CClipObject* Clone() const override { return new CTextObject(*this); }
    bool Prefetch() override;

    // The text in the ANSI code page (UTF-8 here); string references are expanded and the box fitted.
    void SetTextAnsi(const std::string& text);
    void SetText(const std::u16string& text);
    const std::string& GetText() const { return m_Text; }
    const std::u16string& GetDisplayedText() const { return m_DisplayedText; }
    void SetFont(lk::fonts::CFont* font) { m_Font = font; }
    // Nothing changes when the fonts factory has no font of that name.
    void SetFontByName(const String<char, 88>& name);
    lk::fonts::CFont* GetFont() const { return m_Font; }
    String<char, 88> GetFontName() const;
    void SetBackgroundImage(lk::graphics::CTexture* image) { m_Background = image; }
    void SetBackgroundImageByName(const String<char, 88>& name);
    lk::graphics::CTexture* GetBackgroundImage() const { return m_Background; }
    String<char, 88> GetBackgroundImageName() const;
    void SetBackgroundColor(const Color& color) { m_BackgroundColor = color; }
    const Color& GetBackgroundColor() const { return m_BackgroundColor; }
    // Left, top, right, bottom.
    void SetInsets(const float insets[4]);
    const float* GetInsets() const { return m_Insets; }
    // The flags alone: nothing is laid out again.
    void SetTextFlags(uint32_t flags) { m_TextFlags = flags; }
    uint32_t GetTextFlags() const { return m_TextFlags; }
    void AddTextFlags(uint32_t bits) { m_TextFlags |= bits; }
    void RemoveTextFlags(uint32_t bits) { m_TextFlags &= ~bits; }
    // x, y, width, height. With rescale, the object's quad and its keys' quads follow a change of size.
    void SetBox(const float box[4], bool rescale);
    const float* GetBox() const { return m_Box; }
    // Grows the box to the laid-out text; it never shrinks below its former size.
    void FitBoxToText();
    uint32_t GetRendererTextFlags() const;

    // Resizes a quad by (sx, sy) about the anchor the flags choose, keeping the position's place in it.
    static void ResizeQuad(FloatVector& position, FloatVector corners[4], float angle, float sx, float sy,
                           uint32_t textFlags);

private:
    FloatVector m_Position;
    FloatVector m_Corners[4];
    float m_Rotation = 0.0f;
    Color m_Color;
    bool m_AdditiveBlend = false;
    uint32_t m_Flags = 0;
    lk::fonts::CFont* m_Font = nullptr;
    std::string m_Text;
    std::u16string m_DisplayedText;
    uint32_t m_TextFlags = kDefaultTextFlags;
    float m_Box[4] = {};
    float m_Insets[4] = {5.0f, 5.0f, 5.0f, 5.0f};
    lk::graphics::CTexture* m_Background = nullptr;
    Color m_BackgroundColor;
};
} // namespace lk::misc::anim
