// The libFuzzer entry of one target, chosen when the binary is built (VELLINOR_FUZZ_ENTRY).
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return VELLINOR_FUZZ_ENTRY(data, size); }
