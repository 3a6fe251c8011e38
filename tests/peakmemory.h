#pragma once
// Ten MiB of random bytes and the peak memory a reader needs for them,
// measured in a child process so that earlier tests do not count.

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

constexpr int kRandomBytes = 10 << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

inline QByteArray RandomBytes(unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray bytes(kRandomBytes, Qt::Uninitialized);
    for (int i = 0; i < kRandomBytes; i += 4) {
        const uint32_t r = rng();
        std::memcpy(bytes.data() + i, &r, 4);
    }
    return bytes;
}

// Runs `load` in a child process and gives back how far the child's peak
// memory grew during it, in KiB, or -1 when the load did not refuse the input.
inline long PeakGrowthKiB(const std::function<bool()> &load)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -2;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        struct rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        const bool refused = load();
        getrusage(RUSAGE_SELF, &after);
        const long growth = refused ? after.ru_maxrss - before.ru_maxrss : -1;
        if (write(fds[1], &growth, sizeof growth) != sizeof growth)
            _exit(3);
        _exit(0);
    }
    close(fds[1]);
    long growth = -3;
    if (read(fds[0], &growth, sizeof growth) != sizeof growth)
        growth = -3;
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return growth;
}
