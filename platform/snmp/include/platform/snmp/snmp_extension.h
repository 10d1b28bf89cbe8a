/* The interface of a MIB extension agent: a shared library that answers
 * queries on its part of the management information base without an SNMP
 * service in between. Plain C and fixed-width types, so that a library
 * built by another compiler still fits.
 *
 * Ownership: every name (object identifier components) and every
 * dynamically held value in a binding is allocated with malloc. The agent
 * frees the name it replaces and the value it overwrites; the caller frees
 * what is left at the end (MibVarBindFree on the caller's side). */
#ifndef PLATFORM_SNMP_SNMP_EXTENSION_H
#define PLATFORM_SNMP_SNMP_EXTENSION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Value types (ASN.1 tags). */
#define ASN_INTEGER 0x02
#define ASN_OCTETSTRING 0x04
#define ASN_NULL 0x05
#define ASN_OBJECTIDENTIFIER 0x06
#define ASN_SEQUENCE 0x30
#define ASN_IPADDRESS 0x40
#define ASN_COUNTER32 0x41
#define ASN_GAUGE32 0x42
#define ASN_TIMETICKS 0x43
#define ASN_OPAQUE 0x44
/* The binding has no next object in the agent's view. */
#define SNMP_EXCEPTION_ENDOFMIBVIEW 0x82

/* Request kinds. */
#define SNMP_PDU_GET 0xA0
#define SNMP_PDU_GETNEXT 0xA1

/* Error statuses of a query. */
#define SNMP_ERRORSTATUS_NOERROR 0
#define SNMP_ERRORSTATUS_NOSUCHNAME 2
#define SNMP_ERRORSTATUS_GENERR 5

typedef struct {
    uint32_t idLength;
    uint32_t* ids;
} AsnObjectIdentifier;

typedef struct {
    uint8_t* stream;
    uint32_t length;
    int32_t dynamic; /* nonzero: stream was allocated with malloc */
} AsnOctetString;

typedef struct {
    uint8_t asnType;
    union {
        int32_t number;
        uint32_t unsignedNumber;
        AsnOctetString string; /* octet string, IP address, opaque, sequence */
        AsnObjectIdentifier object;
    } asnValue;
} AsnAny;

typedef struct {
    AsnObjectIdentifier name;
    AsnAny value;
} SnmpVarBind;

typedef struct {
    SnmpVarBind* list;
    uint32_t len;
} SnmpVarBindList;

/* Starts the agent: nonzero on success. The agent may answer an event to
 * wait on for traps (0 for none) and the root of its view. */
typedef int32_t (*PFNSNMPEXTENSIONINIT)(uint32_t timeZeroReference, intptr_t* trapEvent,
                                        AsnObjectIdentifier* supportedView);
/* Further views of the agent: nonzero while there are more. */
typedef int32_t (*PFNSNMPEXTENSIONINITEX)(AsnObjectIdentifier* supportedView);
/* Answers GET or GETNEXT for every binding of the list in place: nonzero
 * when the query could be run, with *errorStatus 0 when every binding was
 * answered, else the status and the 1-based index of the binding at fault. */
typedef int32_t (*PFNSNMPEXTENSIONQUERY)(uint8_t pduType, SnmpVarBindList* bindings, int32_t* errorStatus,
                                         int32_t* errorIndex);
/* The next trap: nonzero while there are more. */
typedef int32_t (*PFNSNMPEXTENSIONTRAP)(AsnObjectIdentifier* enterprise, int32_t* genericTrap,
                                        int32_t* specificTrap, uint32_t* timeStamp, SnmpVarBindList* bindings);

#ifdef __cplusplus
}
#endif

#endif
