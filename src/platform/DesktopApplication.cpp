/*
 * Hands web addresses to a separately spawned xdg-open and leaves a detached thread to collect it,
 * so the game loop is not held up; a vibration just writes to the log.
 */
#include "platform/DesktopApplication.h"

#include "engine/Log.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace platform {

bool DesktopApplication::openURL(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The browser's chatter stays out of the game's log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The argument array needs writable char pointers, so name and address are copied into strings
    // that outlive the spawn call.
    std::string program = "xdg-open";
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, which is why rc goes to strerror and errno is
    // not read.
    int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        engine::logf("Application: cannot open ", url, ": xdg-open could not be started (", std::strerror(rc),
                     ")");
        return false;
    }
    engine::logf("Application: opening ", url, " in the browser");
    // Reap it whenever it ends, so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, which is then simply repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void DesktopApplication::vibrate() {
    engine::log("Application: vibrate (no vibration motor on this device)");
}

} // namespace platform
