/*
 * Turns an Ogg/Vorbis file in memory into 16-bit samples on demand. Open runs InitDecoder, which
 * feeds the three header packets to libvorbis and builds the synthesis state; Read then pulls
 * packets from m_Reader, synthesizes them and converts the floats that come out. Rewind and Seek
 * move the reader and restart the synthesis state together, because blocks from two places must
 * not be overlapped. When InitDecoder fails it drops the data pointer, which leaves the stream
 * closed.
 */
#include "sound/ogg_vorbis_stream.h"

#include <algorithm>
#include <cmath>

#include "core/diag/log.h"

namespace lk::sound
{
namespace
{
constexpr int kVorbisNotAudio = -135; // OV_ENOTAUDIO

inline int16_t ToSample(float value)
{
    // Written as comparisons, which compile to min and max instructions (std::fmin and std::fmax are calls):
    // a NaN of damaged data fails the first and becomes the upper bound instead of an undefined conversion.
    float scaled = value * 32768.0f;
    // 0.5 scales to 16384 and passes both tests; 1.5 scales to 49152 and is cut to 32767; -1.0
    // gives exactly -32768, which still fits.
    scaled = scaled < 32767.0f ? scaled : 32767.0f;
    scaled = scaled > -32768.0f ? scaled : -32768.0f;
    return static_cast<int16_t>(static_cast<int32_t>(scaled));
}
} // namespace

int16_t FloatToPcm16(float value)
{
    return ToSample(value);
}

COggVorbisStream::COggVorbisStream(uint32_t chunkSize) : m_Reader(chunkSize) {}

COggVorbisStream::~COggVorbisStream()
{
    Close();
}

bool COggVorbisStream::Open(const uint8_t* data, size_t size)
{
    Close();
    if (!data || size == 0)
        return false;
    m_Data = data;
    m_Size = size;
    return InitDecoder();
}

void COggVorbisStream::Close()
{
    if (!m_Data)
        return;
    ReleaseDecoder();
    m_Reader.Close();
    m_Data = nullptr;
    m_Size = 0;
}

bool COggVorbisStream::Rewind()
{
    if (!m_Data)
        return false;
    // A looping voice rewinds every time round: the decoder's tables, which are slow to build from the setup
    // header, stay, and only its state starts again after the three header packets.
    if (m_BlockReady && m_Reader.SeekToByte(0))
    {
        ogg_packet packet;
        int headers = 0;
        // The header packets are only counted, not parsed again, since m_Info still holds their
        // contents. ReadPacket has to come before the identification test, which looks at the
        // packet it fills.
        while (headers < 3 && m_Reader.ReadPacket(packet) && (headers > 0 || vorbis_synthesis_idheader(&packet)))
            ++headers;
        if (headers == 3)
        {
            vorbis_synthesis_restart(&m_Dsp);
            m_EndOfStream = false;
            return true;
        }
    }
    // When the short way fails, the decoder is built anew from the data; if that fails too, the
    // stream ends up closed.
    ReleaseDecoder();
    return InitDecoder();
}

bool COggVorbisStream::InitDecoder()
{
    m_EndOfStream = false;
    m_IdRefused = false;
    vorbis_info_init(&m_Info);
    vorbis_comment_init(&m_Comment);
    m_InfoReady = true;
    // With -1 the reader follows each new serial, which lets the loop below look through several
    // logical streams for the Vorbis one.
    m_Reader.Open(m_Data, m_Size, -1);
    int headers = 0;
    ogg_packet packet;
    while (headers < 3 && m_Reader.ReadPacket(packet))
    {
        if (headers == 0)
        {
            // Packets of other logical streams come first in some files: pass them over.
            if (!vorbis_synthesis_idheader(&packet))
                continue;
            // The Vorbis stream is found: from here its serial is fixed, so pages of streams
            // interleaved with it are passed over.
            m_Reader.AdoptSerial(false);
            // Checking here refuses an unplayable stream before its setup header is parsed.
            if (!CheckIdHeader(packet))
                break;
        }
        if (vorbis_synthesis_headerin(&m_Info, &m_Comment, &packet) != 0)
            break;
        ++headers;
    }
    // The limits are tested on the parsed values as well, because CheckIdHeader lets a short
    // packet through unchecked.
    if (headers == 3 && (m_Info.channels == 1 || m_Info.channels == 2) && m_Info.rate >= 1 && m_Info.rate <= kMaxRate)
    {
        m_DspReady = vorbis_synthesis_init(&m_Dsp, &m_Info) == 0;
        m_BlockReady = m_DspReady && vorbis_block_init(&m_Dsp, &m_Block) == 0;
        if (m_BlockReady)
        {
            m_Stereo = m_Info.channels == 2;
            m_Rate = static_cast<int32_t>(m_Info.rate);
            return true;
        }
    }
    if (headers == 3)
        LK_LOG("sound", 2, "Ogg/Vorbis stream of %i channels at %li Hz cannot be played", m_Info.channels, m_Info.rate);
    else if (!m_IdRefused)
        LK_LOG("sound", 2, "Ogg/Vorbis stream without its three Vorbis headers");
    ReleaseDecoder();
    m_Reader.Close();
    // With the pointer gone, IsOpen is false, and Read, Seek and Rewind return at their first
    // test.
    m_Data = nullptr;
    m_Size = 0;
    return false;
}

bool COggVorbisStream::CheckIdHeader(const ogg_packet& packet)
{
    // The identification header: type, "vorbis", version (4 bytes), channels (1 byte), rate (4 bytes). The decoder
    // itself refuses a zero rate or channel count as a bad header and takes rates of 2^31 or more, which no int32_t
    // holds; a shorter packet is left to it.
    if (packet.bytes < 16)
        return true;
    const unsigned char* bytes = packet.packet;
    const unsigned channels = bytes[11];
    // The rate is little-endian: the bytes 44 AC 00 00 (hex) give 0x0000AC44, which is 44100.
    const uint32_t rate = static_cast<uint32_t>(bytes[12]) | static_cast<uint32_t>(bytes[13]) << 8 |
                          static_cast<uint32_t>(bytes[14]) << 16 | static_cast<uint32_t>(bytes[15]) << 24;
    if ((channels == 1 || channels == 2) && rate >= 1 && rate <= kMaxRate)
        return true;
    LK_LOG("sound", 2, "Ogg/Vorbis stream of %u channels at %u Hz cannot be played (1 or 2 channels at 1 to %u Hz)",
           channels, rate, kMaxRate);
    m_IdRefused = true;
    return false;
}

void COggVorbisStream::ReleaseDecoder()
{
    // Released in the reverse order of creation, since the block refers to the synthesis state and
    // that to the info.
    if (m_BlockReady)
        vorbis_block_clear(&m_Block);
    if (m_DspReady)
        vorbis_dsp_clear(&m_Dsp);
    if (m_InfoReady)
    {
        vorbis_comment_clear(&m_Comment);
        vorbis_info_clear(&m_Info);
    }
    m_BlockReady = m_DspReady = m_InfoReady = false;
    m_Rate = 0;
    m_Stereo = false;
}

bool COggVorbisStream::PendingSamples()
{
    // With a null pointer the call only counts the decoded frames that have not been taken yet.
    return vorbis_synthesis_pcmout(&m_Dsp, nullptr) > 0;
}

size_t COggVorbisStream::Read(void* out, size_t bytes)
{
    if (!m_Data || m_EndOfStream)
        return 0;
    const size_t channels = m_Stereo ? 2 : 1;
    // The budget counts 16-bit values, not frames: 4096 bytes are 2048 values, or 1024 stereo
    // frames. An odd byte, or a single value left over in stereo, stays unwritten.
    size_t budget = bytes / 2;
    size_t written = 0;
    int16_t* target = static_cast<int16_t*>(out);
    while (budget >= channels)
    {
        float** pcm = nullptr;
        // Frames left over from an earlier call are used first; a packet is read only when there
        // are none.
        int available = vorbis_synthesis_pcmout(&m_Dsp, &pcm);
        while (available <= 0)
        {
            ogg_packet packet;
            if (!m_Reader.ReadPacket(packet))
            {
                // The end is flagged together with the last samples returned, so AtEnd is true
                // without a further empty Read.
                if (m_Reader.IsEndOfData() && !PendingSamples())
                    m_EndOfStream = true;
                return written * 2;
            }
            const int result = vorbis_synthesis(&m_Block, &packet);
            // After a seek to an early time the reader may still stand among the header pages.
            // Their packets hold no audio and are skipped, as damaged ones are below, without
            // ending the stream.
            if (result == kVorbisNotAudio)
                continue;
            if (result != 0)
            {
                LK_LOG("sound", 2, "vorbis_synthesis failed");
                continue;
            }
            if (vorbis_synthesis_blockin(&m_Dsp, &m_Block) != 0)
                LK_LOG("sound", 2, "vorbis_synthesis_blockin failed");
            // This can still be 0: Vorbis overlaps neighbouring blocks, so the first block after a
            // restart yields no samples and the loop fetches another packet.
            available = vorbis_synthesis_pcmout(&m_Dsp, &pcm);
        }
        const size_t frames = std::min(static_cast<size_t>(available), budget / channels);
        if (target)
        {
            if (channels == 1)
            {
                const float* mono = pcm[0];
                for (size_t i = 0; i < frames; ++i)
                    target[i] = ToSample(mono[i]);
            }
            else
            {
                const float* left = pcm[0];
                const float* right = pcm[1];
                for (size_t i = 0; i < frames; ++i)
                {
                    target[2 * i] = ToSample(left[i]);
                    target[2 * i + 1] = ToSample(right[i]);
                }
            }
            target += frames * channels;
        }
        // Marks only the converted frames as taken; the rest comes back from the next
        // vorbis_synthesis_pcmout.
        vorbis_synthesis_read(&m_Dsp, static_cast<int>(frames));
        budget -= frames * channels;
        written += frames * channels;
    }
    if (m_Reader.IsEndOfData() && !PendingSamples())
        m_EndOfStream = true;
    return written * 2;
}

bool COggVorbisStream::Seek(double seconds)
{
    // The comparison is negated so that a NaN is refused too.
    if (!m_Data || !(seconds >= 0.001) || m_Rate <= 0)
        return false;
    const double samples = static_cast<double>(m_Rate) * seconds;
    // 2.5 s at 44100 Hz gives sample 110250. The cap keeps the conversion defined for times too
    // large for an int64_t.
    const int64_t target = samples < 9.0e18 ? static_cast<int64_t>(samples) : INT64_MAX;
    size_t lo = 0;
    size_t hi = m_Size;
    int64_t best = -1;
    size_t bestOffset = 0;
    bool found = false;
    // Bisects over byte offsets, not pages: from mid, ReadPage finds the next whole page. If that
    // page ends at or before the target, the search moves up; if it ends later, or there is no
    // page, it moves down. A page on which no packet ends has granule position -1: it moves the
    // search up but never becomes the best, which starts at -1.
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        int64_t granule = 0;
        if (m_Reader.SeekToByte(mid) && m_Reader.ReadPage() &&
            (granule = ogg_page_granulepos(&m_Reader.GetPage())) <= target)
        {
            if (granule > best)
            {
                best = granule;
                bestOffset = mid;
                found = true;
            }
            lo = mid + 1;
        }
        else
            hi = mid;
    }
    if (!found || !m_Reader.SeekToByte(bestOffset))
        return false;
    m_EndOfStream = false;
    (void)m_Reader.ReadPage(); // the page that ends before the target
    vorbis_synthesis_restart(&m_Dsp);
    // What lies between the end of that page and the target is decoded and thrown away. With
    // target 110250 and best 108000, 2250 frames remain, or 4500 values in stereo.
    uint64_t left = static_cast<uint64_t>(target - best) * (m_Stereo ? 2u : 1u);
    while (left > 0)
    {
        // The step limit of 2^20 values is even, so a stereo frame is never split between two
        // reads.
        const size_t step = left < (1u << 20) ? static_cast<size_t>(left) : (1u << 20);
        const size_t read = Read(nullptr, step * 2);
        // The data ended before the target. Reader and decoder have moved by now, so the caller
        // has to rewind before playing on, as CAlSource::Seek does.
        if (read == 0)
            return false;
        left -= read / 2;
    }
    return true;
}

