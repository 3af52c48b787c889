#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "core/diag/log.h"
#include "imagelib/jpeg_messages.h"

namespace lk::misc::imagelib
{
namespace
{
void OnJpegMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    LK_LOG("imagelib", 3, "JPEG: %s", text);
}

// Warnings (level -1): the first of a picture is logged, as the library itself would print only that one; trace
// messages (levels 0 and up) are dropped.
void OnJpegEmit(j_common_ptr info, int level)
{
    if (level >= 0 || info->err->num_warnings++ != 0)
        return;
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    LK_LOG("imagelib", 2, "JPEG: %s", text);
}
} // namespace

void RouteJpegMessagesToLog(jpeg_error_mgr& error)
{
    error.output_message = OnJpegMessage;
    error.emit_message = OnJpegEmit;
}
} // namespace lk::misc::imagelib
