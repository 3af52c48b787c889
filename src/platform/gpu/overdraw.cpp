/*
 * Walks a frame's commands from last to first, remembering which pixels opaque rectangles cover,
 * and drops or trims the draws that lie beneath them. Pairs of triangles that form an axis-aligned
 * rectangle can hide others and be cut; loose triangles are only kept or dropped whole. What
 * survives is gathered per command, then joined in draw order into a new vertex array, with each
 * remaining draw's first and count rewritten. Whether a rectangle is opaque comes from its vertex
 * alpha and from a summed table of its texture, which has to be built before the pass.
 */
#include "platform/gpu/overdraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace lk::plat::gpu
{
namespace
{
// One texel short of full alpha marks its whole cell, so a larger cell shrinks the table but lets
// fewer draws hide others.
constexpr uint32_t kCell = 4;
// A pixel centre must lie this far inside an opaque rectangle to count as hidden by it, so that the rasteriser's
// rounding never gives a hidden pixel to the rectangle's neighbour.
constexpr float kMargin = 1e-3f;
// Hiders kept at a time (the largest), pieces a rectangle may be cut into, and the least overlap worth a cut.
constexpr size_t kMaxHiders = 64;
// Tested before each hider is applied, not after each split, so a list can end somewhat longer
// than this.
constexpr size_t kMaxPieces = 24;
// In pixels: an overlap of 8 x 8 is cut, one of 7 x 9 is left alone.
constexpr int64_t kLeastCut = 64;

// The packed formats keep their alpha in the top bits of the second byte. A format not listed
// counts as not opaque, which costs a saving but never a visible pixel.
bool TexelOpaque(Format format, const uint8_t* p)
{
    switch (format)
    {
    case Format::BGRA8:
        return p[3] == 0xFF;
    case Format::BGRA4:
        return (p[1] & 0xF0) == 0xF0;
    case Format::RGB565:
        return true;
    case Format::BGRA5551:
        return (p[1] & 0x80) != 0;
    case Format::A8:
        return p[0] == 0xFF;
    default:
        return false;
    }
}

// Zero tells COpacityMap::Build that the format can not be read, so a format added here also needs
// its case in TexelOpaque.
uint32_t BytesPerTexel(Format format)
{
    switch (format)
    {
    case Format::BGRA8:
        return 4;
    case Format::BGRA4:
    case Format::RGB565:
    case Format::BGRA5551:
        return 2;
    case Format::A8:
        return 1;
    default:
        return 0;
    }
}

// Pixels [x0, x1) x [y0, y1).
struct Range
{
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    // The test for Empty comes first because an inverted range has negative sides, and two of them
    // would multiply to a positive area.
    int64_t Area() const { return Empty() ? 0 : static_cast<int64_t>(x1 - x0) * (y1 - y0); }
    bool Contains(const Range& r) const { return r.x0 >= x0 && r.x1 <= x1 && r.y0 >= y0 && r.y1 <= y1; }
    // Ranges that do not meet give an inverted result: [0, 4) and [6, 9) give [6, 4), which Empty
    // recognises.
    Range Intersect(const Range& r) const
    {
        return {std::max(x0, r.x0), std::max(y0, r.y0), std::min(x1, r.x1), std::min(y1, r.y1)};
    }
};

// A rectangle in vertex space, where pixel (i, j) is centred on (i, j).
struct Rect
{
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};

// The pixels whose centres lie inside the rectangle.
Range Inner(const Rect& r)
{
    // A centre on the edge is left out: edges 0 and 10 give pixels 1 to 9, while edges -0.5 and
    // 9.5 give 0 to 9. Hiders are made with this, so they never claim a doubtful pixel.
    return {static_cast<int32_t>(std::floor(r.x0 + kMargin)) + 1, static_cast<int32_t>(std::floor(r.y0 + kMargin)) + 1,
            static_cast<int32_t>(std::ceil(r.x1 - kMargin)), static_cast<int32_t>(std::ceil(r.y1 - kMargin))};
}

// The pixels a shape with these bounds may touch.
Range Outer(const Rect& r)
{
    // The opposite rounding to Inner, for what is to be hidden: edges 0 and 10 give pixels 0 to
    // 10, so a draw is dropped only when its doubtful edge pixels are covered too.
    return {static_cast<int32_t>(std::ceil(r.x0 - kMargin)), static_cast<int32_t>(std::ceil(r.y0 - kMargin)),
            static_cast<int32_t>(std::floor(r.x1 + kMargin)) + 1, static_cast<int32_t>(std::floor(r.y1 + kMargin)) + 1};
}

// Reads v[0] unconditionally, so count must be at least 1.
Rect Bounds(const Vertex* v, uint32_t count)
{
    Rect r{v[0].x, v[0].y, v[0].x, v[0].y};
    for (uint32_t i = 1; i < count; ++i)
    {
        r.x0 = std::min(r.x0, v[i].x);
        r.y0 = std::min(r.y0, v[i].y);
        r.x1 = std::max(r.x1, v[i].x);
        r.y1 = std::max(r.y1, v[i].y);
    }
    return r;
}

// Two triangles that tile an axis-aligned rectangle, with the vertex of each corner: top left, top right, bottom
// left, bottom right.
struct Quad
{
    Rect rect;
    Vertex corners[4];
    // Texture coordinates affine over the rectangle and one colour: any part of it can be drawn alone.
    bool cuttable = false;
};

// The tolerance is well below kMargin, the least side MatchQuad accepts, so a vertex can not be
// near two opposite edges at once.
bool Near(float a, float b)
{
    return std::fabs(a - b) <= 1e-4f;
}

bool MatchQuad(const Vertex* v, Quad& q)
{
    q.rect = Bounds(v, 6);
    // At divides by both sides, so slivers and degenerate pairs must not become quads.
    if (q.rect.x1 - q.rect.x0 <= kMargin || q.rect.y1 - q.rect.y0 <= kMargin)
        return false;
    int corners[6];
    bool seen[4] = {};
    for (int i = 0; i < 6; ++i)
    {
        const int cx = Near(v[i].x, q.rect.x0) ? 0 : Near(v[i].x, q.rect.x1) ? 1 : -1;
        const int cy = Near(v[i].y, q.rect.y0) ? 0 : Near(v[i].y, q.rect.y1) ? 1 : -1;
        if (cx < 0 || cy < 0)
            return false;
        corners[i] = cy * 2 + cx;
        // Only one vertex is kept per corner, so a corner used twice must match byte for byte;
        // otherwise the two triangles are handled as loose ones.
        if (seen[corners[i]] && std::memcmp(&q.corners[corners[i]], &v[i], sizeof(Vertex)) != 0)
            return false;
        seen[corners[i]] = true;
        q.corners[corners[i]] = v[i];
    }
    // Each triangle has three different corners, and the two miss opposite ones: they tile the rectangle.
    for (int t = 0; t < 6; t += 3)
        if (corners[t] == corners[t + 1] || corners[t + 1] == corners[t + 2] || corners[t] == corners[t + 2])
            return false;
    // Corner numbers 0 to 3 add up to 6, so the missing one is 6 less the three present. Triangles
    // 0, 1, 2 and 2, 1, 3 miss 3 and 0, which add up to 3; opposite corners are the pairs 0, 3 and
    // 1, 2, and both give 3.
    const int missing0 = 6 - corners[0] - corners[1] - corners[2];
    const int missing1 = 6 - corners[3] - corners[4] - corners[5];
    if (!seen[0] || !seen[1] || !seen[2] || !seen[3] || missing0 + missing1 != 3)
        return false;
    const Vertex* c = q.corners;
    const bool oneColour = c[0].diffuse == c[1].diffuse && c[0].diffuse == c[2].diffuse &&
                           c[0].diffuse == c[3].diffuse && c[0].specular == c[1].specular &&
                           c[0].specular == c[2].specular && c[0].specular == c[3].specular;
    // Texture coordinates are affine when the sums over both diagonals agree. Depth must be equal
    // at all corners because At copies it from corner 0.
    const bool affine = std::fabs(c[0].u + c[3].u - c[1].u - c[2].u) <= 1e-6f &&
                        std::fabs(c[0].v + c[3].v - c[1].v - c[2].v) <= 1e-6f && c[0].z == c[3].z && c[1].z == c[2].z &&
                        c[0].z == c[1].z;
    // A quad that is not cuttable can still hide others and can still be dropped whole.
    q.cuttable = oneColour && affine;
    return true;
}

// The quad's vertex at a point of its rectangle.
Vertex At(const Quad& q, float x, float y)
{
    const float fx = (x - q.rect.x0) / (q.rect.x1 - q.rect.x0);
    const float fy = (y - q.rect.y0) / (q.rect.y1 - q.rect.y0);
    const Vertex* c = q.corners;
    // Everything but position and texture coordinates comes from corner 0, which is right only for
    // a cuttable quad.
    Vertex v = c[0];
    v.x = x;
    v.y = y;
    // With u running from 0 to 1 over a rectangle 100 wide, a point 25 from the left gets fx 0.25
    // and so u 0.25.
    v.u = c[0].u + fx * (c[1].u - c[0].u) + fy * (c[2].u - c[0].u);
    v.v = c[0].v + fx * (c[1].v - c[0].v) + fy * (c[2].v - c[0].v);
    return v;
}

void EmitPiece(const Quad& q, const Rect& piece, std::vector<Vertex>& out)
{
    // Corners that lie on the quad's own edges keep its exact vertices.
    auto corner = [&q](float x, float y) {
        // The exact comparison works because Cut copies the edges it does not move, so an uncut
        // corner has the very same floats.
        for (const Vertex& c : q.corners)
            if (c.x == x && c.y == y)
                return c;
        return At(q, x, y);
    };
    const Vertex tl = corner(piece.x0, piece.y0);
    const Vertex tr = corner(piece.x1, piece.y0);
    const Vertex bl = corner(piece.x0, piece.y1);
    const Vertex br = corner(piece.x1, piece.y1);
    for (const Vertex& v : {tl, tr, bl, bl, tr, br})
        out.push_back(v);
}

// Half the cross product of two sides, made positive for either winding: (0, 0), (10, 0), (0, 10)
// gives 50. It is not clipped to the target.
double Area(const Vertex* v)
{
    return std::fabs((v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y)) / 2.0;
}

class CHiders
{
public:
    bool Hides(const Range& r) const
    {
        if (r.Empty())
            return true;
        // One hider must contain the whole range; two that cover it only together do not count,
        // which is why Add merges neighbours.
        return std::any_of(m_Ranges.begin(), m_Ranges.end(), [&r](const Range& h) { return h.Contains(r); });
    }
    // The rectangle with the hidden parts cut out, as pieces; false when no cut is worth making.
    bool Cut(const Rect& rect, std::vector<Rect>& pieces) const
    {
        pieces.assign(1, rect);
        bool cut = false;
        for (const Range& h : m_Ranges)
        {
            if (pieces.size() >= kMaxPieces)
                break;
            // The count is fixed before splitting, so parts appended for this hider are not tested
            // against it again.
            const size_t count = pieces.size();
            for (size_t i = 0; i < count; ++i)
            {
                // A copy, because push_back below may move the vector's storage and the slot
                // itself is overwritten.
                const Rect p = pieces[i];
                if (h.Intersect(Outer(p)).Area() < kLeastCut)
                    continue;
                // Cut along the pixel edges around the hidden pixels.
                const float hx0 = static_cast<float>(h.x0) - 0.5f;
                // Pixel centres are whole numbers, so a hider of columns 10 to 19 has its edges at
                // 9.5 and 19.5, and no centre lies on a cut.
                const float hx1 = static_cast<float>(h.x1) - 0.5f;
                const float hy0 = static_cast<float>(h.y0) - 0.5f;
                const float hy1 = static_cast<float>(h.y1) - 0.5f;
                // The side strips are limited to the rows shared with the hider, because the
                // strips above and below take the full width. Overlapping parts would blend some
                // pixels twice.
                const float my0 = std::max(p.y0, hy0);
                const float my1 = std::min(p.y1, hy1);
                // A piece from -0.5 to 99.5 on both axes with hidden columns 20 to 59 and rows 30
                // to 49 leaves four parts: rows up to 29.5, rows from 49.5, and between them
                // columns up to 19.5 and columns from 59.5.
                std::vector<Rect> parts;
                if (hy0 > p.y0)
                    parts.push_back({p.x0, p.y0, p.x1, hy0});
                if (hy1 < p.y1)
                    parts.push_back({p.x0, hy1, p.x1, p.y1});
                if (hx0 > p.x0)
                    parts.push_back({p.x0, my0, hx0, my1});
                if (hx1 < p.x1)
                    parts.push_back({hx1, my0, p.x1, my1});
                // The zero rectangle marks the slot for the erase after the loop; erasing here
                // would shift the indices still to be visited.
                pieces[i] = Rect{0, 0, 0, 0};
                for (const Rect& part : parts)
                    if (!Outer(part).Empty() && part.x1 > part.x0 && part.y1 > part.y0)
                        pieces.push_back(part);
                cut = true;
            }
            pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                        [](const Rect& p) { return p.x1 <= p.x0 || p.y1 <= p.y0; }),
                         pieces.end());
        }
        // True with an empty list is possible: several hiders together covered the whole
        // rectangle, and the caller then draws nothing.
        return cut;
    }
    // A command's opaque rectangles join the hiders, merged where they meet edge to edge.
    void Add(std::vector<Range>& added)
    {
        if (added.empty())
            return;
        m_Ranges.insert(m_Ranges.end(), added.begin(), added.end());
        // Emptied so that the caller can fill the same vector for the next command.
        added.clear();
        // Rows first (the tiles of a band), then columns (the bands of a frame).
        Merge([](const Range& a,
                 const Range& b) { return std::tie(a.y0, a.y1, a.x0, a.x1) < std::tie(b.y0, b.y1, b.x0, b.x1); },
              [](Range& a, const Range& b) {
                  // The order puts b.x0 at or after a.x0, so this one test finds a gap: [0, 32)
                  // and [32, 64) join, [0, 32) and [33, 64) do not.
                  if (a.y0 != b.y0 || a.y1 != b.y1 || b.x0 > a.x1)
                      return false;
                  // The maximum matters when b ends inside a; taking b.x1 alone would shrink the
                  // hider.
                  a.x1 = std::max(a.x1, b.x1);
                  return true;
              });
        // Depends on the row pass: four 32 x 32 tiles first become two bands 64 wide, and only
        // then share the column span that lets them join into 64 x 64.
        Merge([](const Range& a,
                 const Range& b) { return std::tie(a.x0, a.x1, a.y0, a.y1) < std::tie(b.x0, b.x1, b.y0, b.y1); },
              [](Range& a, const Range& b) {
                  if (a.x0 != b.x0 || a.x1 != b.x1 || b.y0 > a.y1)
                      return false;
                  a.y1 = std::max(a.y1, b.y1);
                  return true;
              });
        // A rectangle inside another adds nothing.
        std::sort(m_Ranges.begin(), m_Ranges.end(), [](const Range& a, const Range& b) { return a.Area() > b.Area(); });
        // With the largest first, a container is kept before anything inside it is tested, and of
        // two equal rectangles the second goes.
        std::vector<Range> kept;
        for (const Range& r : m_Ranges)
            if (std::none_of(kept.begin(), kept.end(), [&r](const Range& k) { return k.Contains(r); }))
                kept.push_back(r);
        m_Ranges.swap(kept);
        // The smallest are given up, which only means that some hidden pixels are drawn after all.
        if (m_Ranges.size() > kMaxHiders)
            m_Ranges.resize(kMaxHiders);
    }

private:
    // Sorted so that rectangles that may join follow each other, then joined pairwise.
    template <class Order, class Join> void Merge(Order order, Join join)
    {
        std::sort(m_Ranges.begin(), m_Ranges.end(), order);
        std::vector<Range> out;
        for (const Range& r : m_Ranges)
            if (out.empty() || !join(out.back(), r))
                out.push_back(r);
        m_Ranges.swap(out);
    }

    // After Add: largest first, none inside another and at most kMaxHiders, so Cut spends its
    // pieces on the largest hiders first.
    std::vector<Range> m_Ranges;
};
} // namespace

