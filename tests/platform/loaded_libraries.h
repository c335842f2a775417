// For suites that open SDL's video: keeps the libraries SDL loaded (the GL loader, the GL driver
// and what they pull in) mapped until the process ends, so that the leak check at exit still
// scans their globals and can name them in a report.
//
// SDL unloads the GL libraries when its window goes; a driver's buffer that a global of the
// driver still held then looks like a direct leak from "<unknown module>", which no suppression
// can name. Kept mapped, such a buffer is reachable and is not reported; a block that nothing
// holds is still reported, with the frames of whoever allocated it.
#pragma once

#include <dlfcn.h>
#include <link.h>

namespace sdl_test {

// Marks every shared object now loaded as never to be unloaded. Call it while the SDL window
// and its renderer exist (after the backend is made, and again before it goes).
inline void KeepLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && *info->dlpi_name) {
          // The handle is left open on purpose: the library stays for the life of the process.
          dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

// Leaks of the system's libraries that are not ours to free, named by module: the session bus
// keeps a buffer for the life of the process, and GL drivers keep per-process caches.
inline constexpr const char* kSystemLeakSuppressions =
    "leak:libdbus-1.so\n"
    "leak:libGLX_mesa.so\n"
    "leak:libGLX_nvidia.so\n"
    "leak:libnvidia-\n"
    "leak:libEGL_mesa.so\n"
    "leak:libglapi.so\n"
    "leak:libgallium\n"
    "leak:_dri.so\n"
    "leak:libLLVM\n";

}  // namespace sdl_test
