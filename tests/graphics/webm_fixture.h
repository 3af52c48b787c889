#pragma once
// Small WebM files for the video tests (the project's WebM writer) and what the tests read of decoded pictures.
#include <cstdint>

#include <vpx/vpx_image.h>

#include "webm_writer/webm_writer.h"

namespace lk::test
{
using lk::tools::EvenTimes;
using lk::tools::FrameLuma;
using lk::tools::MakeWebM;
using lk::tools::SWebMClip;

// The mean luma of a decoded picture.
int32_t MeanLuma(const vpx_image_t* picture);
// Which frame of the default painting a picture shows (-1: none close).
int32_t FrameOf(const vpx_image_t* picture);
} // namespace lk::test