namespace
{
// Whether the quad's result is opaque everywhere it draws: opaque vertex colours over opaque texels (the texels
// bilinear filtering reads included, and the far side of the texture where it repeats).
bool QuadOpaque(const Quad& q, const OverdrawItem& item)
{
    // The top byte of diffuse is the alpha; one translucent corner would let the background show
    // through part of the quad.
    for (const Vertex& c : q.corners)
        if ((c.diffuse >> 24) != 0xFF)
            return false;
    const COpacityMap* map = item.texture;
    if (!map)
        return false;
    const auto w = static_cast<float>(map->GetWidth());
    const auto h = static_cast<float>(map->GetHeight());
    float u0 = q.corners[0].u;
    float u1 = u0;
    float v0 = q.corners[0].v;
    float v1 = v0;
    for (const Vertex& c : q.corners)
    {
        u0 = std::min(u0, c.u);
        u1 = std::max(u1, c.u);
        v0 = std::min(v0, c.v);
        v1 = std::max(v1, c.v);
    }
    auto span = [](float a, float b, float size, bool wrap, int32_t& from, int32_t& to) {
        // Texel centres lie at halves, and filtering reads the texel at the floor and the next
        // one. For 0 to 0.5 on 64 texels this gives [-1, 33); IsOpaque clips the -1 when the
        // texture does not repeat.
        from = static_cast<int32_t>(std::floor(a * size - 0.5f));
        to = static_cast<int32_t>(std::floor(b * size - 0.5f)) + 2;
        // With repeat, a read past an edge lands on the other side, so the whole axis is required
        // to be opaque instead of working out two pieces.
        if (wrap && (from < 0 || to > static_cast<int32_t>(size)))
        {
            from = 0;
            to = static_cast<int32_t>(size);
        }
    };
    int32_t x0 = 0;
    int32_t x1 = 0;
    int32_t y0 = 0;
    int32_t y1 = 0;
    span(u0, u1, w, item.wrapU, x0, x1);
    span(v0, v1, h, item.wrapV, y0, y1);
    return map->IsOpaque(x0, y0, x1, y1);
}
} // namespace

