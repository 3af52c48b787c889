/*
 * Encodes painted pictures as VP8 and wraps them in a Matroska file held in memory. Encode yields
 * one SFrame per entry of the clip's times, and MakeWebM pairs the two by index while it groups
 * frames into clusters. The file is built from the inside out: small helpers turn a value into a
 * finished element, finished elements are appended to a parent's body, and the parent is wrapped
 * last, when its size is known.
 */
#include "webm_writer/webm_writer.h"

#include <cstring>
#include <stdexcept>

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

namespace lk::tools
{
namespace
{
using Bytes = std::vector<uint8_t>;

// An ID carries its own length marker, so only leading zero bytes are left out: 0x4286 becomes 42
// 86. The test looks at the whole shifted value, not the single byte, which keeps a zero byte
// inside an ID.
void PutId(Bytes& out, uint32_t id)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        if ((id >> shift) != 0)
            out.push_back(static_cast<uint8_t>(id >> shift));
}

// Sizes always take eight bytes: simple, and valid EBML.
void PutSize(Bytes& out, uint64_t size)
{
    // The 0x01 byte announces an eight-byte size and leaves 56 bits for the value, so the shifts
    // start at 48. A size of 5 gives 01, six zero bytes, 05.
    out.push_back(0x01);
    for (int shift = 48; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(size >> shift));
}

Bytes Element(uint32_t id, const Bytes& body)
{
    Bytes out;
    PutId(out, id);
    PutSize(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Big-endian at full width, whatever the value: Uint(0x4286, 1) takes 2 + 8 + 8 = 18 bytes.
Bytes Uint(uint32_t id, uint64_t value)
{
    Bytes body;
    for (int shift = 56; shift >= 0; shift -= 8)
        body.push_back(static_cast<uint8_t>(value >> shift));
    return Element(id, body);
}

// The double's bit pattern goes through an integer so that the shifts write it big-endian on any
// host.
Bytes Float(uint32_t id, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Bytes body;
    for (int shift = 56; shift >= 0; shift -= 8)
        body.push_back(static_cast<uint8_t>(bits >> shift));
    return Element(id, body);
}

Bytes Text(uint32_t id, const char* text)
{
    return Element(id, Bytes(text, text + std::strlen(text)));
}

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

struct SFrame
{
    Bytes data;
    bool key = false;
};

std::vector<SFrame> Encode(const SWebMClip& clip)
{
    vpx_codec_enc_cfg_t config;
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        throw std::runtime_error("no VP8 encoder configuration");
    config.g_w = static_cast<unsigned int>(clip.width);
    config.g_h = static_cast<unsigned int>(clip.height);
    config.g_timebase = {1, 1000};
    // Without lookahead each picture comes out of the call that put it in, so the loop below needs
    // no flush at the end.
    config.g_lag_in_frames = 0;
    config.g_threads = 1;
    config.rc_end_usage = VPX_CBR;
    config.rc_target_bitrate = 4000;
    config.rc_min_quantizer = 0;
    config.rc_max_quantizer = 8;
    config.rc_dropframe_thresh = 0;
    // Key frames then come only where the encode call forces them.
    config.kf_mode = VPX_KF_DISABLED;
    vpx_codec_ctx_t codec;
    if (vpx_codec_enc_init(&codec, vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        throw std::runtime_error("the VP8 encoder does not start");
    vpx_image_t* image = vpx_img_alloc(nullptr, VPX_IMG_FMT_I420, config.g_w, config.g_h, 16);
    std::vector<SFrame> frames;
    for (size_t i = 0; i < clip.times.size(); ++i)
    {
        const int32_t index = static_cast<int32_t>(i);
        if (clip.paint)
            clip.paint(image, index);
        else
        {
            // Rows are stride bytes apart, which may exceed the visible width, so each is filled
            // on its own.
            for (unsigned int row = 0; row < image->d_h; ++row)
                std::memset(image->planes[0] + row * static_cast<unsigned int>(image->stride[0]), FrameLuma(index),
                            image->d_w);
            // Chroma planes have half the size, rounded up: 5 pixels across need 3 samples. The
            // value 128 is neutral, which leaves a grey picture.
            for (int plane = 1; plane < 3; ++plane)
                for (unsigned int row = 0; row < (image->d_h + 1) / 2; ++row)
                    std::memset(image->planes[plane] + row * static_cast<unsigned int>(image->stride[plane]), 128,
                                (image->d_w + 1) / 2);
        }
        const bool key = i == 0 || (clip.keyEvery > 0 && index % clip.keyEvery == 0);
        // The encoder sees the frame index as its timestamp; the clip's times enter only when the
        // blocks are written.
        if (vpx_codec_encode(&codec, image, static_cast<vpx_codec_pts_t>(i), 1, key ? VPX_EFLAG_FORCE_KF : 0,
                             VPX_DL_REALTIME) != VPX_CODEC_OK)
            throw std::runtime_error("VP8 encoding failed");
        vpx_codec_iter_t iterator = nullptr;
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&codec, &iterator))
        {
            if (packet->kind != VPX_CODEC_CX_FRAME_PKT)
                continue;
            const auto* data = static_cast<const uint8_t*>(packet->data.frame.buf);
            frames.push_back(
                {Bytes(data, data + packet->data.frame.sz), (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0});
        }
    }
    vpx_img_free(image);
    vpx_codec_destroy(&codec);
    // MakeWebM indexes the times by frame, so a missing or extra frame would shift every later
    // one.
    if (frames.size() != clip.times.size())
        throw std::runtime_error("the encoder did not give one frame per picture");
    return frames;
}

Bytes Block(const SWebMClip& clip, const SFrame& frame, uint64_t track, int64_t relative)
{
    Bytes body;
    body.push_back(static_cast<uint8_t>(0x80 | track));
    // The time relative to the cluster is a signed 16-bit big-endian number: 300 becomes 01 2C.
    // The clip's clusterMs has to keep it within 32767.
    body.push_back(static_cast<uint8_t>(static_cast<uint16_t>(relative) >> 8));
    body.push_back(static_cast<uint8_t>(relative));
    body.push_back(clip.blockGroups ? 0x00 : (frame.key ? 0x80 : 0x00));
    Append(body, frame.data);
    if (!clip.blockGroups)
        return Element(0xA3, body);
    Bytes group = Element(0xA1, body);
    // A grouped block has no key flag in its flags byte; a key frame is known by the absence of
    // this element.
    if (!frame.key)
        Append(group, Uint(0xFB, 1));
    return Element(0xA0, group);
}
} // namespace

std::vector<int64_t> EvenTimes(int32_t count, int64_t step)
{
    std::vector<int64_t> times;
    for (int32_t i = 0; i < count; ++i)
        times.push_back(i * step);
    return times;
}

uint8_t FrameLuma(int32_t i)
{
    // Since 224 is 32 times 7, the luma repeats every 32 frames: frame 31 has 233, frame 32 is
    // back at 16.
    return static_cast<uint8_t>(16 + (i * 7) % 224);
}

std::vector<uint8_t> MakeWebM(const SWebMClip& clip)
{
    const std::vector<SFrame> frames = Encode(clip);
    const uint64_t videoTrack = clip.audioTrackFirst ? 2 : 1;

    Bytes header;
    Append(header, Uint(0x4286, 1));
    Append(header, Uint(0x42F7, 1));
    Append(header, Uint(0x42F2, 4));
    Append(header, Uint(0x42F3, 8));
    Append(header, Text(0x4282, "webm"));
    Append(header, Uint(0x4287, 2));
    Append(header, Uint(0x4285, 2));

    Bytes info;
    // A tick of 1000000 nanoseconds is one millisecond, so the clip's times and duration are
    // written unscaled.
    Append(info, Uint(0x2AD7B1, 1000000));
    if (clip.durationMs >= 0)
        Append(info, Float(0x4489, static_cast<double>(clip.durationMs)));
    Append(info, Text(0x4D80, "lk-test"));
    Append(info, Text(0x5741, "lk-test"));

    Bytes video;
    Append(video, Uint(0xD7, videoTrack));
    Append(video, Uint(0x73C5, videoTrack));
    Append(video, Uint(0x83, 1));
    Append(video, Text(0x86, "V_VP8"));
    Bytes picture;
    // Only the header takes the declared size; the encoded frames keep the clip's real one.
    Append(picture, Uint(0xB0, static_cast<uint64_t>(clip.declaredWidth > 0 ? clip.declaredWidth : clip.width)));
    Append(picture, Uint(0xBA, static_cast<uint64_t>(clip.declaredHeight > 0 ? clip.declaredHeight : clip.height)));
    Append(video, Element(0xE0, picture));
    Bytes tracks;
    if (clip.audioTrackFirst)
    {
        Bytes audio;
        Append(audio, Uint(0xD7, 1));
        Append(audio, Uint(0x73C5, 1));
        Append(audio, Uint(0x83, 2));
        Append(audio, Text(0x86, "A_VORBIS"));
        Bytes sound;
        Append(sound, Float(0xB5, 44100.0));
        Append(sound, Uint(0x9F, 1));
        Append(audio, Element(0xE1, sound));
        Append(tracks, Element(0xAE, audio));
    }
    Append(tracks, Element(0xAE, video));

    Bytes segment;
    Append(segment, Element(0x1549A966, info));
    Append(segment, Element(0x1654AE6B, tracks));
    size_t i = 0;
    while (i < frames.size())
    {
        // The first frame sets the cluster's time, and the inner loop moves the shared index on.
        // With times 0, 400, 800, 1200 and a clusterMs of 1000, the first cluster holds three
        // frames and 1200 opens the next at relative time 0.
        const int64_t clusterTime = clip.times[i];
        Bytes cluster = Uint(0xE7, static_cast<uint64_t>(clusterTime));
        for (; i < frames.size() && clip.times[i] - clusterTime < clip.clusterMs; ++i)
        {
            // An audio block beside the video one, for the parser to pass over.
            if (clip.audioTrackFirst)
                Append(cluster, Block(clip, {Bytes{1, 2, 3}, true}, 1, clip.times[i] - clusterTime));
            Append(cluster, Block(clip, frames[i], videoTrack, clip.times[i] - clusterTime));
        }
        Append(segment, Element(0x1F43B675, cluster));
    }
    Bytes file = Element(0x1A45DFA3, header);
    Append(file, Element(0x18538067, segment));
    return file;
}

} // namespace lk::tools
