/*
 * A fuzzer entry for VeldenDecoder whose aborted line uses attribute 0x0A.
 */
#include "fuzz_decoder.h"
#include "velden_decoder.h"

TRZ_DECODER_FUZZER(decoders::VeldenDecoder, 0x0A)