// The items must be in draw order, and each first and count must lie inside vertices.
void RemoveOverdraw(std::vector<OverdrawItem>& items, std::vector<Vertex>& vertices, int32_t width, int32_t height,
                    FrameStatistics& statistics)
{
    CHiders hiders;
    const Range whole{0, 0, width, height};
    bool allHidden = false;
    // Each command's vertices as drawn, made from the last command back to the first.
    std::vector<std::vector<Vertex>> kept(items.size());
    std::vector<Range> opaque;
    std::vector<Rect> pieces;
    // Going backwards, the hiders hold only what is drawn after the current command. The decrement
    // inside the test keeps the unsigned index valid, also for an empty list.
    for (size_t i = items.size(); i-- > 0;)
    {
        OverdrawItem& item = items[i];
        const Vertex* v = vertices.data() + item.first;
        if (!item.clear && item.triangles)
        {
            statistics.trianglesAsked += item.count / 3;
            for (uint32_t k = 0; k + 3 <= item.count; k += 3)
                statistics.pixelsAsked += Area(v + k);
        }
        // A clear is itself dropped when one hider spans the target. It does not set allHidden
        // then; earlier draws are still judged by the hiders.
        if (allHidden || (item.clear && hiders.Hides(whole)))
        {
            ++statistics.commandsDropped;
            item.count = 0;
            // The second pass skips items marked as clears, so the mark goes and the item ends as
            // a draw with count 0.
            item.clear = false;
            continue;
        }
        if (item.clear)
        {
            // Nothing drawn before a clear is seen.
            allHidden = true;
            continue;
        }
        std::vector<Vertex>& out = kept[i];
        if (!item.triangles)
        {
            out.assign(v, v + item.count);
            continue;
        }
        // After a failed match only one triangle is passed over, so a quad that follows a loose
        // triangle is still found.
        for (uint32_t k = 0; k < item.count;)
        {
            Quad q;
            if (k + 6 <= item.count && MatchQuad(v + k, q))
            {
                // A quad wholly off the target clips to an empty range, counts as hidden and is
                // dropped.
                if (!hiders.Hides(Outer(q.rect).Intersect(whole)))
                {
                    if (q.cuttable && hiders.Cut(q.rect, pieces))
                    {
                        for (const Rect& piece : pieces)
                            if (!Outer(piece).Intersect(whole).Empty())
                                EmitPiece(q, piece, out);
                    }
                    else
                        out.insert(out.end(), v + k, v + k + 6);
                }
                // The hider uses Inner while the test above uses Outer, so rounding errs towards
                // drawing on both sides.
                if (item.canCover && QuadOpaque(q, item))
                    opaque.push_back(Inner(q.rect).Intersect(whole));
                k += 6;
                continue;
            }
            if (k + 3 > item.count)
                break;
            // The bounding box stands for the triangle, so one whose box sticks out of the hider
            // is kept even if its own pixels are covered.
            if (!hiders.Hides(Outer(Bounds(v + k, 3)).Intersect(whole)))
                out.insert(out.end(), v + k, v + k + 3);
            k += 3;
        }
        opaque.erase(std::remove_if(opaque.begin(), opaque.end(), [](const Range& r) { return r.Empty(); }),
                     opaque.end());
        // Added only once the whole command is done: its quads are visited in draw order, and an
        // earlier one must not hide a later one that is drawn over it.
        hiders.Add(opaque);
        if (out.empty())
            ++statistics.commandsDropped;
    }
    std::vector<Vertex> rewritten;
    for (size_t i = 0; i < items.size(); ++i)
    {
        OverdrawItem& item = items[i];
        if (item.clear)
            continue;
        const std::vector<Vertex>& out = kept[i];
        // The offset is taken before the append, so it points at this command's first vertex in
        // the new array.
        item.first = rewritten.size();
        item.count = static_cast<uint32_t>(out.size());
        rewritten.insert(rewritten.end(), out.begin(), out.end());
        if (item.triangles)
        {
            // Cutting can raise this above the asked count: a quad with a hole in its middle
            // becomes four pieces, 8 triangles instead of 2.
            statistics.trianglesDrawn += item.count / 3;
            for (uint32_t k = 0; k + 3 <= item.count; k += 3)
                statistics.pixelsDrawn += Area(out.data() + k);
        }
    }
    // The storage is exchanged, so pointers into the old vertex array must not be used after the
    // call.
    vertices.swap(rewritten);
}

