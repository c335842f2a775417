// A throw-away PostgreSQL server for the suites, started by server/throwaway_postgres.sh (the
// same helper the load and fault scripts use): a temporary folder, a unix socket in it (no TCP
// port), stopped and removed at the end. The script's path is BRINWICK_THROWAWAY_POSTGRES, a
// definition the suite's CMake list gives.
#pragma once

#include <libpq-fe.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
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

  // Empty on success, else what failed (the script's own message is in its output file).
  std::string Start() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brinwick-pg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return "no temporary folder";
    dir_ = pattern;
    if (!Run("start")) return "the throwaway server did not start: " + Output();
    started_ = true;
    return {};
  }

  // Stops the server as an administrator would (its sessions are ended), keeping its data, and
  // starts it again; true when pg_ctl did so.
  bool Halt() { return started_ && Run("halt"); }
  bool Resume() { return started_ && Run("resume"); }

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
    if (started_) {
      Freeze(false);
      Run("stop");
    }
    started_ = false;
    if (!dir_.empty()) {
      std::filesystem::remove_all(dir_);
      std::filesystem::remove(dir_ + ".out");
    }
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
  // Runs one command of the script on this server's folder; its output goes beside the folder.
  bool Run(const char* command) {
    const std::string cmd =
        std::string("sh '") + BRINWICK_THROWAWAY_POSTGRES + "' " + command + " '" + dir_ + "' >'" + dir_ + ".out' 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  std::string Output() const {
    std::string text;
    if (FILE* f = std::fopen((dir_ + ".out").c_str(), "r")) {
      char buffer[512];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  }

  std::string dir_;
  bool started_ = false;
  int databases_ = 0;
};

}  // namespace server_test
