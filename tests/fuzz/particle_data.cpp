// libFuzzer target: particle XML and stored 384-byte particle blocks. Neither reader may read outside its input,
// and a block either reader accepts must write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "anim/particle_settings.h"
#include "fuzz/quiet_fuzz_target.h"

using namespace lk::graphics;

namespace
{
using lk::test::FuzzCheck;

void RoundTrip(const ParticleSettings& settings)
{
    uint8_t block[kParticleSettingsSize];
    WriteParticleSettings(settings, block);
    ParticleSettings again;
    FuzzCheck(ReadParticleSettings(block, sizeof(block), again) == lk::res::kOk);
    uint8_t second[kParticleSettingsSize];
    WriteParticleSettings(again, second);
    FuzzCheck(std::memcmp(block, second, sizeof(block)) == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exact-size copies, so that any read past the end is caught.
    const std::vector<char> text(data, data + size);
    std::unique_ptr<ParticleSettings> parsed;
    if (ParseParticleXml(text.data(), text.size(), parsed))
        RoundTrip(*parsed);

    const std::vector<uint8_t> bytes(data, data + size);
    ParticleSettings stored;
    if (ReadParticleSettings(bytes.data(), bytes.size(), stored) == lk::res::kOk)
        RoundTrip(stored);
    return 0;
}
