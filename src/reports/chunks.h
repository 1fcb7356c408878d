#pragma once

#include "core/result.h"
#include "db/result_set.h"

#include <functional>
#include <optional>

namespace tarvo::reports {

// Long lists are read in key-ordered chunks so that neither the server nor
// the program holds the whole result: fetch gets the last row of the chunk
// before (none at first) and returns the next chunk, ordered by the same key
// and limited to chunkSize rows; take lays each chunk out before the next is
// read. Returns the number of rows read; a failed read ends the run with the
// server's reason.
inline core::Result<qint64> readChunks(
    int chunkSize, const std::function<core::Result<db::ResultSet>(const db::Row* last)>& fetch,
    const std::function<void(const db::ResultSet&)>& take) {
    qint64 count = 0;
    db::ResultSet previous;
    bool first = true;
    for (;;) {
        std::optional<db::Row> last;
        if (!first) {
            last = previous.row(previous.size());
        }
        auto chunk = fetch(last ? &*last : nullptr);
        if (!chunk) {
            return std::unexpected(chunk.error());
        }
        first = false;
        count += chunk->size();
        take(*chunk);
        if (chunk->size() < chunkSize) {
            return count;
        }
        previous = std::move(*chunk);
    }
}

}  // namespace tarvo::reports
