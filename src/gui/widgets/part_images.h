#pragma once
// The image parts stock widgets build for themselves: image widgets with fixed ids that a template never renames.
#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/float_vector.h"
#include "gui/widgets/button_widget.h"
#include "gui/widgets/image_widget.h"

namespace lk::gui
{
boost::intrusive_ptr<CImageWidget> MakePartImage(const lk::String<char, 88>& imageName, const lk::String<char, 88>& id);
// A part showing a copy of the image; such a part takes no input (see the image widget's constructors).
boost::intrusive_ptr<CImageWidget> MakePartImage(const lk::graphics::CImage& image, const lk::String<char, 88>& id);
// A button part cut from the named state strip, with no label, layer and event mask of its own.
boost::intrusive_ptr<CButtonWidget> MakePartButton(const lk::String<char, 88>& imageName,
                                                   const lk::String<char, 88>& id);
// The part's picture size, whatever size the part has been given; (0, 0) without a picture.
lk::misc::FloatVector GetPartImageSize(CImageWidget& part);
} // namespace lk::gui
