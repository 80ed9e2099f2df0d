#pragma once
// The OpenGL declarations the GL backend is written against. On the desktop libepoxy resolves
// them at run time (GL 3.3 core or GLES 3.0); in the browser emscripten's GLES 3 headers map
// them straight onto WebGL 2. The renderer only calls what both offer.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