void COpacityMap::Build(Format format, uint32_t width, uint32_t height, const uint8_t* pixels)
{
    m_Width = width;
    m_Height = height;
    // An empty table makes IsOpaque answer false, so an early return below leaves a map that hides
    // nothing.
    m_Table.clear();
    const uint32_t bytes = BytesPerTexel(format);
    if (bytes == 0 || !pixels || width == 0 || height == 0)
    {
        m_CellsX = m_CellsY = 0;
        return;
    }
    // Rounded up: 10 texels need 3 cells, the last one holding only texels 8 and 9.
    m_CellsX = (width + kCell - 1) / kCell;
    m_CellsY = (height + kCell - 1) / kCell;
    std::vector<uint8_t> clear(static_cast<size_t>(m_CellsX) * m_CellsY, 0);
    // Rows are read as tightly packed; a source with padded rows would be misread.
    const size_t pitch = static_cast<size_t>(width) * bytes;
    // The format is chosen once per picture, not once per texel: a large picture's upload pays for this scan.
    const auto scan = [&](auto opaque) {
        for (uint32_t y = 0; y < height; ++y)
        {
            const uint8_t* row = pixels + pitch * y;
            uint8_t* cells = clear.data() + static_cast<size_t>(y / kCell) * m_CellsX;
            for (uint32_t x = 0; x < width; ++x)
                if (!opaque(row + static_cast<size_t>(x) * bytes))
                    cells[x / kCell] = 1;
        }
    };
    // This test must agree with the BGRA8 case of TexelOpaque; it is written out to spare the
    // switch for each texel.
    if (format == Format::BGRA8)
        scan([](const uint8_t* p) { return p[3] == 0xFF; });
    else
        scan([format](const uint8_t* p) { return TexelOpaque(format, p); });
    // The extra row and column of zeros let sums that start at the image's edge be read without a
    // special case.
    m_Table.assign(static_cast<size_t>(m_CellsX + 1) * (m_CellsY + 1), 0);
    // Each entry adds its cell to the sums left of it and above it, less the part counted twice,
    // so rows and columns must go upwards. Four marked cells in a 2 x 2 table end in 1 + 2 + 2 - 1
    // = 4.
    for (uint32_t cy = 0; cy < m_CellsY; ++cy)
        for (uint32_t cx = 0; cx < m_CellsX; ++cx)
            m_Table[static_cast<size_t>(cy + 1) * (m_CellsX + 1) + cx + 1] =
                clear[static_cast<size_t>(cy) * m_CellsX + cx] + At(cx, cy + 1) + At(cx + 1, cy) - At(cx, cy);
}

