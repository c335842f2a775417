// Picks the store by the scheme of its URL.
#include "store.h"

namespace scores {

std::unique_ptr<Store> OpenStore(const std::string& url, std::string* error) {
  if (url.rfind("sqlite:", 0) == 0) {
    const std::string path = url.substr(7);
    if (path.empty()) {
      *error = "sqlite: needs a file path";
      return nullptr;
    }
    return OpenSqliteStore(path, error);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return OpenPostgresStore(url, error);
  *error = "unknown database URL (sqlite:PATH or postgresql://...): " + url;
  return nullptr;
}

}  // namespace scores
