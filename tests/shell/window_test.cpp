// The game on a real X display (its own Xvfb): one window with an 800 x 600 client area at its
// place, still running after a close request on the intro, until SIGTERM ends it as the exit
// dialog's Yes does.
#include <gtest/gtest.h>

#include "shell/own_xvfb.h"
// Xlib's macros would break gtest's templates: it comes after.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Top-level windows named `name`.
std::vector<Window> WindowsNamed(Display* dpy, const std::string& name) {
  std::vector<Window> found;
  Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(dpy, root, &root, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count; ++i) {
    char* title = nullptr;
    if (XFetchName(dpy, children[i], &title) && title) {
      if (name == title) found.push_back(children[i]);
      XFree(title);
    }
  }
  if (children) XFree(children);
  return found;
}

bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// Checks `done` every 20 ms until it holds or two minutes have gone (a loaded machine may take a
// while to start the sanitized game; a working one takes a second); whether it held.
template <typename Done>
bool WaitFor(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(GameWindow, OneWindowOf800x600KeepsRunningUntilKilled) {
  const auto server = shell_test::OwnDisplay();  // the game started below inherits it
  if (!server) return;

  // A fresh copy of the runnable folder as the working folder.
  const fs::path work = fs::current_path() / "game-run";
  fs::remove_all(work);
  fs::create_directories(work);
  const char* game = std::getenv("BRINWICK_GAME_DIR");
  if (game && fs::exists(game)) fs::copy(game, work, fs::copy_options::recursive);

  const pid_t pid = fork();
  if (pid == 0) {
    shell_test::DetachChild();
    if (chdir(work.c_str()) != 0) _exit(126);
    // The game now ends by itself on SIGTERM; a sanitized build would then report the X and
    // font libraries' allocations still held at exit as leaks and change the status. Leaks are
    // not what this case is about.
    setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    execl(BRINWICK_GAME, BRINWICK_GAME, static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  struct Killer {
    pid_t pid;
    ~Killer() {
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } killer{pid};

  // A window can go between listing and asking for its name: such errors are not the game's.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Display* dpy = XOpenDisplay(server->Display().c_str());
  ASSERT_NE(dpy, nullptr);
  // SDL may make the window twice (once more for the renderer it picks), and the first one goes:
  // the window is found again on every look, until there is one and it is viewable.
  std::vector<Window> windows;
  XWindowAttributes a{};
  const bool shown = WaitFor([&] {
    windows = WindowsNamed(dpy, "Brinwick");
    a = XWindowAttributes{};
    return (windows.size() == 1 && XGetWindowAttributes(dpy, windows[0], &a) && a.map_state == IsViewable) ||
           !Running(pid);
  });
  ASSERT_EQ(windows.size(), 1u) << (!Running(pid) ? "the game ended first"
                                    : shown       ? ""
                                                  : "no single window named Brinwick within the limit");
  EXPECT_EQ(a.map_state, IsViewable) << "map state " << a.map_state
                                     << " (0 unmapped or gone, 1 unviewable, 2 viewable) after "
                                     << (shown ? "the game ended" : "the limit");
  EXPECT_EQ(a.width, 800);
  EXPECT_EQ(a.height, 600);
  // Without a window manager there is no frame: the client area is the window, centred.
  EXPECT_EQ(a.x, 1024 / 2 - 400);
  EXPECT_EQ(a.y, 768 / 2 - 300);
  // The window's class is the desktop entry's id, so that docks put it under the entry's icon.
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(dpy, windows[0], &hint), 0);
  EXPECT_STREQ(hint.res_class, BRINWICK_APP_ID);
  EXPECT_STREQ(hint.res_name, BRINWICK_APP_ID);
  XFree(hint.res_name);
  XFree(hint.res_class);

  // A close request (what the close button sends) on the intro is ignored. Each ping after it
  // is answered from the game's message loop, the first one in the same reading of the queue
  // as the close: answers to three of them mean the loop went on well past the close.
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
  const auto send = [&](Atom what, long serial) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = windows[0];
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(what);
    e.xclient.data.l[1] = serial;
    e.xclient.data.l[2] = static_cast<long>(windows[0]);
    XSendEvent(dpy, windows[0], False, NoEventMask, &e);
    XSync(dpy, False);
  };
  send(XInternAtom(dpy, "WM_DELETE_WINDOW", False), CurrentTime);
  for (long serial = 1; serial <= 3; ++serial) {
    send(ping, serial);
    bool answered = false;
    WaitFor([&] {
      while (XPending(dpy) > 0) {
        XEvent e;
        XNextEvent(dpy, &e);
        answered = answered || (e.type == ClientMessage && e.xclient.message_type == protocols &&
                                static_cast<Atom>(e.xclient.data.l[0]) == ping && e.xclient.data.l[1] == serial);
      }
      return answered || !Running(pid);
    });
    ASSERT_TRUE(answered) << "ping " << serial << " after the close request: "
                          << (Running(pid) ? "no answer within the limit" : "the game ended");
  }
  EXPECT_TRUE(Running(pid));
  EXPECT_EQ(WindowsNamed(dpy, "Brinwick").size(), 1u);
  XCloseDisplay(dpy);

  // The system's request to end: the program closes by itself with status 0.
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) << "SIGTERM did not end the game";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  killer.pid = 0;
}

}  // namespace
