/* The floor of what a meter can cost: a bare loop that, at every tick, reads
 * what KOVA's gauges need and nothing else. /proc/meminfo and /proc/stat are
 * opened once and read from offset 0 with one pread each; every drive gets one
 * statvfs. The figures are worked out (so the reading is not for nothing) but
 * drawn nowhere.
 *
 *     floor INTERVAL_MS [MOUNT_POINT...]      (default mount point: /)
 *     floor -v 1000 / /home                   (prints the figures at every tick)
 *
 * bench/peers.py compiles and measures it beside the meters. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

static char buffer[65536];

static ssize_t read_whole(int fd) {
    ssize_t n;
    do n = pread(fd, buffer, sizeof buffer - 1, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) return n;
    buffer[n] = '\0';
    return n;
}

/* The number after "key:" in kB, or 0. */
static uint64_t meminfo_kb(const char* text, const char* key) {
    const char* p = strstr(text, key);
    return p ? strtoull(p + strlen(key), NULL, 10) : 0;
}

static int percent_used(double avail, double total) { return total > 0 ? (int)(100.5 - avail / total * 100) : 0; }

int main(int argc, char** argv) {
    int verbose = 0;
    int arg = 1;
    if (arg < argc && strcmp(argv[arg], "-v") == 0) verbose = 1, ++arg;
    if (arg >= argc) {
        fprintf(stderr, "usage: floor [-v] INTERVAL_MS [MOUNT_POINT...]\n");
        return 2;
    }
    const long interval_ms = atol(argv[arg++]);
    const char* default_drive[] = {"/"};
    const char** drives = arg < argc ? (const char**)argv + arg : default_drive;
    const int drive_count = arg < argc ? argc - arg : 1;

    const int meminfo = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    const int stat = open("/proc/stat", O_RDONLY | O_CLOEXEC);
    if (meminfo < 0 || stat < 0 || interval_ms <= 0) {
        perror("floor");
        return 1;
    }
    const long hz = sysconf(_SC_CLK_TCK);
    long ncpu = 0;
    uint64_t last_idle = 0;
    struct timespec last = {0, 0}, next;
    clock_gettime(CLOCK_MONOTONIC, &next);

    for (;;) {
        /* memory: physical, swap, commit charge */
        if (read_whole(meminfo) > 0) {
            const double total = (double)meminfo_kb(buffer, "MemTotal:");
            const double avail = (double)meminfo_kb(buffer, "MemAvailable:");
            const double swap = (double)meminfo_kb(buffer, "SwapTotal:");
            const double swap_free = (double)meminfo_kb(buffer, "SwapFree:");
            const double committed = (double)meminfo_kb(buffer, "Committed_AS:");
            const int phys = percent_used(avail, total);
            const int page = percent_used(swap_free, swap);
            const int virt = percent_used(total + swap > committed ? total + swap - committed : 0, total + swap);
            if (verbose) printf("phys %d%% page %d%% virtual %d%% ", phys, page, virt);
        }
        /* processor: idle + iowait of the aggregate line against the clock */
        if (read_whole(stat) > 0) {
            unsigned long long user, nice, system, idle, iowait;
            if (sscanf(buffer, "cpu %llu %llu %llu %llu %llu", &user, &nice, &system, &idle, &iowait) == 5) {
                if (ncpu == 0)
                    for (const char* p = strstr(buffer, "\ncpu"); p && p[4] >= '0' && p[4] <= '9';
                         p = strstr(p + 1, "\ncpu"))
                        ++ncpu;
                struct timespec now;
                clock_gettime(CLOCK_MONOTONIC, &now);
                const double elapsed = (now.tv_sec - last.tv_sec) + (now.tv_nsec - last.tv_nsec) / 1e9;
                const double idle_s = (double)(idle + iowait - last_idle) / hz / (ncpu ? ncpu : 1);
                const int cpu = last_idle ? (int)(100.5 - idle_s / elapsed * 100) : 0;
                last_idle = idle + iowait;
                last = now;
                if (verbose) printf("cpu %d%% ", cpu);
            }
        }
        /* drives: the share used as df shows it */
        for (int i = 0; i < drive_count; ++i) {
            struct statvfs st;
            if (statvfs(drives[i], &st) != 0) continue;
            const double size = (double)(st.f_blocks - (st.f_bfree - st.f_bavail));
            const int used = percent_used((double)st.f_bavail, size);
            if (verbose) printf("%s %d%% ", drives[i], used);
        }
        if (verbose) {
            putchar('\n');
            fflush(stdout);
        }
        next.tv_nsec += (interval_ms % 1000) * 1000000L;
        next.tv_sec += interval_ms / 1000 + next.tv_nsec / 1000000000L;
        next.tv_nsec %= 1000000000L;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL) == EINTR) {
        }
    }
}
