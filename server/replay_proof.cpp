// The replay uploads, their queue, and the verifier processes with their limits.
#include "replay_proof.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "common/replay_file.h"
#include "online/score_code.h"

namespace scores {

namespace {

// A response with the body as one line, its line end added here.
Response Text(int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body) + "\n";
  return r;
}

// Frames at most in a minute of play: a frame is drawn at least 6 ms after the last.
constexpr uint64_t kFramesPerMinute = 60 * 1000 / 6;

// Writes beside the target and then renames, so a file under its final name is whole. A failure to
// open or write leaves the stream in a failed state, which the test after flush catches. The inner
// block closes the file before the rename. A failed write can leave the .tmp file behind.
bool WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  return !ec;
}

#if defined(__x86_64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kAuditArch = 0;
#endif

// In the child, between fork and exec (async-signal-safe calls only): sockets of any family but
// AF_UNIX fail with EACCES from here on, for the process and whatever it runs.
void ForbidNetwork() {
  // The filter compares system call numbers, which belong to one architecture, so it is installed
  // just for those named above.
  if (kAuditArch == 0) return;
  // The architecture is tested first, as the same number means another call elsewhere; a mismatch
  // kills the process. A call other than socket jumps three ahead to ALLOW. For socket, the first
  // argument decides: AF_UNIX skips the error and is allowed, another family gets EACCES.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_UNIX, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // The kernel takes a filter from an unprivileged process only after this is set. The filter then
  // stays in force across execve.
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

// Runs in the child between fork and exec, so it does nothing but the system call.
void Limit(int resource, rlim_t soft, rlim_t hard) {
  rlimit r{soft, hard};
  setrlimit(resource, &r);
}

// Joins up to `most` lines with "; " for a note of at most 300 bytes. Lines starting with
// "screen=" are left out but still count towards `most`.
std::string FirstLines(const std::string& text, size_t most) {
  std::string out;
  std::istringstream in(text);
  std::string line;
  for (size_t n = 0; n < most && std::getline(in, line); ++n) {
    if (line.rfind("screen=", 0) == 0) continue;
    if (!out.empty()) out += "; ";
    out += line;
  }
  return out.size() > 300 ? out.substr(0, 300) : out;
}

}  // namespace

// Turns the verifier's exit status and output into a verdict. Status 2 means the replay could not
// be played, 1 that it ended differently, 0 that a result line should follow. `proven` is set in
// the last branch alone, after every comparison has passed.
ProofVerdict JudgeVerifierOutput(const std::string& output, int exitStatus, int32_t score) {
  ProofVerdict v;
  if (exitStatus == 2) {
    v.note = "not a replay these rules play: " + FirstLines(output, 3);
    return v;
  }
  if (exitStatus != 0) {
    v.note = exitStatus == 1 ? "the replay plays to another end: " + FirstLines(output, 4)
                             : "the verifier failed (status " + std::to_string(exitStatus) + ")";
    return v;
  }
  // The last such line counts. The line end in the pattern ties it to the start of a line, which
  // is why Verify puts one in front of the output.
  const size_t at = output.rfind("\nreplay frames=");
  if (at == std::string::npos) {
    v.note = "the verifier gave no result";
    return v;
  }
  // If the line has no end, find gives npos and the length is still larger than the rest, so
  // substr takes everything to the end.
  std::istringstream line(output.substr(at + 1, output.find('\n', at + 1) - at - 1));
  std::map<std::string, std::string> fields;
  std::string item;
  line >> item;  // "replay"
  while (line >> item) {
    const size_t eq = item.find('=');
    if (eq != std::string::npos) fields[item.substr(0, eq)] = item.substr(eq + 1);
  }
  // All six must be there with a value; otherwise two missing fields would compare as equal below.
  for (const char* key : {"frames", "recorded_frames", "score", "recorded_score", "rules", "digest"})
    if (!fields.count(key) || fields[key].empty()) {
      v.note = std::string("the verifier's result has no ") + key;
      return v;
    }
  // The numbers are compared as text, so the verifier has to print them as std::to_string does,
  // without leading zeros or a plus.
  const std::string played = fields["score"];
  if (fields["frames"] != fields["recorded_frames"]) {
    v.note = "the game ran " + fields["frames"] + " frames, the replay recorded " + fields["recorded_frames"];
  } else if (played != fields["recorded_score"]) {
    v.note = "the replay plays to " + played + ", its header says " + fields["recorded_score"];
  } else if (played != std::to_string(score)) {
    v.note = "the replay plays to " + played + ", the record says " + std::to_string(score);
  } else if (fields["rules"] != std::to_string(brinwick::kRulesVersion)) {
    v.note = "played by rules " + fields["rules"];
  } else {
    v.proven = true;
    v.digest = fields["digest"];
    v.note = "played to " + played + " in " + fields["frames"] + " frames";
  }
  return v;
}

