// QV_INLINE marks the engine's one-line accessors. The engine is built
// without optimization, where every call stays a call; compilers inline
// always_inline functions at -O0 too.
#pragma once

#define QV_INLINE [[gnu::always_inline]] inline
