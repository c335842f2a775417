// The web addresses, built from the one base URL.
#include "common/web_address.h"

#include <cstdlib>

#ifndef BRINWICK_SCORE_SERVER_DEFAULT
#define BRINWICK_SCORE_SERVER_DEFAULT "http://127.0.0.1:8080"
#endif

namespace brinwick {

namespace {

std::string Trimmed(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

std::string DefaultWebBase(const std::string& settingsServer) {
  const char* env = std::getenv("BRINWICK_SCORE_SERVER");
  if (env != nullptr && *env != '\0') return Trimmed(env);
  if (!settingsServer.empty()) return Trimmed(settingsServer);
  return Trimmed(BRINWICK_SCORE_SERVER_DEFAULT);
}

std::string WebBaseFromHost(const std::string& hostPort) {
  if (hostPort.find("://") != std::string::npos) return Trimmed(hostPort);
  return Trimmed("http://" + hostPort);
}

std::string HomePageUrl(const std::string& base) { return base + "/"; }

std::string WorldPageUrl(const std::string& base) { return base + "/cgi/version.pl?prg=Brinwick&show&type=0"; }

std::string VersionQueryUrl(const std::string& base) { return base + "/cgi/version.pl?version&prg=Brinwick"; }

std::string SubmissionUrl(const std::string& base, const std::string& encodedRecord) {
  return base + "/cgi/version.pl?hs&prg=Brinwick&inf=" + encodedRecord;
}

}  // namespace brinwick
