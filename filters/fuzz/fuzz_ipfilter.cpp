/*
 * A fuzzer entry for IpDecoder whose aborted line uses attribute 0x0A.
 */
#include "fuzz_decoder.h"
#include "ip_decoder.h"

TRZ_DECODER_FUZZER(decoders::IpDecoder, 0x0A)
