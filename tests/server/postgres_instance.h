// A throw-away PostgreSQL server for the suites: initdb into a temporary folder, started on a
// unix socket in that folder (no TCP port), stopped and removed at the end. As root the server
// runs as the "postgres" account, since PostgreSQL refuses to run as root.
#pragma once

#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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
    const std::string start = runAs + bin + "/pg_ctl -D " + data + " -l " + log + " -w -o \"-k " + dir_ +
                              " -c listen_addresses='' -p 5432 -F\" start >" + dir_ + "/pg_ctl.out 2>&1";
    if (std::system(start.c_str()) != 0) return "pg_ctl start failed: " + start;
    start_ = start;
    halt_ = runAs + bin + "/pg_ctl -D " + data + " -m fast -w stop >" + dir_ + "/pg_ctl.out 2>&1";
    stop_ = runAs + bin + "/pg_ctl -D " + data + " -m immediate -w stop >/dev/null 2>&1";
    return {};
  }

  // Stops the server as an administrator would (its sessions are ended), keeping its data, and
  // starts it again; true when pg_ctl did so.
  bool Halt() { return !halt_.empty() && std::system(halt_.c_str()) == 0; }
  bool Resume() { return !start_.empty() && std::system(start_.c_str()) == 0; }

  // Every process of the server stopped (SIGSTOP) or let go on (SIGCONT): a database that
  // takes connections and queries and answers none. True when the server was found.
  bool Freeze(bool frozen) {
    std::ifstream pidFile(dir_ + "/data/postmaster.pid");
    pid_t main = 0;
    if (!(pidFile >> main) || main <= 0) return false;
    std::vector<pid_t> all{main};
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(e.path() / "stat");
      std::string line;
      std::getline(stat, line);
      const size_t close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state;
      pid_t parent = 0;
      if (rest >> state >> parent && parent == main) all.push_back(static_cast<pid_t>(std::stol(name)));
    }
    for (pid_t p : all) kill(p, frozen ? SIGSTOP : SIGCONT);
    return true;
  }

  void Stop() {
    if (!stop_.empty()) Freeze(false);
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
