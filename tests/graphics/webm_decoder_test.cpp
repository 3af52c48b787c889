// WebM demuxing and VP8 decoding on files made by the encoder and the test muxer.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/mt/thread_pool.h"
#include "graphics/video/webm_decoder.h"
#include "graphics/video/webm_reader.h"
#include "graphics/video/yuv_convert.h"
#include "graphics/webm_fixture.h"

namespace
{
using lk::graphics::CWebMDecoder;
using lk::graphics::LKMkvReader;
using lk::test::FrameOf;
using lk::test::MakeWebM;
using lk::test::SWebMClip;

// 30 frames of 100 ms, a key frame every 10: keys at 0, 1000 and 2000 ms.
SWebMClip ThirtyFrames()
{
    SWebMClip clip;
    clip.times = lk::test::EvenTimes(30, 100);
    clip.keyEvery = 10;
    clip.durationMs = 3000;
    return clip;
}

// Frames start at 0, 40 and 80 ms, so with 120 ms declared the last one also lasts 40 ms.
SWebMClip ThreeFrames(int32_t width, int32_t height)
{
    SWebMClip clip;
    clip.width = width;
    clip.height = height;
    clip.times = lk::test::EvenTimes(3, 40);
    clip.durationMs = 120;
    return clip;
}

// Keeps the file's bytes alive next to the decoder that reads them in place. `data` is declared
// before `decoder`, so it is destroyed after it. A copy of this struct would leave the new decoder
// reading the old buffer.
struct OpenDecoder
{
    explicit OpenDecoder(const SWebMClip& clip) : data(MakeWebM(clip))
    {
        ok = decoder.Open(data.data(), static_cast<uint32_t>(data.size()));
    }
    std::vector<uint8_t> data;
    CWebMDecoder decoder;
    bool ok = false;
};

TEST(LKMkvReader, ReadsOnlyWholeRangesFromMemory)
{
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    LKMkvReader reader;
    uint8_t out[8] = {};
    EXPECT_EQ(reader.Read(0, 1, out), -1) << "no source";
    EXPECT_EQ(reader.OpenMemory(nullptr, 8), -1);
    ASSERT_EQ(reader.OpenMemory(bytes, 8), 0);
    int64_t total = 0;
    int64_t available = 0;
    ASSERT_EQ(reader.Length(&total, &available), 0);
    EXPECT_EQ(total, 8);
    EXPECT_EQ(available, 8);

    struct Case
    {
        int64_t position, length;
        int32_t result;
    };
    // A range running past the end is refused whole: a shortened read reported as success would leave the
    // caller's buffer partly unwritten.
    const Case cases[] = {{0, 8, 0}, {6, 2, 0}, {3, 0, 0}, {6, 4, -1}, {8, 1, -1}, {-1, 1, -1}, {0, -1, -1}};
    // With 8 bytes, {6, 2} ends exactly at the end and passes, while {6, 4} would end at 10 and
    // fails. An empty read at 3 succeeds, but reading one byte at 8 does not.
    for (const Case& c : cases)
    {
        // Refilled for each case, so bytes left by an earlier read can't pass for the result of
        // this one.
        std::fill(std::begin(out), std::end(out), 0xEE);
        EXPECT_EQ(reader.Read(c.position, c.length, out), c.result) << c.position << "+" << c.length;
        if (c.result == 0 && c.length > 0)
        {
            EXPECT_EQ(out[0], bytes[c.position]);
        }
        if (c.result != 0)
        {
            EXPECT_EQ(out[0], 0xEE) << "nothing is copied by a failed read";
        }
    }
}

TEST(LKMkvReader, FileAndWindowReadsAreExact)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "lk_webm_reader_test.bin";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // Each byte holds its own offset, so a value read back tells where it came from.
        for (int i = 0; i < 100; ++i)
            std::fputc(i, file);
        // Closing flushes the buffered bytes; the readers below open the file by its path and need
        // them on disk.
        std::fclose(file);
    }
    uint8_t out[4] = {};
    LKMkvReader whole;
    ASSERT_EQ(whole.Open(path.c_str()), 0);
    int64_t total = 0;
    ASSERT_EQ(whole.Length(&total, nullptr), 0);
    EXPECT_EQ(total, 100);
    ASSERT_EQ(whole.Read(96, 4, out), 0);
    EXPECT_EQ(out[3], 99);
    EXPECT_EQ(whole.Read(98, 4, out), -1);

    LKMkvReader window;
    // The window starts at offset 90 and claims 20 bytes, though the file ends after offset 99.
    // Opening succeeds all the same; only a read that touches the absent bytes fails.
    ASSERT_EQ(window.OpenWindow(std::fopen(path.c_str(), "rb"), 90, 20), 0) << "a window past the file's end";
    ASSERT_EQ(window.Read(0, 4, out), 0);
    EXPECT_EQ(out[0], 90);
    // Window bytes 8 to 11 are file offsets 98 to 101. They fit the claimed 20 bytes, but only 98
    // and 99 exist.
    EXPECT_EQ(window.Read(8, 4, out), -1) << "the window claims bytes the file does not have";
    window.Close();
    EXPECT_EQ(window.Read(0, 1, out), -1);

    LKMkvReader missing;
    EXPECT_EQ(missing.Open((path.string() + ".none").c_str()), -1);
    std::filesystem::remove(path);
}

