/*
 * Checks the Ogg/Vorbis decoder on files encoded in memory from tones and noise: samples, length,
 * rewinding, seeking and the refusal of bad input. Damage inside a packet is made before
 * WriteOggStream builds the pages, so the page checksums fit and the header checks themselves are
 * reached. SplitPages and Join work on finished pages instead, to mix streams or to break a
 * checksum. DecodeAll reads a stream to its end, so a test that reads the same stream again has to
 * rewind or seek first. Open gets a pointer and a size, and the tests keep those bytes alive as
 * long as the stream is used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ogg/ogg.h>

#include "sound/ogg_vorbis_stream.h"
#include "sound/sound_fixtures.h"

using lk::sound::COggVorbisStream;
using lk::test::DecodeAll;
using lk::test::Ogg;
using lk::test::Tone;

namespace
{
// Samples per second of the tones and noise, also used to turn frame counts into seconds.
constexpr int kRate = 22050;

// The pages of an Ogg file as they lie, each with its header.
std::vector<std::vector<uint8_t>> SplitPages(const std::vector<uint8_t>& file)
{
    std::vector<std::vector<uint8_t>> pages;
    size_t at = 0;
    // A page header has 27 fixed bytes before its segment table. The walk ends where no further
    // "OggS" follows, and it expects whole pages, as WriteOggStream and Ogg make them.
    while (at + 27 <= file.size() && std::memcmp(&file[at], "OggS", 4) == 0)
    {
        // Byte 26 holds the number of segments, and the table after it holds one length per
        // segment. The body is as long as their sum.
        const size_t segments = file[at + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += file[at + 27 + i];
        // A page with a single segment of 255 bytes takes 27 + 1 + 255 = 283 bytes.
        const size_t length = 27 + segments + body;
        pages.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                           file.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return pages;
}

// Puts pages together in the given order without touching their bytes, so checksums stay as they
// are, whether they match or not.
std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& pages)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& page : pages)
        out.insert(out.end(), page.begin(), page.end());
    return out;
}

// Gives the encoded packets before they are put into pages, headers first: 0 is the
// identification, 1 the comments and 2 the setup. Tests change or remove them by these indexes.
lk::tools::VorbisPackets Packets(int channels, double seconds = 0.5)
{
    lk::tools::VorbisPackets packets;
    EXPECT_TRUE(lk::tools::EncodeVorbisPackets(Tone(seconds, channels, kRate), channels, kRate, 0.3f, packets));
    return packets;
}
} // namespace

TEST(OggVorbisStream, MonoAndStereoDecodeEveryFrameAndKnowTheirLength)
{
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        // Samples are interleaved, so half a second is 11025 values in mono and 22050 in stereo.
        const std::vector<float> tone = Tone(0.5, channels, kRate);
        const std::vector<uint8_t> file = Ogg(tone, channels);
        COggVorbisStream stream;
        ASSERT_TRUE(stream.Open(file.data(), file.size()));
        EXPECT_EQ(stream.IsStereo(), channels == 2);
        EXPECT_EQ(stream.GetRate(), kRate);
        EXPECT_NEAR(stream.GetDuration(), 0.5, 1e-3);
        const std::vector<int16_t> pcm = DecodeAll(stream);
        EXPECT_TRUE(stream.AtEnd());
        ASSERT_EQ(pcm.size(), tone.size()) << "the last page's granule trims the padding";
        // Vorbis is lossy, so the largest difference from the source is bounded instead of
        // expecting equal samples. Dividing by 32768 brings the 16-bit values back to the tone's
        // scale.
        double error = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i)
            error = std::max(error, std::fabs(pcm[i] / 32768.0 - tone[i]));
        EXPECT_LT(error, 0.05) << "the decode follows the signal, channels in order";

        ASSERT_TRUE(stream.Rewind());
        EXPECT_FALSE(stream.AtEnd());
        EXPECT_EQ(DecodeAll(stream), pcm) << "a rewind starts the same decode again";
    }
}

TEST(OggVorbisStream, SamplesAreScaledTruncatedAndClamped)
{
    // Values are multiplied by 32768, cut towards zero and held within int16_t: 0.99999 gives
    // 32767.67 and so 32767, -1.9 / 32768 gives -1, and 1.0 would give 32768, one too many, so it
    // becomes 32767.
    const std::pair<float, int16_t> cases[] = {
        {1.0f, 32767},  {-1.0f, -32768}, {0.5f, 16384},   {-0.5f, -16384},      {0.99999f, 32767},
        {-0.00001f, 0}, {2.5f, 32767},   {-7.0f, -32768}, {1.0f / 32768.0f, 1}, {-1.9f / 32768.0f, -1}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(lk::sound::FloatToPcm16(value), expected) << value;
    const int16_t nan = lk::sound::FloatToPcm16(std::nanf(""));
    EXPECT_TRUE(nan == 32767 || nan == -32768) << "a NaN of damaged data gives a bound";

    // A signal beyond full scale decodes to the bounds.
    const std::vector<uint8_t> file = Ogg(Tone(0.3, 1, kRate, 300.0, 1.3), 1);
    COggVorbisStream stream;
    ASSERT_TRUE(stream.Open(file.data(), file.size()));
    const std::vector<int16_t> pcm = DecodeAll(stream);
    EXPECT_EQ(*std::max_element(pcm.begin(), pcm.end()), 32767);
    EXPECT_EQ(*std::min_element(pcm.begin(), pcm.end()), -32768);
}

TEST(OggVorbisStream, ReadsWholeFramesInEvenByteCounts)
{
    const std::vector<uint8_t> file = Ogg(Tone(0.5, 2, kRate), 2);
    COggVorbisStream stream;
    ASSERT_TRUE(stream.Open(file.data(), file.size()));
    uint8_t out[8192];
    // A stereo frame is two samples of two bytes. So 3 bytes hold no frame, 8191 hold 2047 frames
    // or 8188 bytes, and 6 hold one frame.
    EXPECT_EQ(stream.Read(out, 3), 0u) << "less than one stereo frame";
    EXPECT_EQ(stream.Read(out, 8191), 8188u) << "whole frames only";
    EXPECT_EQ(stream.Read(out, 6), 4u);
    // 8192 of the 44100 bytes of this half second have been read.
    EXPECT_FALSE(stream.AtEnd());
}

TEST(OggVorbisStream, RefusesMoreThanTwoChannels)
{
    const std::vector<uint8_t> file = Ogg(Tone(0.2, 6, kRate), 6);
    ASSERT_FALSE(file.empty());
    lk::test::LogCapture log;
    COggVorbisStream stream;
    EXPECT_FALSE(stream.Open(file.data(), file.size()));
    EXPECT_FALSE(stream.IsOpen());
    // A stream that did not open counts as ended, so a loop reading until the end stops at once.
    // Read then returns 0 without using the buffer, which is null here.
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(stream.Read(nullptr, 8192), 0u);
    EXPECT_NE(log.Text().find("6 channels"), std::string::npos) << log.Text();
}

// The identification header's channel count and rate, as damaged or hostile data may set them: refused with a
// line naming them, never taken as a rate no int32_t holds nor reported as missing headers.
TEST(OggVorbisStream, RatesAndChannelCountsItCannotPlayAreRefusedByName)
{
    const lk::tools::VorbisPackets packets = Packets(2, 0.3);
    // Works on a copy, so each case changes the same untouched packets. In the identification
    // header byte 11 is the channel count, and bytes 12 to 15 are the rate with the lowest byte
    // first.
    const auto patched = [&](uint8_t channels, uint32_t rate) {
        lk::tools::VorbisPackets copy = packets;
        std::vector<uint8_t>& id = copy.packets[0].bytes;
        id[11] = channels;
        for (size_t i = 0; i < 4; ++i)
            id[12 + i] = static_cast<uint8_t>(rate >> (8 * i));
        return lk::tools::WriteOggStream(copy, 3);
    };
    // The highest rate accepted is 384000, and 384001 is refused. 0x80000000 is one more than an
    // int32_t can hold, so a careless cast would make it negative. A rate of 1 still opens, as
    // only 0 is too low.
    const struct
    {
        uint8_t channels;
        uint32_t rate;
        bool opens;
    } cases[] = {{2, 0, false},       {2, 0x80000000u, false}, {2, 0xFFFFFFFFu, false},
                 {2, 384001, false},  {0, 22050, false},       {3, 22050, false},
                 {255, 22050, false}, {2, 384000, true},       {2, 1, true}};
    for (const auto& c : cases)
    {
        // Built in the wording of the log line, which has to name the values found in the header.
        const std::string name = std::to_string(c.channels) + " channels at " + std::to_string(c.rate) + " Hz";
        SCOPED_TRACE(name);
        lk::test::LogCapture log;
        const std::vector<uint8_t> file = patched(c.channels, c.rate);
        COggVorbisStream stream;
        ASSERT_EQ(stream.Open(file.data(), file.size()), c.opens) << log.Text();
        if (c.opens)
        {
            EXPECT_EQ(stream.GetRate(), static_cast<int32_t>(c.rate));
            continue;
        }
        EXPECT_NE(log.Text().find("[sound][2]: Ogg/Vorbis stream of " + name + " cannot be played"), std::string::npos)
            << log.Text();
        // The headers are all there, so the refusal must not be blamed on missing ones.
        EXPECT_EQ(log.Text().find("without its three Vorbis headers"), std::string::npos);
    }
}

TEST(OggVorbisStream, PassesOverOtherLogicalStreams)
{
    const std::vector<uint8_t> vorbis = Ogg(Tone(0.5, 2, kRate), 2);
    COggVorbisStream plain;
    ASSERT_TRUE(plain.Open(vorbis.data(), vorbis.size()));
    // The decode of the Vorbis stream alone, which the mixed files have to match sample for
    // sample.
    const std::vector<int16_t> expected = DecodeAll(plain);

    lk::tools::VorbisPackets other;
    // These packets are no Vorbis headers, so the decoder has to pass over their stream and find
    // the right one.
    for (const char* text : {"\x80theora-like header", "second packet", "third packet"})
        other.packets.push_back({std::vector<uint8_t>(text, text + std::strlen(text)), 0, false});
    const std::vector<std::vector<uint8_t>> otherPages = SplitPages(lk::tools::WriteOggStream(other, 77));
    const std::vector<std::vector<uint8_t>> vorbisPages = SplitPages(vorbis);
    // The mix below takes pages 0 and 1 of both streams by index, and the rest from page 2 on.
    ASSERT_GE(otherPages.size(), 2u);
    ASSERT_GE(vorbisPages.size(), 3u);

    // A whole other stream first, and one whose pages are interleaved with the Vorbis stream's.
    std::vector<uint8_t> chained = Join(otherPages);
    chained.insert(chained.end(), vorbis.begin(), vorbis.end());
    // Both first pages come before the later ones, as Ogg wants of interleaved streams, and the
    // pages of each stream keep their own order.
    std::vector<std::vector<uint8_t>> mixed = {otherPages[0], vorbisPages[0], otherPages[1], vorbisPages[1]};
    mixed.insert(mixed.end(), otherPages.begin() + 2, otherPages.end());
    mixed.insert(mixed.end(), vorbisPages.begin() + 2, vorbisPages.end());
    for (const std::vector<uint8_t>& file : {chained, Join(mixed)})
    {
        COggVorbisStream stream;
        ASSERT_TRUE(stream.Open(file.data(), file.size()));
        EXPECT_EQ(DecodeAll(stream), expected);
        EXPECT_NEAR(stream.GetDuration(), 0.5, 1e-3);
    }
}

TEST(OggVorbisStream, WithoutAnEndOfStreamPageTheLastPageGivesTheDuration)
{
    // Long enough that the last page does not fit the last 8192 bytes alone.
    const lk::tools::VorbisPackets packets = Packets(2, 6.0);
    const std::vector<uint8_t> file = lk::tools::WriteOggStream(packets, 5, false);
    // Byte 5 of the page header holds its flags, and the bit of value 4 marks the last page of a
    // stream. Without this check the test could pass on a file that has the mark.
    for (const std::vector<uint8_t>& page : SplitPages(file))
        ASSERT_EQ(page[5] & 4, 0) << "no page is flagged end-of-stream";
    COggVorbisStream stream;
    ASSERT_TRUE(stream.Open(file.data(), file.size()));
    EXPECT_NEAR(stream.GetDuration(), 6.0, 1e-3);
    // Without the end-of-stream packet nothing trims the encoder's padding of the last block.
    const size_t frames = DecodeAll(stream).size() / 2;
    // Between 132300 frames, the whole 6 seconds, and 2048 more for the padding that stays.
    EXPECT_GE(frames, static_cast<size_t>(6.0 * kRate));
    EXPECT_LE(frames, static_cast<size_t>(6.0 * kRate) + 2048);
}

TEST(OggVorbisStream, SeeksNearTheTimeAndRefusesTimesBelowAMillisecond)
{
    // Noise does not repeat, whereas a piece of a tone would match the whole decode at every
    // period and leave the place of a seek unknown.
    const std::vector<float> noise = lk::test::Noise(3.0, kRate);
    // Stereo: the second channel is the noise backwards, so that a probe is found at one place only.
    std::vector<float> stereo(noise.size() * 2);
    for (size_t i = 0; i < noise.size(); ++i)
    {
        stereo[2 * i] = noise[i];
        stereo[2 * i + 1] = noise[noise.size() - 1 - i];
    }
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        const std::vector<uint8_t> file = Ogg(channels == 1 ? noise : stereo, channels);
        COggVorbisStream stream;
        ASSERT_TRUE(stream.Open(file.data(), file.size()));
        const std::vector<int16_t> whole = DecodeAll(stream);
        ASSERT_TRUE(stream.Rewind());
        // Half a millisecond is below the limit. A NaN fails every comparison, so the check has to
        // be written in a way that refuses it too.
        for (double refused : {0.0005, 0.0, -1.0, std::nan("")})
            EXPECT_FALSE(stream.Seek(refused)) << refused;
        EXPECT_FALSE(stream.Seek(10.0)) << "beyond the end";

        for (double seconds : {0.25, 1.0, 2.2})
        {
            SCOPED_TRACE(seconds);
            ASSERT_TRUE(stream.Seek(seconds));
            // 512 samples are 512 frames in mono and 256 in stereo.
            int16_t probe[512];
            ASSERT_EQ(stream.Read(probe, sizeof(probe)), sizeof(probe));
            // Where the probe lies in the whole decode: samples after a restart are the same as in one pass.
            const auto found = std::search(whole.begin(), whole.end(), probe, probe + 512);
            ASSERT_NE(found, whole.end());
            // An odd offset in stereo would mean that left and right had changed places.
            ASSERT_EQ((found - whole.begin()) % channels, 0) << "on a frame";
            // From a sample index to frames, then to seconds: index 44100 in stereo is frame
            // 22050, which is 1.0 second.
            const double at = static_cast<double>(found - whole.begin()) / channels / kRate;
            // A seek may land a little late but not early, apart from 1 ms for rounding.
            EXPECT_GE(at, seconds - 0.001);
            EXPECT_LT(at, seconds + 0.1) << "within one Vorbis block of the time";
        }
    }
}

// A page where no packet ends carries the granule -1: after the last audio page it says nothing of the length.
TEST(OggVorbisStream, APageOfGranuleMinusOneAfterTheLastAudioPageLeavesTheDuration)
{
    const std::vector<uint8_t> audio = lk::tools::WriteOggStream(Packets(2, 0.5), 5, false);
    const std::vector<std::vector<uint8_t>> pages = SplitPages(audio);
    ASSERT_GE(pages.size(), 3u);
    const std::vector<uint8_t>& last = pages.back();
    // The same stream's next page: one 255-byte segment of a packet that goes on.
    std::vector<uint8_t> open(27 + 1 + 255, 0);
    std::memcpy(open.data(), "OggS", 4);
    // Bytes 6 to 13 are the granule position. With all bits set it reads as -1.
    std::fill(open.begin() + 6, open.begin() + 14, uint8_t{0xFF});
    // The serial number is taken from the last page, so that the new page belongs to the same
    // stream.
    std::copy(last.begin() + 14, last.begin() + 18, open.begin() + 14);
    // The page number is read with its lowest byte first and continued by one, since a gap would
    // look like a lost page.
    const uint32_t sequence = static_cast<uint32_t>(last[18]) | static_cast<uint32_t>(last[19]) << 8 |
                              static_cast<uint32_t>(last[20]) << 16 | static_cast<uint32_t>(last[21]) << 24;
    for (size_t i = 0; i < 4; ++i)
        open[18 + i] = static_cast<uint8_t>((sequence + 1) >> (8 * i));
    // One segment of the full 255 bytes: a packet ends only with a shorter segment, so this one
    // stays open.
    open[26] = 1;
    open[27] = 255;
    // The header is 28 bytes long, 27 fixed ones and the table of one segment, and the body
    // follows directly.
    ogg_page page{open.data(), 28, open.data() + 28, 255};
    // The checksum covers the header and the body, so it is set last, after all other bytes are in
    // place.
    ogg_page_checksum_set(&page);
    ASSERT_EQ(ogg_page_granulepos(&page), -1);

    std::vector<uint8_t> file = audio;
    file.insert(file.end(), open.begin(), open.end());
    COggVorbisStream stream;
    ASSERT_TRUE(stream.Open(file.data(), file.size()));
    EXPECT_NEAR(stream.GetDuration(), 0.5, 1e-3);
    EXPECT_GE(DecodeAll(stream).size() / 2, static_cast<size_t>(0.5 * kRate)) << "the audio before it decodes";
}

TEST(OggVorbisStream, DamagedDataFailsOrDecodesWhatIsLeftWithoutHarm)
{
    const lk::tools::VorbisPackets packets = Packets(2, 3.0);
    const std::vector<uint8_t> good = lk::tools::WriteOggStream(packets, 9);
    const std::vector<std::vector<uint8_t>> pages = SplitPages(good);
    ASSERT_GE(pages.size(), 4u);
    // The three header packets fill the first two pages, so the audio begins with page 2.
    const size_t headersEnd = pages[0].size() + pages[1].size();

    // Removes one packet before the pages are written, so the pages themselves stay valid and only
    // the content is incomplete.
    auto without = [&](size_t index) {
        lk::tools::VorbisPackets cut = packets;
        cut.packets.erase(cut.packets.begin() + static_cast<std::ptrdiff_t>(index));
        return lk::tools::WriteOggStream(cut, 9);
    };
    // Overwrites bytes inside one packet. They must fit within it, as the packet is not made
    // longer.
    auto patched = [&](size_t packet, size_t offset, std::vector<uint8_t> bytes) {
        lk::tools::VorbisPackets copy = packets;
        std::copy(bytes.begin(), bytes.end(), copy.packets[packet].bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return lk::tools::WriteOggStream(copy, 9);
    };
    auto corrupt = [&](size_t page) {
        std::vector<std::vector<uint8_t>> copy = pages;
        // Done on a finished page, unlike the changes above, so that the page itself is damaged.
        copy[page].back() ^= 0x5A; // the checksum no longer matches
        return Join(copy);
    };
    auto hugeSetup = [&] {
        lk::tools::VorbisPackets copy = packets;
        // A page body holds at most 255 * 255 = 65025 bytes, so this packet runs over four pages.
        // Its type byte 5 and the word "vorbis" let it pass for a setup header, and the contents
        // after them are nonsense.
        copy.packets[2].bytes.assign(200000, 0xFF);
        copy.packets[2].bytes[0] = 5;
        std::memcpy(&copy.packets[2].bytes[1], "vorbis", 6);
        return lk::tools::WriteOggStream(copy, 9);
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data;
        bool opens;
    };
    // The cut at headersEnd + 300 leaves all headers but breaks the first audio page, so the
    // stream opens. The vendor length lies at byte 7, after the type byte and "vorbis", and is set
    // to 0x7FFFFFFF, far more than the packet holds.
    const Case cases[] = {
        {"ten bytes", std::vector<uint8_t>(good.begin(), good.begin() + 10), false},
        {"cut inside the first page", std::vector<uint8_t>(good.begin(), good.begin() + 40), false},
        {"cut after the first page",
         std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(pages[0].size())), false},
        {"cut inside the audio",
         std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(headersEnd + 300)), true},
        {"bad checksum of the identification page", corrupt(0), false},
        {"bad checksum of an audio page", corrupt(2), true},
        {"no comment header", without(1), false},
        {"no setup header", without(2), false},
        {"zero channels", patched(0, 11, {0}), false},
        {"zero rate", patched(0, 12, {0, 0, 0, 0}), false},
        {"huge vendor length", patched(1, 7, {0xFF, 0xFF, 0xFF, 0x7F}), false},
        {"huge setup header", hugeSetup(), false},
        {"text", std::vector<uint8_t>(100, 'x'), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        COggVorbisStream stream;
        EXPECT_EQ(stream.Open(c.data.data(), c.data.size()), c.opens);
        if (!c.opens)
        {
            EXPECT_FALSE(stream.IsOpen());
            continue;
        }
        const size_t frames = DecodeAll(stream).size() / 2;
        EXPECT_TRUE(stream.AtEnd());
        // The whole sound would be 66150 frames, and each file that opens here has lost part of
        // its audio.
        EXPECT_LT(frames, static_cast<size_t>(3 * kRate)) << "less than the whole sound";
        // The length of a damaged file may be wrong but not negative. The seek after it may
        // succeed or fail, so its result is left unchecked.
        EXPECT_GE(stream.GetDuration(), 0.0);
        (void)stream.Seek(0.5);
    }
    // Null data and a size of zero are both refused, and a stream that never opened answers the
    // other calls with false or zero.
    COggVorbisStream stream;
    EXPECT_FALSE(stream.Open(nullptr, 100));
    EXPECT_FALSE(stream.Open(good.data(), 0));
    EXPECT_FALSE(stream.Rewind());
    EXPECT_EQ(stream.GetDuration(), 0.0);
}
