#pragma once

// Runs settingsctl with its standard output on a pseudo-terminal, as when a person runs it in
// a terminal window, and its standard error on a pipe. POSIX systems with <pty.h> only.

#include "tool.h"

#if defined(__linux__) && __has_include(<pty.h>)
#define SETTINGSCTL_TEST_HAS_PTY 1
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#endif

#include <string>
#include <vector>

namespace tool {

/// What the terminal sends the tool, if its standard input is the terminal too (otherwise it
/// is /dev/null): the text typed, with the terminal's end-of-file character (Ctrl-D) at the
/// start of a line to end it.
struct Typed {
    bool inputIsTheTerminal = false;
    std::string text;
};

#ifdef SETTINGSCTL_TEST_HAS_PTY

namespace detail {

// Reads `fd` until its end (on a terminal's master side: EIO once the tool has closed it),
// giving up after a minute, the wait of tool::run.
inline bool readAll(int fd, std::string& into)
{
    char buffer[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 60000) <= 0) {
            return false;
        }
        const ssize_t read = ::read(fd, buffer, sizeof buffer);
        if (read <= 0) {
            return true;
        }
        into.append(buffer, static_cast<std::size_t>(read));
    }
}

}  // namespace detail

/// Whether the system gives this process a pseudo-terminal (a user-mode emulator, as the
/// s390x run uses, may not).
inline bool pseudoTerminalWorks()
{
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        return false;
    }
    close(master);
    close(slave);
    return true;
}

/// Runs settingsctl with `arguments`, its standard output a terminal: Result::out is what the
/// terminal received, byte for byte (no "\n" made "\r\n").
inline Result runOnTerminal(const Arguments& arguments, const Typed& typed = {})
{
    Result result;
    std::vector<std::string> command;
    for (const QString& item : commandLine(tool_location::program, arguments)) {
        command.push_back(utf8(item));
    }
    std::vector<char*> argv;
    for (std::string& item : command) {
        argv.push_back(item.data());
    }
    argv.push_back(nullptr);

    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        result.err = "no pseudo-terminal";
        return result;
    }
    // Output as the tool writes it, and typed text not echoed into it.
    termios mode{};
    tcgetattr(slave, &mode);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(slave, TCSANOW, &mode);
    int errorPipe[2] = {-1, -1};
    const int nothing = open("/dev/null", O_RDONLY);
    if (pipe(errorPipe) != 0 || nothing < 0) {
        result.err = "no pipe";
        return result;
    }

    const pid_t child = fork();
    if (child == 0) {
        dup2(typed.inputIsTheTerminal ? slave : nothing, 0);
        dup2(slave, 1);
        dup2(errorPipe[1], 2);
        for (const int fd : {master, slave, nothing, errorPipe[0], errorPipe[1]}) {
            close(fd);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    for (const int fd : {slave, nothing, errorPipe[1]}) {
        close(fd);
    }
    if (typed.inputIsTheTerminal) {
        const std::string text = typed.text + static_cast<char>(mode.c_cc[VEOF]);
        if (write(master, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            result.err = "cannot type into the terminal";
        }
    }
    const bool ended
        = detail::readAll(master, result.out) && detail::readAll(errorPipe[0], result.err);
    if (!ended) {
        kill(child, SIGKILL);
        result.err += "did not end";
    }
    close(master);
    close(errorPipe[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status) && ended) {
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

#endif

}  // namespace tool