// Without a verifier the folders are made but nothing is resumed and no thread starts; Upload then
// answers 404. Resume runs before the threads, so they find the old jobs already in the queue.
ReplayProver::ReplayProver(Store& store, ProofOptions options, Log log)
    : store_(store), options_(std::move(options)), log_(std::move(log)) {
  std::error_code ec;
  for (const char* sub : {"proven", "failed", "queue"}) std::filesystem::create_directories(options_.folder / sub, ec);
  if (options_.verifier.empty()) return;
  Resume();
  for (int i = 0; i < std::max(1, options_.workers); ++i) threads_.emplace_back([this] { Work(); });
}

ReplayProver::~ReplayProver() {
  {
    // The flag and the kills share one lock with Verify's entry in children_: a verifier is either
    // in the set and killed here, or entered later and killed by Verify when it sees the flag. The
    // negative number addresses the verifier's whole process group.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (pid_t child : children_) kill(-child, SIGKILL);
  }
  wake_.notify_all();
  // Each worker ends after the job in hand, which the kills cut short.
  for (std::thread& t : threads_) t.join();
}

// Counts the waiting jobs, the places held by uploads in progress and the jobs being checked.
size_t ReplayProver::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size() + running_;
}

// An empty path means there is no proven replay for this id. The error_code form keeps a missing
// file or folder from throwing.
std::filesystem::path ReplayProver::ProvenFile(int64_t id) const {
  const std::filesystem::path file = options_.folder / "proven" / (std::to_string(id) + ".replay");
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) ? file : std::filesystem::path();
}

// Checks run from cheap to costly: token shape, size, header, a place in the queue, and only then
// the store. The claim uses up the token's one replay, so what can be refused without it is
// refused before.
Response ReplayProver::Upload(const std::string& token, const std::string& body) {
  if (options_.verifier.empty()) return Text(404, "replays are not taken here");
  bool tokenShape = token.size() == 20;
  for (char c : token) tokenShape = tokenShape && brinwick::CodeTable.find(c) != std::string_view::npos;
  if (!tokenShape) return Text(400, "no token, or not one the server gives");
  if (body.size() > kMaxReplayBytes) return Text(413, "a replay of more than 256 KiB is not taken");
  brinwick::ReplayHeader header;
  uint64_t raw = 0;
  brinwick::ReplayProblem problem = brinwick::ReplayProblem::None;
  std::string error;
  if (!brinwick::ReadReplayHeader(body, options_.programVersion, &header, &raw, &problem, &error))
    return problem == brinwick::ReplayProblem::OtherVersion ? Text(422, "not a replay of these rules: " + error)
                                                            : Text(400, "not a replay: " + error);
  // At 10000 frames a minute the default 180 minutes allow 1800000 frames. This also bounds
  // header.frames, so the multiplication below cannot overflow.
  if (header.frames > static_cast<uint64_t>(options_.maxMinutes) * kFramesPerMinute)
    return Text(413, "a game longer than " + std::to_string(options_.maxMinutes) + " minutes is not proven here");
  // Every frame takes a few bytes; a body that inflates to far more is not a game's.
  if (raw > 64 * header.frames + 65536) return Text(400, "not a replay: the body is larger than its frames");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (jobs_.size() >= static_cast<size_t>(options_.queue)) return Text(503, "the proving queue is full; try later");
    // The place is held until the claim is known.
    jobs_.push_back(Job{0, 0, {}});
  }
  // Gives up a held place. Held places are all alike, so with several uploads at once it does not
  // matter whose is erased.
  auto release = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
      if (it->id == 0) {
        jobs_.erase(it);
        break;
      }
  };
  // Called without the lock, so a slow database does not hold up the workers or other uploads.
  const ReplayClaim claim = store_.ClaimReplay(token);
  switch (claim.result) {
    case ReplayClaim::Claimed: break;
    case ReplayClaim::NoEntry: release(); return Text(403, "no record was stored with this token");
    case ReplayClaim::Taken: release(); return Text(409, "a replay was sent for this record already");
    case ReplayClaim::Failed: release(); return Text(503, "cannot take the replay now");
  }
  const std::string name = std::to_string(claim.id) + ".replay";
  // A replay whose header already disagrees with the record is failed at once, without a verifier.
  // Its file is kept with the failures and the outcome is stored, as for one that was played.
  if (header.score != claim.score) {
    release();
    const std::string note =
        "the replay's score " + std::to_string(header.score) + " is not the record's " + std::to_string(claim.score);
    WriteFile(options_.folder / "failed" / name, body);
    store_.SetProof(claim.id, false, "", note);
    log_("replay " + std::to_string(claim.id) + " failed: " + note);
    return Text(422, note);
  }
  const std::filesystem::path file = options_.folder / "queue" / name;
  // The file is in place before the job gets its id; a worker could otherwise pick up a job whose
  // file is not there yet.
  if (!WriteFile(file, body)) {
    release();
    store_.SetProof(claim.id, false, "", "the server could not keep the replay");
    return Text(503, "cannot keep the replay now");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Job& j : jobs_)
      if (j.id == 0) {
        // Fills a held place instead of adding a job, so the queue's length does not change.
        j = Job{claim.id, claim.score, file};
        break;
      }
  }
  wake_.notify_one();
  return Text(202, "queued");
}