double COggVorbisStream::GetDuration() const
{
    if (!m_Data || m_Rate <= 0)
        return 0.0;
    // A reader of its own does the scan, so the playing position in m_Reader is not disturbed.
    COggPageReader reader(8192);
    const int serial = m_Reader.GetSerial();
    reader.Open(m_Data, m_Size, serial);
    // The scan starts 8192 bytes before the end and steps back by as much until a page with a
    // usable position turns up, reading forward each time. For 20000 bytes the starts are 11808,
    // 3616 and 0.
    size_t start = m_Size > 8192 ? m_Size - 8192 : 0;
    for (;;)
    {
        int64_t last = -1;
        if (reader.SeekToByte(start))
            while (reader.ReadPage())
            {
                const ogg_page& page = reader.GetPage();
                // Pages of other logical streams and pages where no packet ends say nothing of this one's length.
                if (ogg_page_serialno(&page) != serial || ogg_page_granulepos(&page) < 0)
                    continue;
                last = ogg_page_granulepos(&page);
                if (ogg_page_eos(&page))
                    break;
            }
        // The last granule position is the stream's length in frames: 441000 at 44100 Hz is 10 s.
        if (last >= 0)
            return static_cast<double>(last) / static_cast<double>(m_Rate);
        if (start == 0)
            return 0.0;
        start = start > 8192 ? start - 8192 : 0;
    }
}
} // namespace lk::sound
