#pragma once
// libjpeg's messages (errors, the first warning of a picture) go to the engine's log instead of the standard
// error stream. jpeglib.h must be included before this header.
namespace lk::misc::imagelib
{
void RouteJpegMessagesToLog(jpeg_error_mgr& error);
} // namespace lk::misc::imagelib
