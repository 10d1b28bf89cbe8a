/*
 * A fuzzer entry for ModbusRtuDecoder whose aborted line uses attribute 0x0A.
 */
#include "fuzz_decoder.h"
#include "modbus/modbus_rtu.h"

TRZ_DECODER_FUZZER(decoders::ModbusRtuDecoder, 0x0A)
