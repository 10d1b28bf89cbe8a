// What the frame's tools take from a data view: the checksum of its
// selection and the source of a print job.
#include "analyzer/document/checksum.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/ui/views/trz_view.h"

namespace analyzer {

void CTrzView::ComputeChecksum(int type, std::uint8_t* result, int& length) const
{
    length = 0;
    std::int32_t first = 0;
    std::int32_t end = 0;
    GetSelection(first, end);
    const ChecksumResult checksum = analyzer::ComputeChecksum(type, GetData(), first, end);
    for (int i = 0; i < checksum.length; ++i)
        result[i] = checksum.bytes[static_cast<std::size_t>(i)];
    length = checksum.length;
}

PrintSource CTrzView::GetPrintSource() const
{
    PrintSource source;
    source.store = &GetData();
    source.format = Shared().DataFormat();
    source.hexAddresses = Shared().HexadecimalAddresses();
    source.bytesPerRow = bytesPerRow_;
    if (const CTrzDoc* document = GetDocument()) {
        source.pathName = document->GetPathName();
        source.title = document->GetTitle();
    }
    return source;
}

}  // namespace analyzer
