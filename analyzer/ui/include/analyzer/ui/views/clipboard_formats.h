#pragma once
// The analyzer's private clipboard and drag formats. Each travels as its own
// MIME type next to plain text, so that the data views, the send tree and the
// main frame read and write the same blocks through QMimeData.
#include <QString>

namespace analyzer::clipboard {

// A 32-bit little-endian count n, n data bytes and, from the data views,
// their n attribute bytes.
inline const QString kHexData = QStringLiteral("application/x-trz-CF_TRZ_HEX_DATA");
// One message: its name, a zero byte, its data bytes to the end.
inline const QString kDataItem = QStringLiteral("application/x-trz-CF_TRZ_DATA_ITEM");
// A 32-bit little-endian byte count, then the send tree item records.
inline const QString kGroupItem = QStringLiteral("application/x-trz-CF_TRZ_GROUP_ITEM");

}  // namespace analyzer::clipboard
