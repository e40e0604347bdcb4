#pragma once

#include <cstdint>

#include "lod/archive/entry_record.h"
#include "rtl/stream.h"
#include "support/file_io.h"

namespace lod {

// The entry's data, exactly its Size bytes. What the source does not give is zero, as a cut
// file has always been read. Only up to the archive's own size, though: beyond it a few bytes
// of table could claim gigabytes of zeros.
support::TByteDynArray ReadEntryData(rtl::TStream& file, const TLodEntry& entry);

}  // namespace lod
