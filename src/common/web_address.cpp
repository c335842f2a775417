// The web addresses, built from the one base URL.
#include "common/web_address.h"

#include <cstdlib>
#include <utility>

// The build's score server; empty when the build names none.
#ifndef BRINWICK_SCORE_SERVER_DEFAULT
#define BRINWICK_SCORE_SERVER_DEFAULT ""
#endif

namespace brinwick {

namespace {

std::string Trimmed(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

std::string ResolveWebBase(std::initializer_list<std::string_view> weakestFirst) {
  std::string base;
  for (std::string_view source : weakestFirst) {
    std::string trimmed = Trimmed(std::string(source));
    // Tested after trimming, so a source holding only slashes counts as unset and leaves the
    // weaker one in place.
    if (!trimmed.empty()) base = std::move(trimmed);
  }
  return base;
}

std::string DefaultWebBase(const std::string& settingsServer) {
  const char* env = std::getenv("BRINWICK_SCORE_SERVER");
  // getenv gives null for an unset variable, and a string_view must not be built from null; the
  // empty text is passed over instead.
  return ResolveWebBase({BRINWICK_SCORE_SERVER_DEFAULT, settingsServer, env != nullptr ? env : ""});
}

std::string WebBaseFromHost(const std::string& hostPort) {
  // A base that already has a scheme gets no second one, only the trimming.
  if (hostPort.find("://") != std::string::npos) return Trimmed(hostPort);
  return Trimmed("http://" + hostPort);
}

std::string UnopenedAddressMessage(const std::string& url) {
  return "No web browser could be started to open this page. Its address is:\n\n" + url +
         "\n\nCopy it into a browser to see the page.";
}

std::string HomePageUrl(const std::string& base) { return base + "/"; }

std::string WorldPageUrl(const std::string& base) { return base + "/cgi/version.pl?prg=Brinwick&show&type=0"; }

std::string VersionQueryUrl(const std::string& base) { return base + "/cgi/version.pl?version&prg=Brinwick"; }

std::string SubmissionUrl(const std::string& base, const std::string& encodedRecord) {
  return base + "/cgi/version.pl?hs&prg=Brinwick&inf=" + encodedRecord;
}

}  // namespace brinwick
