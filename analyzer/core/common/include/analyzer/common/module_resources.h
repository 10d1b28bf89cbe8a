/* What a module of the analyzer carries besides its code: its version
 * record, and for a language library the texts that take the place of the
 * program's own. Plain C, fixed-width types.
 *
 * Version record: a TrzVersionRecord in the ELF section ".trz_version" of
 * the program and of every language library, read from the file without
 * loading it.
 *
 * Language library ("lang*.so" in the program's folder): exports the data
 * object trzLanguageResources. Texts are UTF-8; strings are sorted by id. */
#ifndef ANALYZER_COMMON_MODULE_RESOURCES_H
#define ANALYZER_COMMON_MODULE_RESOURCES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TRZ_VERSION_SECTION ".trz_version"
#define TRZ_VERSION_MAGIC "TRZVER1"

/* Version words as a file version: most significant 32 bits major (high 16)
 * and minor (low 16); least significant 32 bits build (high 16) and
 * revision (low 16). The strings are "Name\0Value\0" pairs, an empty name
 * ending them (FileDescription, ProductName, CompanyName, ...). */
typedef struct {
    char magic[8];
    uint32_t fileVersionMS;
    uint32_t fileVersionLS;
    char strings[496];
} TrzVersionRecord;

#define TRZ_LANGUAGE_FORMAT 1

typedef struct {
    int32_t id;
    const char* text;
} TrzStringEntry;

/* One entry of a menu, in menu order: a popup (id 0) whose entries follow
 * at depth + 1, a command (its id; "\t" separates the key shown), or a
 * separator (id 0, text NULL). */
typedef struct {
    uint32_t depth;
    uint32_t id;
    const char* text;
} TrzMenuItem;

typedef struct {
    int32_t id;
    const TrzMenuItem* items;
    uint32_t count;
} TrzMenu;

/* The texts of one dialog's controls; control 0 is the caption. */
typedef struct {
    int32_t control;
    const char* text;
} TrzDialogItem;

typedef struct {
    int32_t id;
    const TrzDialogItem* items;
    uint32_t count;
} TrzDialog;

typedef struct {
    uint32_t format; /* TRZ_LANGUAGE_FORMAT */
    const TrzStringEntry* strings;
    uint32_t stringCount;
    const TrzMenu* menus;
    uint32_t menuCount;
    const TrzDialog* dialogs;
    uint32_t dialogCount;
} TrzLanguageResources;

#define TRZ_LANGUAGE_SYMBOL "trzLanguageResources"

#ifdef __cplusplus
}
#endif

#endif
