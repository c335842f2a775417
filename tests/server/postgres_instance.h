// A throw-away PostgreSQL server for the suites: initdb into a temporary folder, started on a
// unix socket in that folder (no TCP port), stopped and removed at the end. As root the server
// runs as the "postgres" account, since PostgreSQL refuses to run as root.
#pragma once

#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace server_test {

class PostgresInstance {
 public:
  PostgresInstance() = default;
  ~PostgresInstance() { Stop(); }
  PostgresInstance(const PostgresInstance&) = delete;
  PostgresInstance& operator=(const PostgresInstance&) = delete;

  // Empty on success, else what failed.
  std::string Start() {
    const std::string bin = BinDir();
    if (bin.empty()) return "no PostgreSQL server programs (initdb) under /usr/lib/postgresql";
    std::string pattern = (std::filesystem::temp_directory_path() / "brinwick-pg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return "no temporary folder";
    dir_ = pattern;
    std::string runAs;
    if (geteuid() == 0) {
      const passwd* pw = getpwnam("postgres");
      if (pw == nullptr) return "running as root and there is no postgres account";
      if (chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) return "cannot hand the folder to postgres";
      runAs = "runuser -u postgres -- ";
    }
    const std::string data = dir_ + "/data", log = dir_ + "/log";
    const std::string initdb = runAs + bin + "/initdb -D " + data +
                               " -A trust -U brinwick -E UTF8 --locale=C --no-sync >" + dir_ + "/initdb.out 2>&1";
    if (std::system(initdb.c_str()) != 0) return "initdb failed: " + initdb;
    const std::string start = runAs + bin + "/pg_ctl -D " + data + " -l " + log + " -w -t 300 -o \"-k " + dir_ +
                              " -c listen_addresses='' -p 5432 -F\" start >" + dir_ + "/pg_ctl.out 2>&1";
    if (std::system(start.c_str()) != 0) return "pg_ctl start failed: " + start + "\n" + ReadFile(log);
    start_ = start;
    halt_ = runAs + bin + "/pg_ctl -D " + data + " -m fast -w -t 300 stop >" + dir_ + "/pg_ctl.out 2>&1";
    stop_ = runAs + bin + "/pg_ctl -D " + data + " -m immediate -w -t 300 stop >/dev/null 2>&1";
    return {};
  }

  // Stops the server as an administrator would (its sessions are ended), keeping its data, and
  // starts it again; true when pg_ctl did so.
  bool Halt() { return !halt_.empty() && std::system(halt_.c_str()) == 0; }
  bool Resume() { return !start_.empty() && std::system(start_.c_str()) == 0; }

  void Stop() {
    if (!stop_.empty()) (void)!std::system(stop_.c_str());
    stop_.clear();
    start_.clear();
    halt_.clear();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    dir_.clear();
  }

  // The libpq URI of a database of this server.
  std::string Uri(const std::string& database) const {
    std::string host;
    for (char c : dir_) host += c == '/' ? std::string("%2F") : std::string(1, c);
    return "postgresql://brinwick@/" + database + "?host=" + host + "&port=5432";
  }

  // A new empty database; empty on failure.
  std::string NewDatabase() {
    const std::string name = "t" + std::to_string(++databases_);
    PGconn* c = PQconnectdb(Uri("postgres").c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
      PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
      ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
    PQfinish(c);
    return ok ? Uri(name) : std::string();
  }

 private:
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::string BinDir() {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
      if (std::filesystem::exists(e.path() / "bin/initdb")) found.push_back((e.path() / "bin").string());
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.back();
  }

  std::string dir_;
  std::string start_, halt_;
  std::string stop_;
  int databases_ = 0;
};

}  // namespace server_test
