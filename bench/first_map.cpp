// Starts a program and prints the milliseconds until its first window is
// mapped on the X display, and the page faults it took by then (then ends it).
// Usage: first_map PROGRAM [ARGUMENT...]; needs a display without a window
// manager (Xvfb), where every top-level map reaches the root window.
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: first_map PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "first_map: no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    const double start = Now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    const double mapped = Now() - start;
    kill(child, SIGKILL);
    int status = 0;
    struct rusage usage;
    wait4(child, &status, 0, &usage);
    printf("%.2f %ld\n", mapped, usage.ru_minflt);
    XCloseDisplay(display);
    return 0;
}
