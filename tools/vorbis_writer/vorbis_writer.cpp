/*
 * Runs interleaved float samples through libvorbis and turns the resulting packets into Ogg pages,
 * in two steps that meet in a VorbisPackets value. EncodeVorbisPackets feeds the encoder in chunks
 * and drains it after each one; WriteOggStream then numbers the packets afresh and sets the stream
 * flags from their position in the list. The steps share no other state, so a caller can change
 * the list in between. EncodeOggVorbis chains the two.
 */
#include "vorbis_writer.h"

#include <cstdlib>
#include <cstring>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

namespace lk::tools
{
namespace
{
// The packet only points into memory the encoder reuses, so the bytes have to be copied out before
// encoding goes on.
VorbisPacket Copy(const ogg_packet& packet)
{
    VorbisPacket out;
    out.bytes.assign(packet.packet, packet.packet + packet.bytes);
    out.granule = packet.granulepos;
    out.endOfStream = packet.e_o_s != 0;
    return out;
}

void Append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

bool EncodeVorbisPackets(const std::vector<float>& interleaved, int channels, int rate, float quality,
                         VorbisPackets& out)
{
    out.packets.clear();
    if (channels < 1 || channels > 8 || rate <= 0)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "lantern keep");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);

    ogg_packet header[3];
    vorbis_analysis_headerout(&dsp, &comment, &header[0], &header[1], &header[2]);
    for (const ogg_packet& packet : header)
        out.packets.push_back(Copy(packet));

    // The division drops an incomplete last frame: 7 samples in stereo give 3 frames.
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    const size_t step = 1024;
    size_t done = 0;
    bool finished = false;
    while (!finished)
    {
        // 2500 frames go in as 1024, 1024 and 452; the next pass finds n at 0 and reports the end
        // of the input.
        const size_t n = frames - done < step ? frames - done : step;
        if (n == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        // A chunk may complete no block or several, since blocks overlap and vary in length, so
        // this drains until the encoder wants more input.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                out.packets.push_back(Copy(packet));
                if (packet.e_o_s)
                    finished = true;
            }
        }
        // Ends the loop even when no packet carried the end flag.
        if (n == 0)
            finished = true;
    }
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

std::vector<uint8_t> WriteOggStream(const VorbisPackets& packets, int serial, bool endOfStream)
{
    std::vector<uint8_t> out;
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_page page;
    for (size_t i = 0; i < packets.packets.size(); ++i)
    {
        const VorbisPacket& source = packets.packets[i];
        ogg_packet packet{};
        // libogg copies the bytes in ogg_stream_packetin and does not write to them, hence the
        // const_cast.
        packet.packet = const_cast<unsigned char*>(source.bytes.data());
        packet.bytes = static_cast<long>(source.bytes.size());
        packet.b_o_s = i == 0 ? 1 : 0;
        // Position and the argument decide this flag; the packet's own endOfStream is not read.
        packet.e_o_s = endOfStream && i + 1 == packets.packets.size() ? 1 : 0;
        packet.granulepos = source.granule;
        packet.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&stream, &packet);
        // Headers end their pages: the identification header alone, then the comment and setup headers.
        if (i == 0 || i == 2)
            while (ogg_stream_flush(&stream, &page) != 0)
                Append(out, page);
        else
            while (ogg_stream_pageout(&stream, &page) != 0)
                Append(out, page);
    }
    // ogg_stream_pageout holds data back until a page is worth sending, so what remains has to be
    // forced out.
    while (ogg_stream_flush(&stream, &page) != 0)
        Append(out, page);
    ogg_stream_clear(&stream);
    return out;
}

std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& interleaved, int channels, int rate, float quality,
                                     int serial)
{
    VorbisPackets packets;
    if (!EncodeVorbisPackets(interleaved, channels, rate, quality, packets))
        return {};
    return WriteOggStream(packets, serial);
}
} // namespace lk::tools
