/*
 * Rounds a widget's size up so that the part beyond the image's border bands fills whole grid
 * steps.
 */
#include "gui/size_grid.h"

namespace lk::gui
{
bool SnapToSizeGrid(float width, float height, lk::misc::IntVector imageSize, int32_t stepX, int32_t stepY,
                    lk::misc::FloatVector& out)
{
    if (stepX == 0 && stepY == 0)
        return false;
    // The two border bands of the nine-part image take a third of it each.
    const int32_t bx = (imageSize.x / 3) * 2;
    const int32_t by = (imageSize.y / 3) * 2;
    const auto w = static_cast<int32_t>(width);
    const auto h = static_cast<int32_t>(height);
    bool changed = false;
    int32_t gx = w - bx;
    // With an image 30 wide, bx is 20; width 45 and step 8 leave 25, which becomes 32, so the
    // result is 52.
    if (stepX != 0 && (w - bx) % stepX != 0)
    {
        gx = stepX * ((w - bx) / stepX + 1);
        changed = true;
    }
    int32_t gy = h - by;
    if (stepY != 0 && (h - by) % stepY != 0)
        gy = stepY * ((h - by) / stepY + 1);
    else if (!changed)
        return false;
    // An axis that needed no rounding still gets its size here, cut to whole units.
    out = {static_cast<float>(bx + gx), static_cast<float>(by + gy)};
    return true;
}
} // namespace lk::gui
