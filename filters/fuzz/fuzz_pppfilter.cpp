/*
 * A fuzzer entry for PppDecoder whose aborted line uses attribute 0x0E.
 */
#include "fuzz_decoder.h"
#include "ppp_decoder.h"

TRZ_DECODER_FUZZER(decoders::PppDecoder, 0x0E)
