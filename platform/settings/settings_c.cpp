/*
 * C entry points over the store's Key. The handle is cast to a Key held by the host, and values
 * are converted between the Value variant and a type code with a byte buffer. Code maps each
 * Status to one of three result codes.
 */
#include "platform/settings/settings_c.h"

#include "platform/settings/store.h"

#include <cstring>

using platform::settings::Bytes;
using platform::settings::Key;
using platform::settings::Value;

namespace {

// NotFound stays distinct so a C caller can tell a missing value; every other failure becomes
// TRZ_SETTINGS_FAILED.
int32_t Code(const platform::Status& status)
{
    if (status.ok())
        return TRZ_SETTINGS_OK;
    return status.code() == platform::StatusCode::NotFound ? TRZ_SETTINGS_NOT_FOUND : TRZ_SETTINGS_FAILED;
}

}  // namespace

extern "C" int32_t TrzSettingsQueryValue(void* key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size)
{
    if (key == nullptr || name == nullptr)
        return TRZ_SETTINGS_FAILED;
    const auto value = static_cast<const Key*>(key)->Query(name);
    if (!value.ok())
        return Code(value.status());
    // The value is rendered into bytes first so its size is known before copying; a string gets
    // its zero, so "ab" is 3 bytes.
    Bytes bytes;
    uint32_t code = TRZ_SETTINGS_BINARY;
    if (const auto* text = std::get_if<std::string>(&*value)) {
        bytes.assign(text->begin(), text->end());
        bytes.push_back(0);
        code = TRZ_SETTINGS_STRING;
    } else if (const auto* number = std::get_if<std::uint32_t>(&*value)) {
        // Least significant byte first: 0x01020304 gives 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(*number >> (8 * i)));
        code = TRZ_SETTINGS_DWORD;
    } else {
        bytes = std::get<Bytes>(*value);
    }
    if (type != nullptr)
        *type = code;
    // Without size only the type can be asked for; data given without size fails.
    if (size == nullptr)
        return data == nullptr ? TRZ_SETTINGS_OK : TRZ_SETTINGS_FAILED;
    // *size becomes the needed size even when the buffer is too small, so the caller can retry
    // after TRZ_SETTINGS_MORE_DATA; nothing is copied then.
    const uint32_t room = *size;
    *size = static_cast<uint32_t>(bytes.size());
    if (data == nullptr)
        return TRZ_SETTINGS_OK;
    if (bytes.size() > room)
        return TRZ_SETTINGS_MORE_DATA;
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    return TRZ_SETTINGS_OK;
}

extern "C" int32_t TrzSettingsSetValue(void* key, const char* name, uint32_t type, const uint8_t* data, uint32_t size)
{
    if (key == nullptr || name == nullptr || (data == nullptr && size != 0))
        return TRZ_SETTINGS_FAILED;
    const Key& target = *static_cast<const Key*>(key);
    switch (type) {
    case TRZ_SETTINGS_STRING: {
        const char* text = reinterpret_cast<const char*>(data);
        // strnlen stops at the first zero or after size bytes; text is null only when size is 0,
        // which gives the empty string.
        return Code(target.SetString(name, std::string(text, text ? strnlen(text, size) : 0)));
    }
    case TRZ_SETTINGS_DWORD: {
        if (size != 4)
            return TRZ_SETTINGS_FAILED;
        // data[3] is widened before its 24-bit shift, so it does not shift into int's sign bit;
        // bytes 04 03 02 01 give 0x01020304.
        const uint32_t number = data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24;
        return Code(target.SetDword(name, number));
    }
    case TRZ_SETTINGS_BINARY:
        // A null data with size 0 gives an empty binary value.
        return Code(target.SetBinary(name, Bytes(data, data + size)));
    default:
        return TRZ_SETTINGS_FAILED;
    }
}
