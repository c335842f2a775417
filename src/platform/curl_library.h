// libcurl, loaded when the first request is made rather than with the program: the game's start
// then links none of it (it and its own libraries are a third of the program's), and a player who
// never sends a score never loads it.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

#include "platform/http.h"

namespace plat {

// The few functions of libcurl the client calls, found in the library named `soname`. Loading
// it (and curl_global_init) happens once, on construction; a library that cannot be loaded or
// lacks a function leaves every pointer null and says why in error().
class CurlLibrary {
 public:
  explicit CurlLibrary(const char* soname);
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;

  // libcurl.so.4, loaded at the first call (any thread); it stays loaded until the process ends.
  static const CurlLibrary& Default();

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;

 private:
  std::string error_;
};

// The libcurl client of http.h on the given library (CreateCurlHttp's is Default()). A library
// that did not load fails every request as NoConnection, its message saying why.
std::unique_ptr<Http> CreateCurlHttpOn(const CurlLibrary& library, const HttpLimits& limits, bool loopbackOnly);

}  // namespace plat
