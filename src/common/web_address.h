// The addresses of the game's web server: the home page, the world high-score page and the
// score requests all hang off one base URL ("http://host:port", no trailing slash).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace brinwick {

// The base URL from its sources, given from the weakest to the strongest: the last one that is
// not empty wins, trailing slashes trimmed. Empty when every source is: this copy then has no
// score server, does not offer to send a score and opens no web page.
std::string ResolveWebBase(std::initializer_list<std::string_view> weakestFirst);
// The program's base URL: the build's (the CMake cache variable BRINWICK_SCORE_SERVER, empty by
// default), replaced by settings.ini's score_server when that is not empty, and by the
// environment variable of the same name when that is set and not empty. (The headless runner's
// --web-host replaces all.)
std::string DefaultWebBase(const std::string& settingsServer = std::string());
// True when the base names a server.
inline bool HasWebServer(const std::string& base) { return !base.empty(); }
// "host:port" as the headless runner takes it -> "http://host:port"; a text that already
// names a scheme is kept as it is.
std::string WebBaseFromHost(const std::string& hostPort);

// The text of the message shown instead of a web page when there is no server.
inline constexpr const char* kNoScoreServerMessage =
    "This copy of Brinwick has no score server set, so there is no web page to open.\n"
    "Set BRINWICK_SCORE_SERVER to the server's address (http://host:port) to use one.";

// The text of the message that gives the address when no browser could be asked to open it.
std::string UnopenedAddressMessage(const std::string& url);

std::string HomePageUrl(const std::string& base);
std::string WorldPageUrl(const std::string& base);
std::string VersionQueryUrl(const std::string& base);
// The submission of an encoded score record.
std::string SubmissionUrl(const std::string& base, const std::string& encodedRecord);

}  // namespace brinwick
