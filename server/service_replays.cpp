// The score service's replay requests: POST /cgi/replay?p=TOKEN, GET /scores.json and
// GET /replay/ID.replay.
#include <ctime>
#include <fstream>
#include <sstream>

#include "replay_proof.h"
#include "service.h"

namespace scores {

namespace {

// Leaves contentType at the default of Response; the callers that send JSON or a file build their
// own Response instead.
Response Text(int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body) + "\n";
  return r;
}

// Bytes of a stored text (single bytes, read as Latin-1) as a JSON string.
std::string JsonText(const std::string& bytes) {
  std::string out = "\"";
  // Read as unsigned, or a byte from 0x80 up could turn negative where char is signed and be taken
  // for a control character.
  for (unsigned char b : bytes) {
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b < 0x20 || b == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", b);
      out += esc;
    } else if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      // Latin-1 bytes equal their code points, so two UTF-8 bytes hold each: 0xE9 becomes 0xC3
      // 0xA9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out + "\"";
}

std::string IsoTime(int64_t when) {
  const std::time_t t = static_cast<std::time_t>(when);
  std::tm tm{};
  // gmtime_r fills the caller's tm, not a static one that request threads would share. A time of 0
  // gives 1970-01-01T00:00:00Z.
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// The value of `key` in a raw query ("p=ABC&x"), empty when missing; `count` how often it came.
std::string QueryValue(const std::string& query, const std::string& key, int* count) {
  std::string value;
  *count = 0;
  std::istringstream items(query);
  std::string item;
  while (std::getline(items, item, '&')) {
    const size_t eq = item.find('=');
    // Without a '=' eq is npos, so substr takes the whole item: a bare "x" counts as key x with an
    // empty value.
    if (item.substr(0, eq) != key) continue;
    ++*count;
    // The last one wins when a key is repeated. Nothing is percent-decoded.
    value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
  }
  return value;
}

}  // namespace

// True means that *out holds the answer, errors included; false leaves *out untouched and the
// request unanswered.
bool Service::HandleReplays(const Request& request, const std::string& path, const std::string& query, Response* out) {
  if (path == "/cgi/replay") {
    if (request.method != "POST") {
      *out = Text(405, "a replay is sent with POST");
      return true;
    }
    int count = 0;
    const std::string token = QueryValue(query, "p", &count);
    if (!prover_) *out = Text(404, "replays are not taken here");
    else if (count != 1) *out = Text(400, "give the record's token once, as p=TOKEN");
    else *out = prover_->Upload(token, request.body);
    return true;
  }
  if (request.method != "GET" && request.method != "HEAD") return false;
  if (path == "/scores.json") {
    int count = 0;
    // A bare "proven" turns the filter on as "proven=1" does; only a missing key or the value 0
    // leaves it off.
    const std::string proven = QueryValue(query, "proven", &count);
    *out = ScoresJson(count > 0 && proven != "0");
    return true;
  }
  if (path.rfind("/replay/", 0) == 0) {
    *out = Download(path);
    return true;
  }
  return false;
}

Response Service::ScoresJson(bool provenOnly) {
  // Without a prover the filter is dropped and the full table comes back, each entry marked as not
  // proven.
  const std::optional<std::vector<Entry>> top = store_.TopEntries(100, provenOnly && prover_);
  // No list means the database failed; an empty table is still a list and gives an empty array.
  if (!top) return Text(503, "cannot read the table now");
  std::string json = "[";
  for (size_t i = 0; i < top->size(); ++i) {
    const Entry& e = (*top)[i];
    // Needs the prover too, since Download answers 404 without one and the link would lead
    // nowhere.
    const bool proven = prover_ != nullptr && e.proof == ProofProven;
    json += i == 0 ? "\n" : ",\n";
    json += "{\"name\":" + JsonText(e.name) + ",\"score\":" + std::to_string(e.score) + ",\"date\":\"" +
            IsoTime(e.when) + "\",\"proven\":" + (proven ? "true" : "false") +
            ",\"replay\":" + (proven ? "\"/replay/" + std::to_string(e.id) + ".replay\"" : std::string("null")) + "}";
  }
  json += "\n]\n";
  Response r;
  r.contentType = "application/json";
  r.body = std::move(json);
  return r;
}

Response Service::Download(const std::string& path) {
  // /replay/ID.replay, ID a plain decimal number.
  const std::string name = path.substr(8);
  const size_t dot = name.find(".replay");
  const std::string number = name.substr(0, dot);
  // Eighteen digits always fit an int64_t, so stoll below cannot throw. The first ".replay" must
  // end the name: "12.replay.replay" is refused, as dot + 7 is 9 and the size 16.
  bool digits = !number.empty() && number.size() <= 18 && dot != std::string::npos && dot + 7 == name.size();
  for (char c : number) digits = digits && c >= '0' && c <= '9';
  if (!digits || !prover_) return Text(404, "not found");
  const int64_t id = std::stoll(number);
  const std::optional<Entry> entry = store_.EntryById(id);
  // A queued or failed replay gets the same answer as an unknown number.
  if (!entry || entry->proof != ProofProven) return Text(404, "no proven replay of that number");
  const std::filesystem::path file = prover_->ProvenFile(id);
  std::ifstream in(file, std::ios::binary);
  if (file.empty() || !in) return Text(404, "the replay is not kept here");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Response r;
  r.contentType = "application/octet-stream";
  r.body = bytes.str();
  if (r.body.size() > kMaxReplayBytes) return Text(500, "the kept replay is damaged");
  return r;
}

}  // namespace scores
