/*
 * Stores a list of files into an archive one at a time, so that one file's failure is reported and
 * the rest go on. For each file, AddFiles builds fresh settings, picks an AddRoute and calls
 * AddFile, which checks the entry's name, opens or creates the archive and runs the route through
 * a RouteContext. What the route leaves in that context decides the AddOutcome, and with it the
 * counts. An exception from AddFile goes to AddFailureText, which turns it into words for the
 * user.
 */
#include "app/batch_add.h"

#include <exception>
#include <optional>

#include "app/picture_route.h"
#include "app/plain_failure.h"
#include "app/png_route.h"
#include "app/printable_name.h"
#include "app/routes.h"
#include "app/settings.h"
#include "graphics/pcx_error.h"
#include "graphics/pcx_header.h"
#include "graphics/png/png_error.h"
#include "lod/archive/entry_record.h"
#include "lod/archive/lod.h"
#include "rtl/ascii.h"
#include "rtl/byte_reader.h"
#include "rtl/exception.h"
#include "rtl/file_stream.h"
#include "rtl/graphic_error.h"
#include "support/path.h"

namespace app {

namespace {

// A name of exactly kNameSize characters is already one too long.
constexpr std::size_t kLongestEntryName = lod::kNameSize - 1;

class ENameTooLong : public rtl::Exception {
  using rtl::Exception::Exception;
};

// The route add takes for a file: a drop's, but for the two that are add's own.
enum class AddRoute { Drop, Png, Raw };

// The raw choice is tested first, so with it a PNG file too is stored as its bytes.
AddRoute AddRouteOf(const std::string& file, bool raw) {
  if (raw) return AddRoute::Raw;
  return IsPngFileName(file) ? AddRoute::Png : AddRoute::Drop;
}

// The name the store gives the entry, where it follows from the file's name alone.
std::optional<std::string> EntryNameOf(const std::string& file, AddRoute route) {
  if (route == AddRoute::Raw) return support::PathFileName(file);
  if (route == AddRoute::Png) return PictureEntryName(file);
  // Asks the same ChooseRoute that RunAddRoute asks later, so the name checked belongs to the
  // route that will run. An object package gives no name here, so RefuseLongName lets it pass, and
  // a long name in it shows only once the route runs.
  switch (ChooseRoute(file)) {
    case Route::Raw: return support::PathFileName(file);
    case Route::Picture: return PictureEntryName(file);
    case Route::Object: return std::nullopt;
  }
  return std::nullopt;
}

void RunAddRoute(AddRoute route, RouteContext& context) {
  switch (route) {
    case AddRoute::Drop: RunRoute(ChooseRoute(context.inputPath), context); break;
    case AddRoute::Png: StorePngPicture(context); break;
    case AddRoute::Raw: StoreRawFile(context); break;
  }
}

std::string LongNameText(const std::string& entryName) {
  return "the entry's name \"" + PrintableName(entryName) + "\" has " + std::to_string(entryName.size()) +
         " characters, and at most " + std::to_string(kLongestEntryName) + " fit; rename the file";
}

// Refused before the archive is opened: the store would refuse it only after reading the file.
void RefuseLongName(const std::string& file, AddRoute route) {
  const std::optional<std::string> name = EntryNameOf(file, route);
  if (name && name->size() > kLongestEntryName) rtl::Raise<ENameTooLong>(LongNameText(*name));
}

// As a drop does, each file starts from the archive as it is on disk now: an object package
// may have moved the previous file's store to the sprite archive.
AddOutcome AddFile(const std::string& archivePath, const std::string& file, AddRoute route,
                   const TRunSettings& settings, const lod::InUseWait& wait, std::vector<std::string>& unmadeBackups) {
  // Comes before OpenOrCreateArchive, so a file refused for its name neither waits for the archive
  // nor creates a missing one.
  RefuseLongName(file, route);
  lod::TLOD archive;
  archive.WaitWhileInUse = wait;
  OpenOrCreateArchive(archive, archivePath);
  RouteContext context{settings, archive, file, support::PathFolder(os::FullPathName(archivePath)), {}};
  RunAddRoute(route, context);
  // Reached only when the route returned; if it throws, the caller's list stays as it was.
  unmadeBackups = context.unmadeBackups;
  if (context.replacedEntries.empty()) return AddOutcome::New;
  // One outcome stands for the whole file: when three entries were replaced and one backup was not
  // made, the file is ReplacedUnbacked.
  return settings.NoBackup || !unmadeBackups.empty() ? AddOutcome::ReplacedUnbacked : AddOutcome::Replaced;
}

// The PCX reader takes only even line lengths; the width of a picture that has an odd one.
std::optional<std::int32_t> OddPcxWidth(const std::string& file) {
  try {
    rtl::TFileStream stream(file, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    std::array<std::uint8_t, graphics::kPcxHeaderBytes> bytes{};
    // A file too short for a header gives no width, nor does one that cannot be opened, has
    // another manufacturer byte or has even rows; the caller then uses its general PCX text. Rows
    // of 101 bytes are odd (101 % 2 is 1), so such a file's width is returned.
    if (stream.Read(bytes.data(), graphics::kPcxHeaderBytes) < graphics::kPcxHeaderBytes) return std::nullopt;
    const graphics::PcxHeader header = graphics::ParsePcxHeader(bytes);
    if (header.manufacturer != graphics::kPcxManufacturer || header.bytesPerLine % 2 == 0) return std::nullopt;
    return header.Width();
  } catch (const rtl::Exception&) {
    return std::nullopt;
  }
}

}  // namespace

// Rethrows the failure to sort it by type, so `failure` must hold an exception. Handlers that
// return give their own text; a handler that runs to its end, as the empty last one does, leads to
// PlainFailureText.
std::string AddFailureText(const std::string& file, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ENameTooLong& e) {
    return e.Message();
  } catch (const graphics::EPcxError&) {
    // Only a file with the .pcx extension, in either letter case, gets advice about PCX; for
    // another extension the handler ends without returning.
    if (rtl::SameTextAscii(support::PathExt(file), ".pcx")) {
      if (const auto width = OddPcxWidth(file)) {
        return "the PCX picture's rows are an odd number of bytes long (it is " + std::to_string(*width) +
               " pixels wide), which PCX does not allow; save it with an even width, or as BMP";
      }
      return "this is not a PCX picture that can be read; save it again as PCX or as BMP";
    }
  } catch (const graphics::EPngError& e) {
    return "the PNG picture cannot be read: " + e.Message() + "; nothing was stored";
  } catch (const rtl::EInvalidGraphic& e) {
    return "the picture cannot be read: " + e.Message() + "; save it again as BMP";
  } catch (const rtl::EAssertionFailed&) {
    // The object route names its entries after the package's own name.
    return "an entry's name taken from the object package is longer than " + std::to_string(kLongestEntryName) +
           " characters; the package cannot be stored";
  } catch (...) {
  }
  return PlainFailureText(failure);
}

AddCount AddFiles(const std::string& archivePath, const std::vector<std::string>& files, AddChoices choices,
                  const lod::InUseWait& wait, const AddReporters& report) {
  AddCount count;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // `i` is the number of files already handled, so the first call gets 0. The call stands
    // outside the try block: an exception from it ends the whole run.
    if (report.progress) report.progress(i, files.size(), files[i]);
    TRunSettings settings;
    settings.Silent = true;
    settings.NoBackup = choices.backup.noBackup;
    settings.OverwriteBackup = choices.backup.overwriteBackup;
    settings.InputPath = files[i];
    try {
      std::vector<std::string> unmadeBackups;
      const AddOutcome outcome =
          AddFile(archivePath, files[i], AddRouteOf(files[i], choices.raw), settings, wait, unmadeBackups);
      // Counts files, not entries: a file that stores several entries adds one, under replaced as
      // soon as one of them took an old entry's place.
      ++(outcome == AddOutcome::New ? count.added : count.replaced);
      if (outcome == AddOutcome::Replaced) ++count.backedUp;
      if (report.notice) {
        for (const std::string& text : unmadeBackups) report.notice(files[i], text);
      }
      if (report.outcome) report.outcome(files[i], outcome);
    } catch (...) {
      // Called without the test the other reporters get, so the caller must always set `failure`.
      report.failure(files[i], AddFailureText(files[i], std::current_exception()));
      ++count.failed;
      if (report.outcome) report.outcome(files[i], AddOutcome::Failed);
    }
  }
  return count;
}

}  // namespace app
