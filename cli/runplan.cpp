/*
 * Turns a parsed command line into the conversions to run, or into the reasons to run none. Names
 * are checked first, then jobs are formed: one per input without an output name, one for all
 * inputs with it. Each job's output is then compared with the inputs and with the outputs of
 * earlier jobs. This only looks at files, so the caller can print the refusals and stop before
 * anything is written.
 */
#include "cli/runplan.h"

#include "cli/commandarguments.h"
#include "cli/pathkind.h"
#include "core/fileidentity.h"
#include "core/outputpath.h"
#include "core/sourcefile.h"

#include <QDir>

namespace harvelo {

namespace {

QString quoted(const QString& path) {
    return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path));
}

}  // namespace

RunPlan planRun(const CommandLine& cmd) {
    RunPlan plan;
    const QString stream = standardStreamArgument();
    // Qt's file functions would open another name than the one given, or none.
    for (const QString& input : cmd.inputs) {
        if (hasUndecodableBytes(input))
            plan.refusals
                << Command::tr("%1: the file name is not valid UTF-8; rename it").arg(input);
    }
    if (hasUndecodableBytes(cmd.output))
        plan.refusals << Command::tr("%1: the file name is not valid UTF-8; choose one that is")
                             .arg(cmd.output);
    // The checks below ask the system about these paths, and for a name that does not decode the
    // answers would concern another file.
    if (!plan.refusals.isEmpty())
        return plan;
    for (const QString& input : cmd.inputs) {
        // Asked before the kind of file: with a regular file redirected into it, /dev/stdin counts
        // as a regular file and would pass the next check.
        if (input != stream && cmd.output.isEmpty() && namesOpenFile(input)) {
            plan.refusals << Command::tr(
                                 "%1: stands for a file open already (by its descriptor number), "
                                 "so it gives no name for the workbook; name it with -o PATH")
                                 .arg(input);
            continue;
        }
        // Only special files are refused here. A missing input still gets its job, so that it
        // fails alone while the others are converted.
        if (input != stream && cmd.output.isEmpty() && pathKind(input) == PathKind::Special) {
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
    // A refusal does not end the loop, so one run reports the problems of all jobs together.
    for (size_t i = 0; i < plan.jobs.size(); ++i) {
        const Job& job = plan.jobs[i];
        if (job.output == stream)
            continue;
        if (pathKind(job.output) == PathKind::Special) {
            plan.refusals << Command::tr(
                                 "%1: the output %2 is not a regular file (a device, a named "
                                 "pipe or a socket), which a workbook must not replace; to write "
                                 "into a pipe, use -o - and redirect")
                                 .arg(job.name(), quoted(job.output));
            continue;
        }
        // All inputs of the command are compared, not just this job's: if a.txt is to become
        // a.xlsx and a.xlsx is an input too, the first job would destroy it before the second
        // reads it.
        for (const QString& input : cmd.inputs) {
            if (input == stream)
                continue;
            QString why;
            const harvelo::Sameness same = harvelo::sameFile(job.output, input, &why);
            if (same == harvelo::Sameness::Same) {
                plan.refusals << Command::tr("%1: the workbook %2 would overwrite the input %3")
                                     .arg(job.name(), quoted(job.output), quoted(input));
            } else if (same == harvelo::Sameness::Unknown &&
                       !harvelo::sourceUnreachable(input).isError()) {
                // An input that cannot be reached is never read; one that
                // can, beside an output nobody can tell from it, is kept.
                plan.refusals << Command::tr(
                                     "%1: cannot tell whether the workbook %2 is the input %3 "
                                     "(%4); nothing was written")
                                     .arg(job.name(), quoted(job.output), quoted(input), why);
            }
        }
        // Looking only at earlier jobs compares each pair once: the third job is checked against
        // the first and the second. With an output name there is a single job and nothing to
        // compare.
        for (size_t k = 0; k < i; ++k) {
            const Job& earlier = plan.jobs[k];
            if (earlier.output == stream)
                continue;
            QString why;
            // Two jobs with one workbook would leave only the later one's rows. Doubt is refused
            // outright here, without the test for reachability that inputs get, since both paths
            // are to be written.
            const harvelo::Sameness same = harvelo::sameFile(job.output, earlier.output, &why);
            if (same == harvelo::Sameness::Same) {
                plan.refusals << Command::tr("%1: its workbook %2 is also the workbook of %3")
                                     .arg(job.name(), quoted(job.output), earlier.name());
            } else if (same == harvelo::Sameness::Unknown) {
                plan.refusals << Command::tr(
                                     "%1: cannot tell whether its workbook %2 is also the "
                                     "workbook of %3 (%4); nothing was written")
                                     .arg(job.name(), quoted(job.output), earlier.name(), why);
            }
        }
    }
    // One refusal drops every job, also those without a problem, so a plan holds either refusals
    // or jobs, never both.
    if (!plan.refusals.isEmpty())
        plan.jobs.clear();
    return plan;
}

}  // namespace harvelo
