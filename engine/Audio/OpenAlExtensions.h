#pragma once
// The OpenAL extension names the OpenAL backend uses. The desktop's OpenAL Soft ships them in
// <AL/alext.h>; the browser's OpenAL (emscripten's, over Web Audio) has no such header and
// offers none of these extensions but AL_EXT_float32, so the same declarations, with OpenAL
// Soft's values, stand in there. The backend asks for each extension at run time before use.
#include <AL/al.h>
#include <AL/alc.h>

#if defined(__EMSCRIPTEN__)
#define ALC_FLOAT_SOFT 0x1406
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_HRTF_SOFT 0x1992
#define ALC_STEREO_SOFT 0x1501
#define AL_DIRECT_CHANNELS_SOFT 0x1033
#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#define AL_SOURCE_DISTANCE_MODEL 0x200
typedef ALCboolean (*LPALCISRENDERFORMATSUPPORTEDSOFT)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
typedef ALvoid (*LPALDEFERUPDATESSOFT)(void);
typedef ALvoid (*LPALPROCESSUPDATESSOFT)(void);
#else
#include <AL/alext.h>
#endif
