/*
 * The settings store for plug-ins written in C or built apart from the
 * analyzer: an open key is an opaque handle that the host hands over, and
 * values are read and written in the registry's manner, with a type code and
 * a byte buffer. The handle stays valid while the host keeps it.
 */
#ifndef TRZ_SETTINGS_C_H
#define TRZ_SETTINGS_C_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TRZ_SETTINGS_STRING 1u /* zero-terminated text */
#define TRZ_SETTINGS_BINARY 3u
#define TRZ_SETTINGS_DWORD 4u /* 32-bit unsigned, little-endian */

#define TRZ_SETTINGS_OK 0
#define TRZ_SETTINGS_NOT_FOUND 2
#define TRZ_SETTINGS_MORE_DATA 234 /* *size holds the size needed */
#define TRZ_SETTINGS_FAILED 1

/* Reads the value name of key. type and data may be null; *size is the
 * buffer's size on entry and the value's size on return (a string counts
 * its terminating zero). */
__attribute__((visibility("default"))) int32_t TrzSettingsQueryValue(void* key, const char* name, uint32_t* type,
                                                                      uint8_t* data, uint32_t* size);
/* Writes the value name; a string is taken up to its first zero. */
__attribute__((visibility("default"))) int32_t TrzSettingsSetValue(void* key, const char* name, uint32_t type,
                                                                    const uint8_t* data, uint32_t size);

#ifdef __cplusplus
}
#endif

#endif
