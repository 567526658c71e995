/*
 * Reads and writes raster files on top of the text scanner and text writer. A reader is opened,
 * passes the header with skipHeader or readHeader, then alternates atEnd and readRecord until it
 * is closed. The dialect given at opening sets the line end and number range for every later step.
 * A writer is created, takes the header and then records, and ends with either closeRaster or
 * abandonRaster.
 */
#include "RasterFile.hpp"

#include "FileNames.hpp"
#include "RecordTexts.hpp"

namespace pixelmoor {

int openRaster(RasterReader& r, const std::string& path, RasterDialect dialect) {
    r.dialect = dialect;
    r.error = IoError::None;
    return openScanner(r.scanner, resolveIgnoringCase(path));
}

IoError skipHeader(RasterReader& r) { return r.error = skipLine(r.scanner, r.dialect.lineEnd); }

IoError readHeader(RasterReader& r, std::int32_t& width, std::int32_t& height) {
    std::int64_t w = 0, h = 0;
    // Both stay 0 unless both numbers parse: a good width followed by a bad height still reports 0
    // and 0.
    width = height = 0;
    if (failed(r.error = scanNumber(r.scanner, r.dialect.min, r.dialect.max, w))) return r.error;
    if (failed(r.error = scanNumber(r.scanner, r.dialect.min, r.dialect.max, h))) return r.error;
    width = std::int32_t(w);
    height = std::int32_t(h);
    return r.error = skipLine(r.scanner, r.dialect.lineEnd);
}

// The returned flag does not tell of a failure; that goes to r.error, which is left alone
// otherwise.
bool atEnd(RasterReader& r) {
    IoError e = IoError::None;
    const bool end = skipBlanksToEnd(r.scanner, e);
    if (failed(e)) r.error = e;
    return end;
}

IoError readRecord(RasterReader& r, RasterRecord& record) {
    std::int64_t v[3] = {0, 0, 0};
    // Tries the whole line at once. On false, the loop below reads all three numbers afresh, so it
    // relies on the scanner still standing at the record's start.
    if (scanLineInPlace(r.scanner, r.dialect.lineEnd, 3, r.dialect.min, r.dialect.max, v)) {
        record = RasterRecord{std::int32_t(v[0]), std::int32_t(v[1]), std::int32_t(v[2])};
        return r.error = IoError::None;
    }
    for (auto& f : v)
        if (failed(r.error = scanNumber(r.scanner, r.dialect.min, r.dialect.max, f))) return r.error;
    // Set before the line end is skipped, so a failure there leaves the new values in record.
    record = RasterRecord{std::int32_t(v[0]), std::int32_t(v[1]), std::int32_t(v[2])};
    return r.error = skipLine(r.scanner, r.dialect.lineEnd);
}

void closeRaster(RasterReader& r) { closeScanner(r.scanner); }

int createRaster(RasterWriter& w, const std::string& path, WriteMode mode) {
    return createText(w.out, path, mode);
}

int writeHeader(RasterWriter& w, std::int64_t width, std::int64_t height) {
    writeInt(w.out, width);
    writeChar(w.out, ' ');
    writeInt(w.out, height);
    return writeLineEnd(w.out);
}

int writeRecord(RasterWriter& w, std::int64_t x, std::int64_t y, std::int64_t index) {
    TextWriter& out = w.out;
    // appendRecord is given no limit, so kRecordRoom bytes must be free before it writes.
    if (kWriteBufferSize - out.used < kRecordRoom)
        if (int e = textwriter_detail::drain(out)) return e;
    char* const p = out.buffer.get() + out.used;
    out.used += std::size_t(appendRecord(p, x, y, index) - p);
    return out.error;
}

int closeRaster(RasterWriter& w) { return closeText(w.out); }

void abandonRaster(RasterWriter& w) { abandonText(w.out); }

}  // namespace pixelmoor
