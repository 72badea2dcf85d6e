#include "runplan.h"

#include "core/fileidentity.h"
#include "core/outputpath.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Neither a regular file nor a folder: a device, a named pipe or a socket.
// So is a name in the system's device folders even where it leads to a
// regular file: /dev/stdin is whatever standard input is, and a workbook
// beside it would land in /dev.
bool isSpecialFile(const QString& path) {
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    if (absolute.startsWith(QLatin1String("/dev/")) || absolute.startsWith(QLatin1String("/proc/")))
        return true;
    return info.exists() && !info.isFile() && !info.isDir();
}

QString quoted(const QString& path) {
    return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path));
}

}  // namespace

RunPlan planRun(const CommandLine& cmd) {
    RunPlan plan;
    const QString stream = standardStreamArgument();
    for (const QString& input : cmd.inputs) {
        if (input != stream && cmd.output.isEmpty() && isSpecialFile(input)) {
            plan.refusals << Command::tr(
                                 "%1: not a regular file (a device, a named pipe or a socket), so "
                                 "it gives no name for the workbook; name it with -o PATH")
                                 .arg(input);
            continue;
        }
        if (cmd.output.isEmpty())
            plan.jobs.push_back({{input}, harvelo::outputPathFor(input)});
    }
    if (!cmd.output.isEmpty())
        plan.jobs.push_back({cmd.inputs, cmd.output});
    for (size_t i = 0; i < plan.jobs.size(); ++i) {
        const Job& job = plan.jobs[i];
        if (job.output == stream)
            continue;
        if (isSpecialFile(job.output)) {
            plan.refusals << Command::tr(
                                 "%1: the output %2 is not a regular file (a device, a named "
                                 "pipe or a socket), which a workbook must not replace; to write "
                                 "into a pipe, use -o - and redirect")
                                 .arg(job.name(), quoted(job.output));
            continue;
        }
        for (const QString& input : cmd.inputs) {
            if (input != stream && harvelo::sameFile(job.output, input)) {
                plan.refusals << Command::tr("%1: the workbook %2 would overwrite the input %3")
                                     .arg(job.name(), quoted(job.output), quoted(input));
            }
        }
        for (size_t k = 0; k < i; ++k) {
            const Job& earlier = plan.jobs[k];
            if (earlier.output != stream && harvelo::sameFile(job.output, earlier.output)) {
                plan.refusals << Command::tr("%1: its workbook %2 is also the workbook of %3")
                                     .arg(job.name(), quoted(job.output), earlier.name());
            }
        }
    }
    if (!plan.refusals.isEmpty())
        plan.jobs.clear();
    return plan;
}
