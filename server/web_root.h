// The browser page the server hands out: every file of one folder, read once at the start and
// kept with its gzip form and its ETag, served under one path (/play/ by default).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "service.h"

namespace scores {

struct WebFile {
  std::string type;     // Content-Type
  std::string plain;    // the file's bytes
  std::string gzipped;  // its gzip form; empty when that is not smaller
  std::string etag;     // quoted, from the plain bytes
};

class WebRoot {
 public:
  // Reads every file under `folder` (names starting with a dot, and what is inside folders so
  // named, are left out) to serve them under `path`, which starts and ends with '/'. Null with
  // the reason in *error when the folder cannot be read or has no index.html.
  static std::unique_ptr<WebRoot> Load(const std::string& folder, const std::string& path, std::string* error);

  // Whether `target` (path and query as sent) is under the page's path, or the path without
  // its last slash.
  bool Serves(const std::string& target) const;

  // The answer to a GET or HEAD of `target`: the file (gzipped when `acceptEncoding` takes gzip
  // and that is smaller), 304 when `ifNoneMatch` names its ETag, 301 to the path for the path
  // without its slash, 404 for a name that is not in the folder. The body of a file's answer
  // points into this object, which must outlive the answer.
  Response Answer(const std::string& target, const std::string& acceptEncoding, const std::string& ifNoneMatch) const;

  size_t Files() const { return files_.size(); }

 private:
  std::string path_;
  std::map<std::string, WebFile> files_;  // by name under the path ("index.html", "brinwick.js")
};

// The Content-Type of a file of the page, by its name's ending.
std::string WebType(const std::string& name);
// Whether an Accept-Encoding header's value takes gzip (a q of 0 refuses it).
bool AcceptsGzip(const std::string& acceptEncoding);
// Whether an If-None-Match header's value names `etag` (or is "*").
bool MatchesEtag(const std::string& ifNoneMatch, const std::string& etag);

}  // namespace scores
