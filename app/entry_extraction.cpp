#include "app/entry_extraction.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "app/failure_report.h"
#include "lod/picture_bmp.h"
#include "rtl/exception.h"
#include "support/ascii.h"
#include "support/path.h"

namespace app {

namespace {

struct ExtractedFile {
  std::string name;
  support::TByteDynArray bytes;
};

// Names come from the archive, which may come from anywhere: one that names a folder, climbs
// out of the target folder or hides control bytes is not a file name to write to.
void RefuseUnsafeName(const std::string& name) {
  const bool unsafe = name.empty() || name == "." || name == ".." ||
                      name.find_first_of("\\/:") != std::string::npos ||
                      std::any_of(name.begin(), name.end(), [](char c) {
                        const auto byte = static_cast<unsigned char>(c);
                        return byte < 0x20 || byte == 0x7F;
                      });
  if (unsafe) rtl::Raise<rtl::Exception>("The entry's name is not a safe file name; it was not extracted");
}

// A picture entry that does not hold a valid picture record comes out as it is.
std::optional<support::TByteDynArray> AsBmpFile(const std::string& name, const support::TByteDynArray& data) {
  if (!support::SameTextAscii(support::PathExt(name), ".pcx")) return std::nullopt;
  try {
    return lod::BmpFileOfRecord(data);
  } catch (...) {
    return std::nullopt;
  }
}

ExtractedFile ReadEntryFile(lod::TLOD& archive, std::int32_t index) {
  const std::string name = archive.Entries[static_cast<std::size_t>(index)].NameText();
  RefuseUnsafeName(name);
  archive.Extract(index, "");
  if (std::optional<support::TByteDynArray> bmp = AsBmpFile(name, archive.LastData)) {
    return {support::ReplacePathExt(name, ".bmp"), std::move(*bmp)};
  }
  return {name, std::move(archive.LastData)};
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || support::LastDelimiter(folder, os::kPathDelimiters) == folder.size()) return folder + name;
  return folder + "\\" + name;
}

void ExtractEntry(lod::TLOD& archive, std::int32_t index, const std::string& folder) {
  const ExtractedFile file = ReadEntryFile(archive, index);
  const std::string path = PathInFolder(folder, file.name);
  if (!support::WriteNewFileBytes(path, file.bytes)) {
    rtl::Raise<rtl::Exception>("\"" + path + "\" exists already; it was not overwritten");
  }
}

std::vector<std::int32_t> AllIndexes(const lod::TLOD& archive) {
  std::vector<std::int32_t> indexes(archive.Entries.size());
  for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<std::int32_t>(i);
  return indexes;
}

}  // namespace

ExtractionCount ExtractEntries(lod::TLOD& archive, const std::string& folder, const std::vector<std::string>& names,
                               const std::function<void(const std::string& name, const std::string& why)>& report) {
  ExtractionCount count;
  const auto attempt = [&](const std::string& name, std::int32_t index) {
    try {
      ExtractEntry(archive, index, folder);
      ++count.written;
    } catch (...) {
      ++count.failed;
      report(name, FailureMessage(std::current_exception()));
    }
  };
  if (names.empty()) {
    for (const std::int32_t index : AllIndexes(archive)) attempt(archive.Entries[index].NameText(), index);
  }
  for (const std::string& name : names) {
    const int index = archive.Find(name);
    if (index < 0) {
      ++count.failed;
      report(name, "The archive holds no entry of that name");
    } else {
      attempt(name, index);
    }
  }
  return count;
}

}  // namespace app
