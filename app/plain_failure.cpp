/*
 * Turns a caught exception into one line of text for the user. PlainFailureText rethrows it to
 * learn its type, then answers with a fixed sentence, with the system error code put into words by
 * SystemWords, or with the exception's own message. Messages are flattened by OneLine, and paths
 * go through ShownPath.
 */
#include "app/plain_failure.h"

#include <new>

#include "app/printable_name.h"
#include "os/os.h"
#include "rtl/exception.h"
#include "support/os_error.h"

namespace app {

namespace {

// The end of a system text loses its spaces and full stop too.
std::string OneLine(const std::string& text) {
  std::string line = OneLineText(text);
  while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
  return line;
}

}  // namespace

std::string OneLineText(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      // A space is added only after text that does not already end in one, so "a\r\n\r\nb" becomes
      // "a b" and leading breaks vanish.
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // This must come last: run earlier, it would turn line breaks into "\x0D" and "\x0A" before the
  // loop could make spaces of them.
  return PrintableName(line);
}

namespace {

std::string SystemWords(std::uint32_t code) {
  // With code 0 there is no failure for ErrorText to describe, so a general sentence stands in.
  if (code == 0) return "a call to the system failed";
  if (code == os::kErrorFileNotFound || code == os::kErrorPathNotFound) return "there is no such file or folder";
  if (code == os::kErrorAccessDenied) return "access is denied";
  if (code == os::kErrorSharingViolation) return "it is in use by another program; close it there and try again";
  if (code == os::kErrorFileExists || code == os::kErrorAlreadyExists) return "a file of that name is in the way";
  if (code == os::kErrorInvalidName) return "the name is not valid here";
  if (code == os::kErrorNotRegularFile) return "it is not a regular file";
  if (code == os::kErrorFileTooLarge) return "the file would be larger than the system allows";
  // OneLine cuts the closing full stop so that the code can follow: "Some text." with code 1234
  // gives "Some text (system error 1234)".
  return OneLine(os::ErrorText(code)) + " (system error " + std::to_string(code) + ")";
}

}  // namespace

std::string ShownPath(const std::string& path) {
  std::string shown = PrintableName(path);
  for (char& c : shown) {
    if (c == '\\' || c == '/') c = os::ShownSeparator();
  }
  return shown;
}

std::string PlainFailureText(const std::exception_ptr& failure) {
  try {
    // The pointer must not be null. Handlers are tried from top to bottom, so narrower types stand
    // above broader ones: below std::exception, the std::bad_alloc handler would never run.
    std::rethrow_exception(failure);
  } catch (const support::EOSError& e) {
    const std::string words = SystemWords(e.OSErrorCode);
    return e.Path.empty() ? words : "\"" + ShownPath(e.Path) + "\": " + words;
  } catch (const rtl::EFileInUse&) {
    return "it is in use by another program; close it there and try again";
  } catch (const rtl::EFOpenError& e) {
    // The whole message goes through ShownPath, so slashes anywhere in it take this system's
    // separator.
    return OneLine(ShownPath(e.Message()));
  } catch (const rtl::EReadError&) {
    return "it could not be read whole: it ends early or is damaged";
  } catch (const rtl::EWriteError&) {
    return "it could not be written: the disk may be full";
  } catch (const rtl::EOutOfMemory&) {
    return "there is not enough memory";
  } catch (const rtl::Exception& e) {
    return OneLine(e.Message());
  } catch (const std::bad_alloc&) {
    return "there is not enough memory";
  } catch (const std::exception& e) {
    return OneLine(e.what());
  } catch (...) {
    return "an unknown failure";
  }
}

}  // namespace app
