// The addresses of the game's web server: the home page, the world high-score page and the
// score requests all hang off one base URL ("http://host:port", no trailing slash).
#pragma once

#include <string>

namespace brinwick {

// The build's base URL (the CMake cache variable BRINWICK_SCORE_SERVER), replaced by
// settings.ini's score_server when that is not empty, and by the environment variable of the
// same name when that is set and not empty. (The headless runner's --web-host replaces all.)
std::string DefaultWebBase(const std::string& settingsServer = std::string());
// "host:port" as the headless runner takes it -> "http://host:port"; a text that already
// names a scheme is kept as it is.
std::string WebBaseFromHost(const std::string& hostPort);

std::string HomePageUrl(const std::string& base);
std::string WorldPageUrl(const std::string& base);
std::string VersionQueryUrl(const std::string& base);
// The submission of an encoded score record.
std::string SubmissionUrl(const std::string& base, const std::string& encodedRecord);

}  // namespace brinwick