TEST(WebMDecoder, OpensTheFirstVideoTrackBehindAnAudioTrack)
{
    // The same clip is stored once without and once with block groups; both forms must give the
    // same frames and times.
    for (const bool groups : {false, true})
    {
        SWebMClip clip = ThirtyFrames();
        clip.width = 40;
        clip.height = 24;
        clip.audioTrackFirst = true;
        clip.blockGroups = groups;
        OpenDecoder video(clip);
        ASSERT_TRUE(video.ok);
        EXPECT_EQ(video.decoder.GetWidth(), 40);
        EXPECT_EQ(video.decoder.GetHeight(), 24);
        EXPECT_EQ(video.decoder.GetDuration(), 3000);
        for (int32_t i = 0; i < 30; ++i)
        {
            video.decoder.DecodeNext();
            ASSERT_EQ(FrameOf(video.decoder.GetFrame()), i) << "groups " << groups;
            int64_t start = 0;
            int64_t duration = 0;
            video.decoder.GetCursor()->CurrentFrame(&start, &duration);
            EXPECT_EQ(start, i * 100);
            // A frame lasts until the next one starts. The last has no successor, so its end is
            // the declared duration: 3000 - 2900 = 100.
            EXPECT_EQ(duration, 100) << "the last frame lasts up to the declared duration";
        }
        EXPECT_EQ(video.decoder.GetCursor()->NextBlock(), nullptr);
        // Looping starts over at the first block.
        video.decoder.Rewind();
        video.decoder.DecodeNext();
        EXPECT_EQ(FrameOf(video.decoder.GetFrame()), 0);
    }
}

TEST(WebMDecoder, SeekStartsAtTheRightBlock)
{
    struct Case
    {
        const char* what;
        int32_t decodedUpTo; // frame decoded before the seek
        int64_t target;
        int64_t cursorStart; // where the cursor's seek puts the block to decode from
        // Blocks to decode from cursorStart up to the target, both included: 1000 to 1500 in steps
        // of 100 makes 6. A target that is itself the key frame sought expects 0.
        int32_t count;
    };
    const Case cases[] = {
        {"backwards to a key frame's group", 25, 1500, 1000, 6},
        {"forwards past a key frame", 1, 1500, 1000, 6},
        {"forwards within a group goes on from the current block", 2, 500, 200, 4},
        {"forwards in the last group goes on from the current block", 21, 2500, 2100, 5},
        {"backwards onto a key frame", 25, 1000, 1000, 0},
    };
    for (const Case& c : cases)
    {
        OpenDecoder video(ThirtyFrames());
        ASSERT_TRUE(video.ok);
        // The first DecodeNext gives frame 0, so reaching frame n takes n + 1 calls, hence the <=.
        for (int32_t i = 0; i <= c.decodedUpTo; ++i)
            video.decoder.DecodeNext();
        auto* cursor = video.decoder.GetCursor();
        // SeekTo moves the cursor without decoding. The position is saved here and restored below,
        // so that decoder.Seek starts with the cursor on the block the codec decoded last.
        cursor->PushPosition();
        bool decodeNeeded = false;
        int32_t count = -1;
        ASSERT_TRUE(cursor->SeekTo(c.target, &decodeNeeded, &count)) << c.what;
        EXPECT_EQ(cursor->CurrentTime(), c.cursorStart) << c.what;
        EXPECT_EQ(decodeNeeded, c.count > 0) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        cursor->PopPosition();

        video.decoder.Seek(c.target);
        EXPECT_EQ(cursor->CurrentTime(), c.target) << c.what;
        EXPECT_EQ(FrameOf(video.decoder.GetFrame()), c.target / 100) << c.what;
        // Playing on from there shows the following frames.
        video.decoder.DecodeNext();
        // Shows that the seek left cursor and codec at the same block; were they apart, the next
        // frame would be a wrong or damaged one.
        EXPECT_EQ(FrameOf(video.decoder.GetFrame()), c.target / 100 + 1) << c.what;
    }
}

