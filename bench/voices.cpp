// The voice pool under load and the decoder's speed. 64 looping stereo voices stream for ten seconds on OpenAL
// Soft's null driver; the streaming thread's CPU time is set beside those ten seconds (goal: under 5% of one
// core). Then the same file is decoded whole by the engine's decoder and by libvorbisfile's ov_read (goal: at
// least 0.95 times libvorbisfile's throughput).
#include <pthread.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <time.h>
#include <vector>
#include <vorbis/vorbisfile.h>

#include "cpu_time.h"
#include "sound/device_change_notifier.h"
#include "sound/ogg_vorbis_stream.h"
#include "sound/openal/al_output.h"
#include "vorbis_writer/vorbis_writer.h"

namespace
{
constexpr int kRate = 44100;

// Four seconds of music-like stereo: chords with a little noise, so the encoder has real work to leave.
std::vector<uint8_t> MakeLoop()
{
    const size_t frames = static_cast<size_t>(4 * kRate);
    std::vector<float> samples(frames * 2);
    uint32_t state = 1;
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        state = state * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(state >> 8) / 8388608.0 - 1.0) * 0.03;
        const double chord = 0.2 * std::sin(2 * M_PI * 220 * t) + 0.15 * std::sin(2 * M_PI * 277.18 * t) +
                             0.12 * std::sin(2 * M_PI * 329.63 * t) + 0.1 * std::sin(2 * M_PI * 880 * t * (1 + t / 8));
        samples[i * 2] = static_cast<float>(chord + noise);
        samples[i * 2 + 1] = static_cast<float>(0.8 * chord - noise);
    }
    return lk::tools::EncodeOggVorbis(samples, 2, kRate, 0.4f);
}

std::vector<uint8_t> ReadFile(const char* path)
{
    std::vector<uint8_t> data;
    if (FILE* file = std::fopen(path, "rb"))
    {
        uint8_t chunk[65536];
        while (size_t n = std::fread(chunk, 1, sizeof(chunk), file))
            data.insert(data.end(), chunk, chunk + n);
        std::fclose(file);
    }
    return data;
}