void COpacityMap::BuildOpaque(uint32_t width, uint32_t height)
{
    m_Width = width;
    m_Height = height;
    m_CellsX = (width + kCell - 1) / kCell;
    m_CellsY = (height + kCell - 1) / kCell;
    // All sums are zero, so every query finds no marked cell, and the table is not empty, which
    // sets it apart from an unbuilt map.
    m_Table.assign(static_cast<size_t>(m_CellsX + 1) * (m_CellsY + 1), 0);
}

bool COpacityMap::IsOpaque(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    if (m_Table.empty())
        return false;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, static_cast<int32_t>(m_Width));
    y1 = std::min(y1, static_cast<int32_t>(m_Height));
    if (x0 >= x1 || y0 >= y1)
        return true;
    // The rectangle grows to whole cells: texels [5, 7) test cell 1, texels 4 to 7. A false can
    // thus come from a texel just outside, a true can not be wrong.
    const auto cx0 = static_cast<uint32_t>(x0) / kCell;
    const auto cy0 = static_cast<uint32_t>(y0) / kCell;
    const auto cx1 = (static_cast<uint32_t>(x1) + kCell - 1) / kCell;
    const auto cy1 = (static_cast<uint32_t>(y1) + kCell - 1) / kCell;
    // The sum over the cells from four corner entries. Unsigned wrap in between does no harm,
    // since the final count is not negative.
    return At(cx1, cy1) + At(cx0, cy0) - At(cx0, cy1) - At(cx1, cy0) == 0;
}

// A field added to the statistics must be added here too, or its totals stay behind.
void FrameStatistics::Add(const FrameStatistics& other)
{
    pixelsAsked += other.pixelsAsked;
    pixelsDrawn += other.pixelsDrawn;
    trianglesAsked += other.trianglesAsked;
    trianglesDrawn += other.trianglesDrawn;
    commandsDropped += other.commandsDropped;
    commandsCopied += other.commandsCopied;
}
} // namespace lk::plat::gpu
