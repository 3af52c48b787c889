/*
 * Turns each drawing or transform call into a short text line appended to one list, so calls of
 * different kinds can be compared in sequence, while glyph batches are also copied whole for
 * closer inspection.
 */
#pragma once
// A text canvas that records what text drawing asks of it, in order.
#include <string>
#include <vector>

#include "graphics/text_canvas.h"

namespace lk::test
{
// Records what text drawing asks for, in order.
class CRecordingCanvas : public lk::graphics::ITextCanvas
{
public:
    lk::misc::Color GetCurrentColor() const override { return m_Current; }
    void FillRect(float x, float y, float width, float height, const lk::misc::Color& color) override
    {
        // The number after '#' is decimal, not hex, since std::to_string formats it.
        m_Calls.push_back("fill " + Num(x) + "," + Num(y) + " " + Num(width) + "x" + Num(height) + " #" +
                          std::to_string(color.ToArgb()));
    }
    void DrawLine(float x0, float y0, float x1, float y1, const lk::misc::Color&) override
    {
        // The colour is left out, so lines differing only in colour record alike.
        m_Calls.push_back("line " + Num(x0) + "," + Num(y0) + "-" + Num(x1) + "," + Num(y1));
    }
    void PushScaledTransform(float sx, float sy, float tx, float ty) override
    {
        m_Calls.push_back("push " + Num(sx) + "," + Num(sy) + " " + Num(tx) + "," + Num(ty));
    }
    void PopTransform() override { m_Calls.push_back("pop"); }
    void DrawGlyphQuads(const lk::graphics::GlyphQuad* quads, size_t count) override
    {
        m_Calls.push_back("glyphs " + std::to_string(count));
        // Replaces the previous batch, so after several calls only the last one's quads remain,
        // though m_Calls keeps every count.
        m_Quads.assign(quads, quads + count);
    }
    void DrawGlyphImages(const lk::graphics::GlyphPageDraw* draws, size_t count) override
    {
        m_Calls.push_back("images " + std::to_string(count));
        m_Images.assign(draws, draws + count);
    }

    static std::string Num(float v)
    {
        std::string s = std::to_string(v);
        // std::to_string gives six decimals: 119.500000 becomes 119.5, while 100.000000 becomes
        // "100." and then loses its point below.
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
        return s;
    }

    lk::misc::Color m_Current;
    std::vector<std::string> m_Calls;
    std::vector<lk::graphics::GlyphQuad> m_Quads;
    std::vector<lk::graphics::GlyphPageDraw> m_Images;
};
} // namespace lk::test