// Runs in the constructor. The jobs found are added without regard to the queue's limit; if they
// reach it, new uploads are answered 503 until enough are done.
void ReplayProver::Resume() {
  // What the last run left in the queue: replays waiting, and those whose check was cut short
  // when it stopped. The ones still queued in the store are checked again, oldest entry first.
  std::vector<Job> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(options_.folder / "queue", ec)) {
    const std::filesystem::path file = e.path();
    const std::string stem = file.stem().string();
    std::error_code fileEc;
    // Just names of 1 to 18 digits pass, so stoll below neither throws nor overflows a 64-bit
    // number.
    if (file.extension() != ".replay" || !e.is_regular_file(fileEc) || stem.empty() ||
        stem.find_first_not_of("0123456789") != std::string::npos || stem.size() > 18) {
      // A write cut short (NAME.replay.tmp) or something that is not the queue's.
      if (file.extension() == ".tmp") std::filesystem::remove(file, fileEc);
      continue;
    }
    const int64_t id = std::stoll(stem);
    const std::optional<Entry> entry = store_.EntryById(id);
    if (!entry) {
      // No such entry, or the database did not answer: the file stays for the next start.
      log_("replay " + stem + " left in the queue: no entry for it now");
      continue;
    }
    if (entry->proof != ProofQueued) {
      // Judged already (the last run stopped after storing the outcome): kept with the failures
      // for inspection, and dropped with them.
      const std::filesystem::path failed = options_.folder / "failed" / file.filename();
      std::filesystem::rename(file, failed, fileEc);
      // A rename keeps the file's old time. The new one makes the keeping period start now, since
      // DropOldFailures goes by it.
      std::filesystem::last_write_time(failed, std::filesystem::file_time_type::clock::now(), fileEc);
      continue;
    }
    found.push_back(Job{id, entry->score, file});
  }
  std::sort(found.begin(), found.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
  if (!found.empty()) log_(std::to_string(found.size()) + " replays queued by the last run are checked again");
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.insert(jobs_.end(), found.begin(), found.end());
}