TEST(WebMDecoder, SeekOutsideTheVideoDoesNothing)
{
    OpenDecoder video(ThirtyFrames());
    ASSERT_TRUE(video.ok);
    for (int32_t i = 0; i < 5; ++i)
        video.decoder.DecodeNext();
    // The end is exclusive: 3000 is the declared duration and already lies outside. Either target
    // must leave both the time and the picture of frame 4 as they were.
    for (const int64_t t : {3000, 5000})
    {
        video.decoder.Seek(t);
        EXPECT_EQ(video.decoder.GetCursor()->CurrentTime(), 400);
        EXPECT_EQ(FrameOf(video.decoder.GetFrame()), 4);
    }
    // Within the frame shown: nothing to decode.
    video.decoder.Seek(450);
    EXPECT_EQ(FrameOf(video.decoder.GetFrame()), 4);
}

TEST(WebMDecoder, BlocksSharingATimeDecodeAheadTogether)
{
    SWebMClip clip;
    // Blocks 1 and 2 both start at 100, so block 1 lasts 0 ms and block 2 lasts until 200.
    // PeekNext reports the single block, PeekNextFrame the stretch that is actually shown.
    clip.times = {0, 100, 100, 200, 300};
    clip.durationMs = 400;
    OpenDecoder video(clip);
    ASSERT_TRUE(video.ok);
    video.decoder.DecodeNext();
    int64_t start = 0;
    int64_t duration = 0;
    video.decoder.GetCursor()->PeekNext(&start, &duration);
    EXPECT_EQ(start, 100);
    EXPECT_EQ(duration, 0) << "the first of two blocks at one time lasts nothing";
    video.decoder.PeekNextFrame(&start, &duration);
    EXPECT_EQ(start, 100);
    EXPECT_EQ(duration, 100);

    EXPECT_EQ(video.decoder.DecodeAhead(), 2);
    EXPECT_EQ(FrameOf(video.decoder.GetFrame()), 2) << "what a worker decoded ahead";
    EXPECT_EQ(video.decoder.GetCursor()->CurrentTime(), 0) << "decoding ahead leaves the cursor where it was";
    // DecodeAhead moved the codec on by two blocks but not the cursor. Skipping the count it
    // returned brings them level; otherwise DecodeNext would feed the codec block 1 again.
    video.decoder.SkipBlocks(2);
    video.decoder.GetCursor()->CurrentFrame(&start, &duration);
    EXPECT_EQ(start, 100);
    EXPECT_EQ(duration, 100);
    video.decoder.DecodeNext();
    EXPECT_EQ(FrameOf(video.decoder.GetFrame()), 3) << "cursor and codec agree after the skip";
    // Only block 4 is left, so a count beyond the end just stops there.
    video.decoder.SkipBlocks(10);
    EXPECT_EQ(video.decoder.GetCursor()->NextBlock(), nullptr);
}

TEST(WebMDecoder, TwoBlocksAtTimeZeroStillHaveTheirOwnDurations)
{
    SWebMClip clip;
    // A start time of 0 is a real time here, not a sign of a missing one: the first block lasts 0
    // - 0 = 0 and the second 100 - 0 = 100.
    clip.times = {0, 0, 100};
    clip.durationMs = 200;
    OpenDecoder video(clip);
    ASSERT_TRUE(video.ok);
    video.decoder.DecodeNext();
    EXPECT_EQ(video.decoder.GetCursor()->CurrentDuration(), 0);
    video.decoder.DecodeNext();
    EXPECT_EQ(video.decoder.GetCursor()->CurrentDuration(), 100);
}

