/*
 * The plug-in interface of the line analyzer TRZ: plain C entry points that
 * decoder and inline filter libraries export by name, so that a plug-in built
 * by another compiler still loads. Integers have fixed widths; a boolean is
 * one byte (0 false, anything else true) unless it says 32-bit.
 */
#ifndef TRZ_FILTER_H
#define TRZ_FILTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TRZ_FILTER_EXPORT __attribute__((visibility("default")))
#else
#define TRZ_FILTER_EXPORT
#endif

/* Low 15 bits of the version word; bits 16 to 31 are ignored by the host. */
#define FILTER_INTERFACE_VERSION 4u
/* Bit 15 of the version word: set by inline filters, clear for decoders. */
#define FILTER_INLINE_FLAG 0x8000u
/* Size of the buffer the host hands to GetUIName, terminating zero included. */
#define FILTER_UI_NAME_SIZE 100u

typedef uint8_t TrzBool;

/* ---- Host progress functions, handed to a decoder before each run ---- */
typedef void (*ProgressStartFn)(uint32_t total);      /* total 0 counts as 1 */
typedef TrzBool (*ProgressStepFn)(uint32_t position); /* 0: the user cancelled */
typedef void (*ProgressEndFn)(void);

/* The three host functions, in the order SetCallbackProgressAddr takes them. */
typedef struct DecoderCallbacks {
    ProgressStartFn ProgressStart;
    ProgressStepFn ProgressStep;
    ProgressEndFn ProgressEnd;
} DecoderCallbacks;

/* ---- Common to both kinds ---- */
/* 4 for a decoder, 4 | FILTER_INLINE_FLAG for an inline filter. */
TRZ_FILTER_EXPORT uint32_t GetInterfaceVersion(void);
/* Writes the zero-terminated user-interface name into a FILTER_UI_NAME_SIZE
 * buffer; returns the count written, zero included. */
TRZ_FILTER_EXPORT uint32_t GetUIName(char* name);

/* ---- Decoder filters ---- */
/* Stores the three functions; true only when none is null. */
TRZ_FILTER_EXPORT TrzBool SetCallbackProgressAddr(ProgressStartFn start, ProgressStepFn step,
                                                  ProgressEndFn end);
/* Decodes count bytes and their DataAttr bytes. The input belongs to the host
 * for the call. On true the output arrays belong to the plug-in and stay valid
 * until its next Filter call or its unloading; on false they are not written. */
TRZ_FILTER_EXPORT TrzBool Filter(const uint8_t* data, const uint8_t* attrs, int32_t count,
                                 uint8_t** outData, uint8_t** outAttrs, int32_t* outCount,
                                 uint32_t infoLevel);

/* ---- Inline filters ---- */
/* Opaque handle of the plug-in's own settings key, kept open by the plug-in. */
typedef void* TrzSettingsKey;

typedef struct InlineFilterCallbacks {
    /* Queues bytes for the open port; false when not connected or length < 1. */
    TrzBool (*DllToTrzSendData)(const uint8_t* data, uint32_t length);
    /* Adds bytes with one DataAttr and a Timestamp (low half first) to the
     * capture document; false when length < 1 or the document is full. */
    TrzBool (*DllToTrzMonitorData)(const uint8_t* data, uint32_t length, uint32_t attribute,
                                   uint32_t timeLow, uint32_t timeHigh);
} InlineFilterCallbacks;

/* callbacks lives only during the call: the plug-in copies the pointers. */
TRZ_FILTER_EXPORT TrzBool Init(TrzSettingsKey key, const InlineFilterCallbacks* callbacks);
TRZ_FILTER_EXPORT uint32_t TrzToDllSendData(const uint8_t* data, uint32_t length);
TRZ_FILTER_EXPORT uint32_t TrzToDllReciveData(const uint8_t* data, uint32_t length);
TRZ_FILTER_EXPORT uint32_t TrzToDllMonitorData(const uint8_t* data, uint32_t length,
                                               uint32_t attribute, uint32_t timeLow,
                                               uint32_t timeHigh);
TRZ_FILTER_EXPORT TrzBool Properties(void);
/* 32-bit boolean: non-zero when the plug-in handled the message. */
TRZ_FILTER_EXPORT int32_t PreTranslateMessage(void* message);
TRZ_FILTER_EXPORT void OnIdle(void);

#ifdef __cplusplus
}
#endif

#endif
