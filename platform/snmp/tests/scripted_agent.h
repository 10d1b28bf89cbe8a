/* The rows a test gives the scripted extension agent through its export
 * ScriptMibAgent. */
#ifndef PLATFORM_SNMP_TESTS_SCRIPTED_AGENT_H
#define PLATFORM_SNMP_TESTS_SCRIPTED_AGENT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    int32_t index;
    const char* description;
    int32_t type;
    const uint8_t* address;
    uint32_t addressLength;
} ScriptedInterface;

typedef struct {
    uint8_t address[4];
    uint8_t mask[4];
    int32_t interfaceIndex;
} ScriptedAddress;

/* ifNumber < 0: the number of interfaces. init: SnmpExtensionInit's answer. */
typedef void (*ScriptMibAgentFunction)(const ScriptedInterface* interfaces, uint32_t interfaceCount,
                                       const ScriptedAddress* addresses, uint32_t addressCount, int32_t ifNumber,
                                       int32_t init);

#ifdef __cplusplus
}
#endif

#endif
