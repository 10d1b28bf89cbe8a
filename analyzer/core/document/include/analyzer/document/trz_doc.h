#pragma once
// CTrzDoc: one capture (or one decoded result) with its data store, saved
// and opened as a capture file (".hex"):
//
//   [0xFF 0xFF]              only when the store holds times
//   per byte, in order:
//     attribute  1 byte      DataAttr
//     data       1 byte
//     [time      8 bytes]    with the marker: Timestamp, little-endian
//
// No count and no end record: the number of bytes follows from the length.
// Rows are not stored; the store rebuilds them from the options.
#include "analyzer/document/comm_data.h"
#include "analyzer/document/export_settings.h"
#include "analyzer/document/rtf_file.h"
#include "analyzer/plugins/decoder_progress.h"
#include "platform/mfc/document.h"

#include <array>
#include <memory>
#include <string>

namespace analyzer {

// The document settings the document itself follows.
struct DocumentFlags {
    bool noQuestionSaveDocument = false;
    bool deleteAllowed = false;
    bool editAllowed = false;
    bool noDeleteConfirmation = false;
};

class CTrzDoc : public platform::mfc::CDocument {
public:
    // Update hints the views understand.
    enum Hint { HINT_ALL = 0, HINT_LAYOUT = 1, HINT_FONT = 2, HINT_FORMAT = 3, HINT_NEW_DATA = 4 };

    // The references must outlive the document; the options and flags are
    // read at each use. Loading and saving a capture file show their
    // progress on progress, which can cancel them.
    CTrzDoc(const StoreOptions& storeOptions, const DocumentFlags& flags, trz::plugins::Progress& progress);
    ~CTrzDoc() override;

    CCommData& GetData() { return *store_; }
    const CCommData& GetData() const { return *store_; }

    // Appends a block with one attribute and one time; length 0 takes the
    // zero-terminated text at data. False when the store is full.
    bool AddData(const std::uint8_t* data, DataAttr attribute, std::uint32_t timeLow, std::uint32_t timeHigh,
                 std::int32_t length);
    // Puts another store in; the caller owns the one returned.
    std::unique_ptr<CCommData> SwapData(std::unique_ptr<CCommData> store);

    // The document settings, as they stand now.
    const DocumentFlags& Flags() const { return flags_; }

    void SetConnected(bool connected);
    bool IsConnected() const { return connected_; }

    // Writes the whole capture file to a temporary file beside path and
    // renames it over path, so a failed or cancelled save leaves what was
    // there before. Clears the modified flag on success.
    bool SaveCaptureFile(const std::string& path);
    // Appends a capture file's records. True only when the whole file was
    // read; then the document takes the path. A file that cannot be read,
    // ends in a partial record, does not fit or whose load is cancelled
    // keeps what was read, says so (except a cancel and a file that did
    // not fit, which LoadCut tells), and leaves the document without a
    // path, so that saving it cannot replace the file with a part of it.
    bool LoadCaptureFile(const std::string& path);
    // How much of the file last loaded did not fit under the document
    // limit, in words for the user; empty when all of it fitted.
    const std::string& LoadCut() const { return loadCut_; }

    // The rows as text lines under the header's four section lines, or as
    // RTF coloured like the views (colours: sent, received, information),
    // with progress. The file is replaced only when it is complete; a
    // failure says so and leaves the old file and the modified flag. Both
    // clear the modified flag when they succeed. (trz_doc_export.cpp)
    bool ExportText(const std::string& path, const ExportSettings& settings, const TextExportHeader& header);
    bool ExportRtf(const std::string& path, const ExportSettings& settings, const RtfFont& font,
                   const std::array<std::uint32_t, 3>& colours);

    // Reading and writing through the framework's archive moves no data.
    void Serialize();

    bool OnSaveDocument(const std::string& path) override { return SaveCaptureFile(path); }
    bool SaveModified() override;

private:
    const DocumentFlags& flags_;
    trz::plugins::Progress& progress_;
    std::unique_ptr<CCommData> store_;
    bool connected_ = false;
    std::string loadCut_;
};

}  // namespace analyzer
