// Emscripten's OpenAL ships no alext.h; these are the extension values of its AL_EXT_float32, which it
// implements on Web Audio, with the numbers OpenAL Soft gives them.
#pragma once
#include <AL/al.h>

#ifndef AL_FORMAT_MONO_FLOAT32
#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#endif
