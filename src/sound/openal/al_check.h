#pragma once
// OpenAL error checks: a pending error is logged with the call's file and line, and the check reports failure.
#include <AL/al.h>
#include <AL/alc.h>

namespace lk::sound
{
bool CheckAlError(const char* file, int line);
bool CheckAlcError(ALCdevice* device, const char* file, int line);
} // namespace lk::sound

#define LK_AL_CHECK() ::lk::sound::CheckAlError(__FILE__, __LINE__)
#define LK_ALC_CHECK(device) ::lk::sound::CheckAlcError(device, __FILE__, __LINE__)
