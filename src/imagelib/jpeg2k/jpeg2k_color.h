#pragma once
// sYCC JPEG 2000 pictures converted in place to full-resolution RGB components.
#include <openjpeg.h>

namespace lk::misc::imagelib
{
// Fewer than 3 components: the colour space becomes grey. 4:2:0, 4:2:2 and 4:4:4 pictures are converted and
// become sRGB; any other subsampling is reported on the standard error stream and left as it is.
void ConvertSyccToRgb(opj_image_t* image);
void Sycc444ToRgb(opj_image_t* image);
void Sycc422ToRgb(opj_image_t* image);
void Sycc420ToRgb(opj_image_t* image);
} // namespace lk::misc::imagelib
