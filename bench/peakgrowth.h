#pragma once
// The peak memory of one piece of work, apart from what the benchmark held
// before it.

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <functional>
#include <malloc.h>

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"), -1 without it.
inline long StatusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field)) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

// How far the peak memory of this process grows while `work` runs, in KiB,
// or -1 where Linux does not tell. Heap pages freed before but still held
// would be reused without showing, so they are given back first, and the
// peak is reset to what is resident then.
inline long PeakGrowthKiB(const std::function<void()> &work)
{
    malloc_trim(0);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    const bool cleared = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    const long before = StatusKiB("VmRSS:");
    work();
    return cleared && before >= 0 ? StatusKiB("VmHWM:") - before : -1;
}
