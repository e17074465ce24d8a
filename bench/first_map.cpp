// Starts a program and prints, for its first window mapped on the X display
// and for the window titled TITLE (the first one again without -t): the
// milliseconds since the start, and the CPU milliseconds the program had used
// by then (every thread's); then the page faults it took, and ends it.
//   first_map [-t TITLE] PROGRAM [ARGUMENT...]
// prints "FIRST_MS FIRST_CPU_MS TITLED_MS TITLED_CPU_MS PAGE_FAULTS".
// Needs a display without a window manager (Xvfb), where every top-level map
// reaches the root window. Exits 1, without a line, when the display cannot
// be opened, or the program ends or maps no such window within 20 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The CPU time of every thread of pid, from the scheduler's own count (in
// nanoseconds, where the tick-sampled rusage fields are 4 ms coarse).
static double CpuMs(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    if (!tasks) return -1;
    double total = 0;
    while (struct dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        char file[320];
        snprintf(file, sizeof file, "/proc/%d/task/%s/schedstat", (int)pid, task->d_name);
        if (FILE* f = fopen(file, "r")) {
            unsigned long long ns = 0;
            if (fscanf(f, "%llu", &ns) == 1) total += ns / 1e6;
            fclose(f);
        }
    }
    closedir(tasks);
    return total;
}

static bool Titled(Display* display, Window window, const char* title) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return false;
    const bool same = strcmp(name, title) == 0;
    XFree(name);
    return same;
}

int main(int argc, char** argv) {
    const char* title = nullptr;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "-t") == 0) {
        title = argv[2];
        first = 3;
    }
    if (argc <= first) {
        fprintf(stderr, "usage: first_map [-t TITLE] PROGRAM [ARGUMENT...]\n");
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
        execvp(argv[first], argv + first);
        _exit(127);
    }
    double firstMs = -1, firstCpu = -1, titledMs = -1, titledCpu = -1;
    bool ended = false;
    while (titledMs < 0 && !ended && Now() - start < 20000) {
        if (!XPending(display)) {
            struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 50);
            // A program that cannot open the display ends without a map.
            if (waitpid(child, nullptr, WNOHANG) == child) ended = true;
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify) continue;
        const double at = Now() - start;
        const double cpu = CpuMs(child);
        if (firstMs < 0) firstMs = at, firstCpu = cpu;
        if (!title || Titled(display, event.xmap.window, title)) titledMs = at, titledCpu = cpu;
    }
    int status = 0;
    struct rusage usage;
    if (!ended) {
        kill(child, SIGKILL);
        wait4(child, &status, 0, &usage);
    }
    XCloseDisplay(display);
    if (titledMs < 0) {
        fprintf(stderr, "first_map: %s\n", ended ? "the program ended without the window" : "no window within 20 s");
        return 1;
    }
    printf("%.2f %.2f %.2f %.2f %ld\n", firstMs, firstCpu, titledMs, titledCpu, usage.ru_minflt);
    return 0;
}
