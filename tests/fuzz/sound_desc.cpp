// libFuzzer target: a sound description read back from its stored record (as a packed package holds it), made into
// a sound type and played with fades, so that no stored volume, count or delay reaches the audio manager's
// arithmetic as an undefined value.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/diag/log.h"
#include "sound/audio_manager.h"
#include "sound/silent_voice.h"
#include "sound/sound_asset_desc.h"
#include "sound/sounds_factory.h"

namespace
{
class CPool : public lk::sound::IVoicePool
{
public:
    lk::sound::ISoundSource* Acquire(const uint8_t*, size_t) override
    {
        for (lk::test::CSilentVoice& voice : m_Voices)
            if (!voice.m_Busy)
            {
                voice = lk::test::CSilentVoice();
                voice.m_Busy = true;
                voice.m_Seconds = 1.5;
                return &voice;
            }
        return nullptr;
    }
    void Release(lk::sound::ISoundSource* voice) override
    {
        static_cast<lk::test::CSilentVoice*>(voice)->m_Busy = false;
    }
    int32_t CountActive() override { return 0; }

    lk::test::CSilentVoice m_Voices[4];
};

void Setup()
{
    lk::diag::GetLog()->SetMinLevel(4);
    lk::res::CSoundsFactory::CreateInstance();
    static CPool pool;
    lk::sound::InstallAudioManager(std::make_unique<lk::sound::CAudioManager>(&pool));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const bool ready = (Setup(), true);
    (void)ready;
    lk::res::CSoundAssetDesc read;
    if (!read.ReadBinaryImage(bytes, size))
        return 0;
    std::vector<uint8_t> image;
    read.GetBinaryImage(image);
    const lk::String<char, 88> id = read.GetId();
    auto data = std::make_unique<lk::res::AssetData>();
    data->count = 1;
    if (!lk::fs::AllocateFileData(data->files[0], 8))
        return 0;
    // A copy is owned whatever the record says, so the factory releases it as it does a loaded description.
    lk::res::CSoundsFactory* factory = lk::res::CSoundsFactory::GetInstance();
    if (factory->OnNewResource(new lk::res::CSoundAssetDesc(read), std::move(data)) == lk::res::kOk)
    {
        lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t handle = audio->PlaySound(id, -2, -2, -2, -2, -2);
            audio->ChangeVolume(handle, 30.0f, 100.0f, 10.0f);
            audio->SetPriorityDucking(audio->GetPriority(handle) + 1, 500.0f);
            audio->Update();
        }
        audio->StopAllSounds();
        static_cast<void>(factory->ReleaseResource(id));
    }
    return 0;
}
