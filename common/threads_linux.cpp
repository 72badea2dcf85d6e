#include "common/threads.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <climits>

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace harvelo {

namespace {

QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096).trimmed() : QByteArray();
}

// Processors a quota of `quota` µs in every `period` µs amounts to, rounded
// up; INT_MAX for no quota.
int processorsOfQuota(qint64 quota, qint64 period) {
    if (quota <= 0 || period <= 0)
        return INT_MAX;
    return int(std::min<qint64>((quota + period - 1) / period, INT_MAX));
}

// The lowest quota of the cgroup `path` and the groups above it: a limit set
// on a parent holds for its children too. cgroup v2 writes "max 100000" or
// "200000 100000" in cpu.max; v1 has cpu.cfs_quota_us (-1: none) and
// cpu.cfs_period_us.
int quotaProcessors(const QString& mount, QString path, bool v2) {
    int lowest = INT_MAX;
    for (;;) {
        const QString folder = mount + path;
        if (v2) {
            const QList<QByteArray> words = readSmallFile(folder + "/cpu.max").split(' ');
            if (words.size() == 2 && words[0] != "max")
                lowest = std::min(lowest,
                                  processorsOfQuota(words[0].toLongLong(), words[1].toLongLong()));
        } else {
            lowest = std::min(
                lowest,
                processorsOfQuota(readSmallFile(folder + "/cpu.cfs_quota_us").toLongLong(),
                                  readSmallFile(folder + "/cpu.cfs_period_us").toLongLong()));
        }
        if (path.isEmpty() || path == "/")
            return lowest;
        path.truncate(std::max(0, path.lastIndexOf('/')));
    }
}

// The quota of the cgroups this process is in, from /proc/self/cgroup:
// "0::/path" for v2, "N:cpu,cpuacct:/path" for v1. Inside a container the
// path may not be visible, so the root of the hierarchy is read as well.
int cgroupProcessors() {
    int lowest = INT_MAX;
    const QList<QByteArray> lines = readSmallFile(QStringLiteral("/proc/self/cgroup")).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.split(':');
        if (parts.size() < 3)
            continue;
        const QString path = QString::fromUtf8(parts.mid(2).join(':'));
        if (parts[0] == "0" && parts[1].isEmpty()) {
            // Mounted alone, or beside v1 as "unified" (systemd's hybrid).
            for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
                lowest = std::min(lowest, quotaProcessors(QString::fromLatin1(mount), path, true));
        } else if (parts[1].split(',').contains("cpu")) {
            for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
                lowest = std::min(lowest, quotaProcessors(QString::fromLatin1(mount), path, false));
        }
    }
    return lowest;
}

int affinityProcessors() {
    // Room for 4,096 processors, more than any machine we know has.
    constexpr int kMost = 4096;
    cpu_set_t* set = CPU_ALLOC(kMost);
    if (!set)
        return INT_MAX;
    const size_t size = CPU_ALLOC_SIZE(kMost);
    CPU_ZERO_S(size, set);
    int count = INT_MAX;
    if (::sched_getaffinity(0, size, set) == 0)
        count = CPU_COUNT_S(size, set);
    CPU_FREE(set);
    return count > 0 ? count : INT_MAX;
}

}  // namespace

int usableProcessors() {
    static const int usable = [] {
        const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
        int count = online > 0 ? int(std::min<long>(online, INT_MAX)) : 1;
        count = std::min({count, affinityProcessors(), cgroupProcessors()});
        return std::max(count, 1);
    }();
    return usable;
}

void boundThreadMemory() {
    // The main thread's arena and one shared by the others: the threads
    // allocate little once running (their buffers are recycled), and each
    // further arena would reserve 64 MiB of address space.
    ::mallopt(M_ARENA_MAX, 2);
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) == 0) {
        ::pthread_attr_setstacksize(&attributes, kThreadStack);
        ::pthread_setattr_default_np(&attributes);
        ::pthread_attr_destroy(&attributes);
    }
}

}  // namespace harvelo
