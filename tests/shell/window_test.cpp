// The game on a real X display (its own Xvfb): one window with an 800 x 600 client area at its
// place, still running after a close request on the intro, until it is killed.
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
  std::vector<Window> windows;
  for (int i = 0; i < 200 && windows.empty() && Running(pid); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    windows = WindowsNamed(dpy, "Brinwick");
  }
  ASSERT_EQ(windows.size(), 1u);
  // The window maps once the form is created; wait for it to be viewable.
  XWindowAttributes a{};
  for (int i = 0; i < 100; ++i) {
    XGetWindowAttributes(dpy, windows[0], &a);
    if (a.map_state == IsViewable) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(a.map_state, IsViewable);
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

  // A close request (what the close button sends) on the intro is ignored.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = windows[0];
  close.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, windows[0], False, NoEventMask, &close);
  XSync(dpy, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_TRUE(Running(pid));
  EXPECT_EQ(WindowsNamed(dpy, "Brinwick").size(), 1u);
  XCloseDisplay(dpy);

  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  killer.pid = 0;
}

}  // namespace