// The loop of one verifier thread. It holds the lock except while it sweeps, verifies or stores an
// outcome, so those slow steps run beside the other workers and uploads.
void ReplayProver::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An hour back, so that the first pass sweeps at once.
  auto lastSweep = std::chrono::steady_clock::now() - std::chrono::hours(1);
  while (!stopping_) {
    if (std::chrono::steady_clock::now() - lastSweep > std::chrono::minutes(1)) {
      lastSweep = std::chrono::steady_clock::now();
      lock.unlock();
      DropOldFailures();
      lock.lock();
      // The lock was given up, so stopping_ and the queue are looked at afresh.
      continue;
    }
    // The first job with a file, passing over places still held by uploads.
    auto ready = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.id != 0; });
    if (ready == jobs_.end()) {
      // Wakes at least once a minute, so an idle worker still sweeps. A wake-up without a job does
      // no harm, as the loop tests everything again.
      wake_.wait_for(lock, std::chrono::seconds(60));
      continue;
    }
    // Copied, because the erase that follows destroys the element.
    const Job job = *ready;
    jobs_.erase(ready);
    // Raised under the same lock as the erase and lowered after Finish, so Pending counts the job
    // until its outcome has been dealt with.
    ++running_;
    lock.unlock();
    const ProofVerdict v = Verify(job.file, job.score);
    lock.lock();
    // A check cut short by the stop says nothing of the replay: it stays queued, for the next
    // start.
    const bool cut = stopping_;
    lock.unlock();
    if (!cut) Finish(job, v);
    lock.lock();
    --running_;
  }
}

void ReplayProver::Finish(const Job& job, const ProofVerdict& v) {
  // A proven replay is in place before its entry says so, so that it can be downloaded as soon
  // as it is listed.
  const std::string name = std::to_string(job.id) + ".replay";
  std::error_code ec;
  const std::filesystem::path proven = options_.folder / "proven" / name, failed = options_.folder / "failed" / name;
  if (v.proven) std::filesystem::rename(job.file, proven, ec);
  // The store has the last word: it can turn down a proven replay, and what it returns, not
  // v.proven, decides where the file ends up.
  const int stored = store_.SetProof(job.id, v.proven, v.digest, v.note);
  if (stored != ProofProven) {
    // A replay that played well has already been moved to "proven" and is taken back from there;
    // one that did not is still in the queue.
    std::filesystem::rename(v.proven ? proven : job.file, failed, ec);
    std::filesystem::last_write_time(failed, std::filesystem::file_time_type::clock::now(), ec);
  }
  const bool isProven = stored == ProofProven;
  char cpu[32];
  std::snprintf(cpu, sizeof cpu, "%.2f", v.cpuSeconds);
  // A replay that proved itself but was stored as failed belongs to a game another entry was
  // proven by; ProofNone means the database did not store the outcome.
  const std::string note = stored == ProofFailed && v.proven ? "the same game proves another entry"
                           : stored == ProofNone             ? v.note + " (the database did not take it)"
                                                             : v.note;
  // The log callback in main looks for " proven: " to tell successes from failures.
  log_("replay " + std::to_string(job.id) + (isProven ? " proven: " : " failed: ") + note + " (" + cpu + " s of CPU)");
}

// Several workers may sweep at the same time; a file another one has just removed merely sets
// fileEc and is passed over.
void ReplayProver::DropOldFailures() const {
  std::error_code ec;
  const auto oldest = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(options_.keepFailedSeconds);
  for (const auto& e : std::filesystem::directory_iterator(options_.folder / "failed", ec)) {
    std::error_code fileEc;
    // fileEc is tested after the time is read: on an error last_write_time returns the earliest
    // time there is, which would pass for old.
    if (e.is_regular_file(fileEc) && e.last_write_time(fileEc) < oldest && !fileEc)
      std::filesystem::remove(e.path(), fileEc);
  }
}