double ThreadCpuSeconds(pthread_t thread)
{
    clockid_t clock{};
    timespec t{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1.0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Memory
{
    const std::vector<uint8_t>* data;
    size_t at;
};

size_t MemoryRead(void* out, size_t size, size_t count, void* source)
{
    Memory& memory = *static_cast<Memory*>(source);
    const size_t bytes = std::min(size * count, memory.data->size() - memory.at);
    std::memcpy(out, memory.data->data() + memory.at, bytes);
    memory.at += bytes;
    return size ? bytes / size : 0;
}

// Whole decodes of the file, by our decoder or by ov_read; returns PCM bytes per CPU second.
double EngineThroughput(const std::vector<uint8_t>& file, int rounds)
{
    char out[8192];
    size_t total = 0;
    const double start = lk::bench::ThreadCpuUs();
    for (int i = 0; i < rounds; ++i)
    {
        lk::sound::COggVorbisStream stream;
        if (!stream.Open(file.data(), file.size()))
            return 0.0;
        while (size_t bytes = stream.Read(out, sizeof(out)))
            total += bytes;
    }
    return static_cast<double>(total) / ((lk::bench::ThreadCpuUs() - start) / 1e6);
}

double VorbisfileThroughput(const std::vector<uint8_t>& file, int rounds)
{
    char out[8192];
    size_t total = 0;
    const ov_callbacks callbacks = {MemoryRead, nullptr, nullptr, nullptr};
    const double start = lk::bench::ThreadCpuUs();
    for (int i = 0; i < rounds; ++i)
    {
        Memory memory{&file, 0};
        OggVorbis_File vf;
        if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0)
            return 0.0;
        int section = 0;
        long bytes = 0;
        while ((bytes = ov_read(&vf, out, sizeof(out), 0, 2, 1, &section)) > 0)
            total += static_cast<size_t>(bytes);
        ov_clear(&vf);
    }
    return static_cast<double>(total) / ((lk::bench::ThreadCpuUs() - start) / 1e6);
}
// 64 voices loop the sound for ten seconds; the streaming thread's CPU time is printed beside them.
bool StreamVoices(const char* what, const std::vector<uint8_t>& file)
{
    if (!lk::sound::OpenAudioDevice(true))
    {
        std::fprintf(stderr, "bench_voices: no audio device (ALSOFT_DRIVERS=%s)\n", std::getenv("ALSOFT_DRIVERS"));
        lk::sound::CloseAudioDevice(true);
        return false;
    }
    lk::sound::CAlSourcePool* pool = lk::sound::GetAlSourcePool();
    int32_t rate = 0;
    for (int i = 0; i < lk::sound::CAlSourcePool::kVoiceCount; ++i)
    {
        lk::sound::ISoundSource* voice = pool->Acquire(file.data(), file.size());
        if (!voice)
        {
            std::fprintf(stderr, "bench_voices: %s cannot be played\n", what);
            lk::sound::CloseAudioDevice(true);
            return false;
        }
        voice->SetLooping(true);
        voice->Start();
    }
    lk::sound::COggVorbisStream probe;
    if (probe.Open(file.data(), file.size()))
        rate = probe.GetRate();
    const pthread_t thread = pool->GetStreamingThread();
    const double cpuBefore = ThreadCpuSeconds(thread);
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double cpu = ThreadCpuSeconds(thread) - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    int stopped = 0;
    for (int i = 0; i < lk::sound::CAlSourcePool::kVoiceCount; ++i)
        stopped += pool->GetVoice(i).IsStopped() ? 1 : 0;
    lk::sound::CloseAudioDevice(true);
    const double share = 100.0 * cpu / wall;
    // The floor under it: decoding alone, for as much PCM as the voices played.
    const double pcm = 64.0 * static_cast<double>(rate) * 4.0 * wall;
    const double decoding = pcm / EngineThroughput(file, 10);
    std::printf("voices: 64 looping stereo voices of %s (%i Hz) for %.2f s: streaming thread %.3f s CPU = %.2f%% of "
                "one core (goal < 5%%: %s), of which decoding alone %.3f s; %i voices stopped\n",
                what, rate, wall, cpu, share, share < 5.0 ? "met" : "MISSED", decoding, stopped);
    return true;
}
} // namespace

int main()
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::vector<uint8_t> file = MakeLoop();
    if (file.empty())
    {
        std::fprintf(stderr, "bench_voices: the test sound cannot be encoded\n");
        return 1;
    }

    lk::sound::CNullDeviceWatch noWatch;
    lk::sound::SetDeviceWatch(&noWatch);
    // The sample's music (22050 Hz) and a denser 44100 Hz loop.
    const std::vector<uint8_t> sample = ReadFile(LK_SOURCE_DIR "/data/sample/assets/sound.col/music_loop.ogg");
    if (!StreamVoices("the sample's music_loop.ogg", sample) || !StreamVoices("a 44100 Hz loop", file))
        return 1;
    lk::sound::SetDeviceWatch(nullptr);

    // Warm-up, then interleaved rounds; the best of each is kept.
    const int rounds = 20;
    (void)EngineThroughput(file, 2);
    (void)VorbisfileThroughput(file, 2);
    double engine = 0.0;
    double reference = 0.0;
    for (int i = 0; i < 5; ++i)
    {
        engine = std::max(engine, EngineThroughput(file, rounds));
        reference = std::max(reference, VorbisfileThroughput(file, rounds));
    }
    const double ratio = reference > 0.0 ? engine / reference : 0.0;
    std::printf("voices: decoder %.1f MB/s of PCM, libvorbisfile ov_read %.1f MB/s: %.3fx (goal >= 0.95x: %s)\n",
                engine / 1e6, reference / 1e6, ratio, ratio >= 0.95 ? "met" : "MISSED");
    return 0;
}