TEST(WebMDecoder, MalformedFilesFailToOpen)
{
    const std::vector<uint8_t> good = MakeWebM(ThirtyFrames());
    std::vector<std::pair<const char*, std::vector<uint8_t>>> files;
    files.emplace_back("empty", std::vector<uint8_t>{});
    files.emplace_back("noise", std::vector<uint8_t>(500, 0x5A));
    // The cuts range from inside the four-byte id that begins the file to a single byte missing at
    // its end; each must be refused when opening.
    for (const size_t cut : {size_t{3}, size_t{40}, size_t{200}, good.size() / 2, good.size() - 1})
        files.emplace_back("truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)));
    {
        // The segment claims far more bytes than the file holds.
        std::vector<uint8_t> huge = good;
        const uint8_t segmentId[] = {0x18, 0x53, 0x80, 0x67};
        auto at = std::search(huge.begin(), huge.end(), std::begin(segmentId), std::end(segmentId));
        ASSERT_NE(at, huge.end());
        // The size follows the four-byte id. Its first byte tells how long the size field is, so
        // the second is changed to raise the value.
        at[5] = 0x7F;
        files.emplace_back("oversized element", huge);
    }
    {
        // The only track says it is audio.
        SWebMClip clip = ThirtyFrames();
        std::vector<uint8_t> audio = MakeWebM(clip);
        // A track type element: the id 0x83, an eight-byte size field giving 8, then the
        // eight-byte value, whose last byte at index 16 is 1 for video. Writing 2 there makes it
        // audio.
        const uint8_t typeVideo[] = {0x83, 0x01, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0, 0x01};
        auto at = std::search(audio.begin(), audio.end(), std::begin(typeVideo), std::end(typeVideo));
        ASSERT_NE(at, audio.end());
        at[16] = 0x02;
        files.emplace_back("no video track", audio);
    }
    {
        // The encoder refuses such a size, so the track header of a small file is patched.
        std::vector<uint8_t> wide = good;
        // The pixel width element, laid out the same way and ending in 64. The search finds it
        // only while the clip's default width is 64. With 0x4E at index 15 the value becomes
        // 0x4E40 = 20032, above the 16383 that VP8's 14 bits allow.
        const uint8_t width[] = {0xB0, 0x01, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0, 64};
        auto at = std::search(wide.begin(), wide.end(), std::begin(width), std::end(width));
        ASSERT_NE(at, wide.end());
        at[15] = 0x4E; // 20032 pixels
        files.emplace_back("width beyond VP8", wide);
    }
    for (const auto& [what, bytes] : files)
    {
        CWebMDecoder decoder;
        EXPECT_FALSE(decoder.Open(bytes.data(), static_cast<uint32_t>(bytes.size()))) << what;
        EXPECT_FALSE(decoder.IsOpen()) << what;
        // Decoding and seeking after a failed open must do nothing and leave no picture.
        decoder.DecodeNext();
        decoder.Seek(100);
        EXPECT_EQ(decoder.GetFrame(), nullptr) << what;
    }
}

TEST(WebMDecoder, CorruptFramesLeaveNoPicture)
{
    OpenDecoder video(ThirtyFrames());
    ASSERT_TRUE(video.ok);
    video.decoder.DecodeNext();
    ASSERT_NE(video.decoder.GetFrame(), nullptr);
    // Overwrite the frame data of the second block (the file stays parsable).
    video.decoder.GetCursor()->PushPosition();
    // NextBlock moves the cursor, so the position is pushed before and popped after; DecodeNext
    // below then still takes this second block.
    const auto* second = video.decoder.GetCursor()->NextBlock();
    ASSERT_NE(second, nullptr);
    video.decoder.GetCursor()->PopPosition();
    // framePosition counts from the start of the file, which is also the start of `data`. The
    // decoder reads that buffer in place and so meets the changed bytes.
    std::fill(video.data.begin() + second->framePosition,
              video.data.begin() + second->framePosition + second->frameSize, 0xFF);
    video.decoder.DecodeNext();
    EXPECT_EQ(video.decoder.GetFrame(), nullptr) << "the player keeps the pixels it has";
}

TEST(WebMDecoder, OddSizedPicturesDecodeAndConvert)
{
    OpenDecoder video(ThreeFrames(33, 17));
    ASSERT_TRUE(video.ok);
    std::vector<uint8_t> pixels(33 * 17 * 4);
    for (int32_t i = 0; i < 3; ++i)
    {
        video.decoder.DecodeNext();
        const vpx_image_t* picture = video.decoder.GetFrame();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->d_w, 33u);
        EXPECT_EQ(picture->d_h, 17u);
        ASSERT_TRUE(lk::graphics::ConvertYuvFrame(pixels.data(), picture, 33, 17));
        // The luma part of the conversion formula, enough for a grey picture: luma 16 gives 0 and
        // 235 gives (298 * 219 + 128) >> 8 = 255. The tolerance below allows for lossy coding.
        const int32_t grey = (298 * (lk::test::FrameLuma(i) - 16) + 128) >> 8;
        EXPECT_NEAR(pixels[(16 * 33 + 32) * 4 + 1], grey, 4) << "the last pixel of frame " << i;
    }
}

