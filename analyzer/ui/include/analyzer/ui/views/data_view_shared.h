#pragma once
// What every data view of the program shares: the options and colours they
// read at each paint, the application's automatic row width they publish,
// the one display font with its cell metrics, and whether a selection is
// shown. The program makes one and hands it to every view it creates.
#include "analyzer/common/app_colours.h"
#include "analyzer/common/app_state.h"
#include "analyzer/document/store_options.h"
#include "analyzer/options/options.h"
#include "analyzer/ui/views/display_font.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;

namespace analyzer {

class DataViewHost;
class CFind;

class DataViewShared {
public:
    // Every reference must outlive the views.
    DataViewShared(const COptions& options, SharedAppState& app, const AppColours& colours,
                   const StoreOptions& storeOptions);
    ~DataViewShared();

    const COptions& Options() const { return options_; }
    SharedAppState& App() { return app_; }
    const AppColours& Colours() const { return colours_; }
    // The rules that stores of the views' own follow.
    const StoreOptions& GetStoreOptions() const { return storeOptions_; }

    // The option values the views follow; an option missing from the
    // table reads as its default.
    int DataFormat() const;
    bool HexadecimalAddresses() const;
    bool FixedWidth() const;
    // "Number of bytes/row" as a number; 0 when it is not one.
    int FixedBytesPerRow() const;
    bool Autoscroll() const;
    std::string FontText() const;

    DisplayFont& Font() { return font_; }
    const DisplayFont& Font() const { return font_; }
    // Made from "Font" at the screen's vertical dots per inch.
    void CreateFont(double dotsPerInchY);

    // The application's one Find dialog, made on first use; none when the
    // program has not said where it comes from.
    void SetFindDialogSource(std::function<CFind*()> source) { findSource_ = std::move(source); }
    CFind* FindDialog() const { return findSource_ ? findSource_() : nullptr; }

    // Whether the system clipboard offers text or hex data to paste. Asked
    // of the clipboard once after each change of it, not at every update
    // of the commands: another program answers for its clipboard, and may
    // be slow to.
    bool ClipboardOffersPaste();

    // Whether one of the views showed a selection when it last changed one.
    bool selectionShown = false;
    // The index of the byte whose tool tip shows, in whichever view; -1 for
    // none.
    std::int32_t lastTipByte = -1;
    // The program around the views, or none (data_view_host.h).
    DataViewHost* host = nullptr;

private:
    const COptions& options_;
    SharedAppState& app_;
    const AppColours& colours_;
    const StoreOptions& storeOptions_;
    DisplayFont font_;
    std::function<CFind*()> findSource_;
    // Lives as long as the connection to the clipboard's changes.
    std::unique_ptr<QObject> clipboardWatch_;
    bool clipboardKnown_ = false;
    bool clipboardOffers_ = false;
};

}  // namespace analyzer
