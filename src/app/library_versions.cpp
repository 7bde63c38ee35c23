/*
 * Asks libzip, zlib and PCRE2 at run time for their own version strings, so the list names the
 * libraries this process is running with.
 */
#include "app/library_versions.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <zip.h>
#include <zlib.h>

namespace rav {

namespace {

std::string Pcre2Version() {
  char buffer[64] = {};
  // A negative return is an error code; the version then shows as a question mark.
  if (pcre2_config(PCRE2_CONFIG_VERSION, buffer) < 0) return "?";
  return buffer;
}

}  // namespace

std::vector<LibraryVersion> CoreLibraryVersions() {
  return {{"libzip", zip_libzip_version()}, {"zlib", zlibVersion()}, {"PCRE2", Pcre2Version()}};
}

}  // namespace rav
