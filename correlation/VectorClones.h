#pragma once

// Hot loops of the correlation are compiled twice on x86-64, once for the
// baseline instruction set and once for AVX2, and the loader picks the one
// the processor runs. Where a source file turns off the contraction of
// products into sums, both give the same values bit for bit.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TW_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define TW_VECTOR_CLONES
#endif