TEST(WebMDecoder, FramesOfAnotherSizeThanTheTrackAreSkipped)
{
    SWebMClip clip = ThreeFrames(64, 48);
    // The frames are coded at 64 x 48 while the track header says 32 x 24. The decoder reports the
    // header's size and gives no picture for frames that differ from it.
    clip.declaredWidth = 32;
    clip.declaredHeight = 24;
    OpenDecoder video(clip);
    ASSERT_TRUE(video.ok);
    EXPECT_EQ(video.decoder.GetWidth(), 32);
    for (int32_t i = 0; i < 3; ++i)
    {
        video.decoder.DecodeNext();
        EXPECT_EQ(video.decoder.GetFrame(), nullptr) << "frame " << i;
    }
}
} // namespace

namespace
{
// The decode-ahead task of a video: runs on a worker while the main thread leaves the decoder alone.
struct DecodeAheadTask : lk::mt::CThreadPool::CTask
{
    explicit DecodeAheadTask(CWebMDecoder* target) : decoder(target) {}
    bool Run(lk::mt::CThreadPool::WorkerState*) override
    {
        blocks = decoder->DecodeAhead();
        return false;
    }
    CWebMDecoder* decoder;
    // Written by the worker in Run; the main thread reads it only after WaitTask has returned.
    int32_t blocks = 0;
};

TEST(WebMDecoder, SeveralVideosDecodeAheadOnThePoolsWorkers)
{
    lk::mt::CThreadPool pool;
    ASSERT_TRUE(pool.Start());
    ASSERT_TRUE(pool.AddThreads(2));
    SWebMClip clip = ThirtyFrames();
    // Blocks 5 and 6 both start at 500, so one DecodeAhead call takes two blocks there.
    clip.times[6] = clip.times[5]; // a block of no length: decoded ahead together with the next one
    // Held by pointer because each task keeps the address of a decoder, which must not move when
    // the vector grows.
    std::vector<std::unique_ptr<OpenDecoder>> videos;
    std::vector<std::unique_ptr<DecodeAheadTask>> tasks;
    for (int32_t i = 0; i < 3; ++i)
    {
        videos.push_back(std::make_unique<OpenDecoder>(clip));
        ASSERT_TRUE(videos.back()->ok);
        // Frame 0 is decoded here on the main thread, so the loop below starts at frame 1.
        videos.back()->decoder.DecodeNext();
        tasks.push_back(std::make_unique<DecodeAheadTask>(&videos.back()->decoder));
    }
    for (int32_t frame = 1; frame < 30; ++frame)
    {
        // The zero-length block 5 comes with block 6.
        if (frame == 5)
            frame = 6;
        // The tasks of all three videos are queued before the first wait, so that the workers can
        // decode them at the same time.
        std::vector<int32_t> ids;
        for (auto& task : tasks)
            ids.push_back(pool.Enqueue(task.get()));
        for (size_t v = 0; v < videos.size(); ++v)
        {
            ASSERT_NE(ids[v], -1);
            ASSERT_TRUE(pool.WaitTask(ids[v]));
            // Only after the wait may the main thread touch this decoder again. The cursor moves
            // by what the worker decoded: 2 blocks for frame 6, otherwise 1.
            videos[v]->decoder.SkipBlocks(tasks[v]->blocks);
            EXPECT_EQ(FrameOf(videos[v]->decoder.GetFrame()), frame) << "video " << v;
        }
    }
    EXPECT_TRUE(pool.Stop());
}
} // namespace
