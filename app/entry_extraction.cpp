#include "app/entry_extraction.h"

#include <exception>

#include "app/entry_selection.h"
#include "app/failure_report.h"
#include "app/plain_failure.h"
#include "graphics/png/png_error.h"
#include "lod/archive/archive_hold.h"
#include "lod/archive/data_range.h"
#include "lod/archive/entry_file_name.h"
#include "lod/diagnosis/record_soundness.h"
#include "lod/picture/picture_bmp.h"
#include "lod/png/picture_png.h"
#include "rtl/exception.h"
#include "rtl/stream.h"
#include "support/path.h"

namespace app {

namespace {

struct ExtractedFile {
  std::string name;
  support::TByteDynArray bytes;
  std::vector<lod::RecordFault> faults;
};

// Names come from the archive, which may come from anywhere: one that names a folder, climbs
// out of the target folder or hides control bytes is not a file name to write to.
void RefuseUnsafeName(const std::string& name) {
  if (const auto why = lod::WhyNotPlainFileName(name)) {
    rtl::Raise<rtl::Exception>("The entry's name is not a plain file name (" + *why + "); it was not extracted");
  }
}

// A sound picture record becomes the picture file it is extracted as; one that is no record is
// damaged, as check says.
void ConvertPicture(ExtractedFile& extracted, bool png) {
  try {
    if (png) {
      extracted.bytes = lod::PngFileOfRecord(extracted.bytes);
      extracted.name = support::ReplacePathExt(extracted.name, ".png");
    } else {
      extracted.bytes = lod::BmpFileOfRecord(extracted.bytes);
      extracted.name = lod::EntryFileName(extracted.name);
    }
  } catch (const graphics::EPngError& failure) {
    // A sound record PNG cannot hold (no pixels), which BMP can: not damage.
    rtl::Raise<rtl::Exception>(failure.Message() + "; it was not extracted (without --png it becomes a BMP file)");
  } catch (const rtl::Exception& failure) {
    extracted.faults.push_back(lod::NotPictureRecord(failure.Message()));
  }
}

// Each entry is checked as check does, so that a damaged one is never written as if sound.
ExtractedFile ReadEntryFile(rtl::TStream& file, std::int64_t fileSize, const lod::TLodEntry& entry, bool png) {
  ExtractedFile extracted{entry.NameText(), {}, {}};
  RefuseUnsafeName(extracted.name);
  extracted.bytes.reserve(static_cast<std::size_t>(lod::BackedLength(entry, fileSize)));
  extracted.faults = lod::ReadRecordData(file, fileSize, entry, lod::AppendingTo(extracted.bytes));
  if (extracted.faults.empty() && lod::IsPictureEntryName(extracted.name)) ConvertPicture(extracted, png);
  return extracted;
}

std::string FaultsText(const std::vector<lod::RecordFault>& faults) {
  std::string text;
  for (const lod::RecordFault& fault : faults) text += (text.empty() ? "" : ", and ") + fault.text;
  return "The entry is damaged: " + text;
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || support::LastDelimiter(folder, os::kPathDelimiters) == folder.size()) return folder + name;
  return folder + "\\" + name;
}

// A damaged entry fails; with `damaged` what could be read of it is written first, for salvage.
void ExtractEntry(rtl::TStream& file, std::int64_t fileSize, const lod::TLodEntry& entry, const std::string& folder,
                  ExtractionChoices choices) {
  const ExtractedFile extracted = ReadEntryFile(file, fileSize, entry, choices.png);
  const bool sound = extracted.faults.empty();
  if (!sound && !choices.damaged) rtl::Raise<rtl::Exception>(FaultsText(extracted.faults) + "; it was not extracted");
  const std::string path = PathInFolder(folder, extracted.name);
  if (choices.overwrite) {
    support::ReplaceFileBytes(path, extracted.bytes);
  } else if (!support::WriteNewFileBytes(path, extracted.bytes)) {
    rtl::Raise<rtl::Exception>("\"" + ShownPath(path) + "\" exists already; it was kept (--overwrite replaces it)");
  }
  if (!sound) {
    rtl::Raise<rtl::Exception>(FaultsText(extracted.faults) + "; what could be read was written to \"" +
                               ShownPath(path) + "\"");
  }
}

}  // namespace

ExtractionCount ExtractEntries(lod::TLOD& archive, const std::string& folder, const std::vector<std::string>& names,
                               ExtractionChoices choices, const EntryReporter& report, const EntryReporter& note) {
  ExtractionCount count;
  // Every entry is read through the run's one hold, so all come from one state of the archive.
  lod::ArchiveHold hold(archive, lod::HoldKind::Reading);
  rtl::TStream& file = hold.File();
  const std::int64_t fileSize = file.Size();
  EntrySelection selection;
  if (names.empty()) {
    for (std::size_t i = 0; i < archive.Entries.size(); ++i) selection.indexes.push_back(i);
  } else {
    selection = SelectEntries(archive, names);
  }
  for (const EntrySelection::PictureAlias& alias : selection.aliases) note(alias.given, PictureAliasText(alias.entry));
  for (const std::size_t index : selection.indexes) {
    const lod::TLodEntry& entry = archive.Entries[index];
    try {
      ExtractEntry(file, fileSize, entry, folder, choices);
      ++count.written;
    } catch (...) {
      ++count.failed;
      report(entry.NameText(), PlainFailureText(std::current_exception()));
    }
  }
  for (const std::string& given : selection.unmatched) {
    ++count.failed;
    report(given, NothingFoundText(given));
  }
  return count;
}

}  // namespace app
