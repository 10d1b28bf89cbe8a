/*
 * A fuzzer entry for ModbusTcpDecoder whose aborted line uses attribute 0x0A.
 */
#include "fuzz_decoder.h"
#include "modbus_tcp.h"

TRZ_DECODER_FUZZER(decoders::ModbusTcpDecoder, 0x0A)