// Runs the verifier on one replay in a process group of its own and waits for it within the
// wall-clock limit. Its output comes through a pipe, and its end is judged by time limit, signal
// or exit status, in that order. Called without the mutex, which it takes briefly to enter and
// remove the child.
ProofVerdict ReplayProver::Verify(const std::filesystem::path& file, int32_t score) const {
  ProofVerdict v;
  // Everything the child needs is made before the fork: after it only async-signal-safe calls.
  std::vector<std::string> args = {options_.verifier};
  if (!options_.gameFolder.empty()) args.insert(args.end(), {"-C", options_.gameFolder});
  // Made absolute because the verifier may run in the game's folder, where a relative path would
  // lead elsewhere.
  args.insert(args.end(), {"--verify-replay", std::filesystem::absolute(file).string()});
  // A fresh environment instead of the server's own, so nothing set for the server reaches the
  // verifier but the sanitizer options below. The dummy SDL drivers need no screen or sound
  // device.
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"};
  for (const char* pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
    if (const char* value = std::getenv(pass)) env.push_back(std::string(pass) + "=" + value);
  // These point into the strings of args and env, which must not change from here on. execve needs
  // the null at the end of both lists.
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int out[2];
  // Close-on-exec keeps these ends out of verifiers started by other threads; one holding the
  // write end would delay the end of output here. The copies dup2 makes do not carry the flag, so
  // the child's own output survives execve.
  if (pipe2(out, O_CLOEXEC) != 0) {
    v.note = "the verifier could not be started";
    return v;
  }
  const rlim_t cpu = static_cast<rlim_t>(options_.cpuSeconds);
  // Megabytes to bytes: 512 << 20 is 536870912.
  const rlim_t memory = static_cast<rlim_t>(options_.memoryMb) << 20;
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    // A network namespace of its own where the kernel allows it, and no sockets but local ones
    // in any case.
    unshare(CLONE_NEWNET);
    ForbidNetwork();
    // At the soft limit the kernel sends SIGXCPU, and at the hard limit one second later SIGKILL,
    // for a process that ignores the first.
    Limit(RLIMIT_CPU, cpu, cpu + 1);
    if (memory > 0) Limit(RLIMIT_AS, memory, memory);
    Limit(RLIMIT_CORE, 0, 0);
    execve(argv[0], argv.data(), envp.data());
    // Reached when execve fails. _exit leaves the exit handlers and stdio buffers copied from the
    // server alone; Verify recognises 127 below.
    _exit(127);
  }
  // While the server held the write end, read would not report the end of the output.
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    v.note = "the verifier could not be started";
    return v;
  }
  // The group is set on both sides, so that it stands before either goes on.
  setpgid(pid, pid);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    children_.insert(pid);
    // Started while the prover was being stopped: it is ended at once, as the others were.
    if (stopping_) kill(-pid, SIGKILL);
  }
  std::string output;
  bool late = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.wallSeconds);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      late = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    // Waits a second at most before the deadline is looked at again. After a timeout or an
    // interruption revents is still 0, and the loop goes round.
    if (poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000))) < 0 && errno != EINTR) break;
    if (p.revents == 0) continue;
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    // Past 64 KiB the output is read but dropped, so that the child does not block on a full pipe.
    if (output.size() < 65536) output.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  if (late) kill(-pid, SIGKILL);
  int status = 0;
  rusage usage{};
  // The output ended: the process is ending; a child that closed its output and goes on is
  // ended at the deadline.
  for (;;) {
    // Does not block, so the deadline still holds for a child that has closed its output. wait4
    // also gives the CPU time this child used.
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline && !late) {
      late = true;
      kill(-pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    children_.erase(pid);
  }
  const double used = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // Tested first, since a verifier killed at the deadline also shows as ended by a signal.
  if (late) {
    v.note = "the verifier ran past " + std::to_string(options_.wallSeconds) + " s";
  } else if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    // SIGKILL counts as the CPU limit only when the time used reaches it: with a limit of 20 s, a
    // kill after 3 s is reported as a signal.
    v.note = sig == SIGXCPU || (sig == SIGKILL && used >= static_cast<double>(cpu))
                 ? "the verifier ran past " + std::to_string(options_.cpuSeconds) + " s of CPU"
                 : "the verifier ended by signal " + std::to_string(sig);
  } else {
    v = JudgeVerifierOutput("\n" + output, WIFEXITED(status) ? WEXITSTATUS(status) : -1, score);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && v.note.find("status 127") != std::string::npos)
      v.note = "the verifier could not be run";
  }
  // Set last, because the verdict from JudgeVerifierOutput replaces the whole of v.
  v.cpuSeconds = used;
  return v;
}

}  // namespace scores
