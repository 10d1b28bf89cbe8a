/*
 * Holds the state shared by every data view and reads their display settings from the options.
 * Each getter falls back to a default when its option is absent. It also caches whether the
 * clipboard offers anything to paste, forgetting that answer whenever the clipboard changes, and
 * builds the shared display font from the font option.
 */
#include "analyzer/ui/views/data_view_shared.h"

#include "analyzer/ui/views/clipboard_formats.h"
#include "platform/text/strict_number.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <limits>

namespace analyzer {

DataViewShared::DataViewShared(const COptions& options, SharedAppState& app, const AppColours& colours,
                               const StoreOptions& storeOptions)
    : options_(options), app_(app), colours_(colours), storeOptions_(storeOptions)
{
}

DataViewShared::~DataViewShared() = default;

bool DataViewShared::ClipboardOffersPaste()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The watch object is created on first use and is the context of the connection, so the
    // connection goes away with this object.
    if (!clipboardWatch_) {
        clipboardWatch_ = std::make_unique<QObject>();
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboardWatch_.get(),
                         [this] { clipboardKnown_ = false; });
    }
    if (!clipboardKnown_) {
        const QMimeData* data = clipboard->mimeData();
        // Text, or the private hex-data format, counts as something to paste.
        clipboardOffers_ = data && (data->hasText() || data->hasFormat(clipboard::kHexData));
        clipboardKnown_ = true;
    }
    return clipboardOffers_;
}

int DataViewShared::DataFormat() const
{
    const COption* option = options_.Find(OPTION_DATA_FORMAT);
    // With no option the format value is 2.
    return option ? option->GetValue() : 2;
}

bool DataViewShared::HexadecimalAddresses() const
{
    const COption* option = options_.Find(OPTION_DATA_ADDRESS_FORMAT);
    // Option value 0 means hexadecimal addresses.
    return option && option->GetValue() == 0;
}

bool DataViewShared::FixedWidth() const
{
    const COption* option = options_.Find(OPTION_DISPLAY_WIDTH);
    return option && option->GetValue() == 1;
}

int DataViewShared::FixedBytesPerRow() const
{
    // Read as the stores read it, so that the rows and the columns agree.
    const COption* option = options_.Find(OPTION_NUMBER_OF_BYTES_ROW);
    const auto value = option ? platform::text::ParseDigits(option->GetText()) : std::nullopt;
    // A missing option, text that is not plain digits, or a value above INT_MAX all give 0.
    // Example: "16" gives 16.
    return value && *value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(*value)
                                                                                          : 0;
}

bool DataViewShared::Autoscroll() const
{
    const COption* option = options_.Find(OPTION_AUTOSCROLL);
    // Autoscroll stays on when the option is missing.
    return !option || option->GetValue() == 1;
}

std::string DataViewShared::FontText() const
{
    const COption* option = options_.Find(OPTION_FONT);
    return option ? option->GetText() : std::string("TRZ Large, 12");
}

void DataViewShared::CreateFont(double dotsPerInchY)
{
    font_.Create(FontText(), dotsPerInchY);
}

}  // namespace analyzer
