#pragma once

#include "cli/commandline.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace harvelo {

// One conversion of a run: an INPUT and the workbook it goes to, or, with
// -o, every INPUT into one workbook, a sheet each.
struct Job {
    QStringList inputs;  // "-" is standard input (alone)
    QString output;      // "-" is standard output

    // How messages name the job: its input, or the workbook of several.
    QString name() const { return inputs.size() == 1 ? inputs.first() : output; }
};

// The jobs of a run, or, when any of them could destroy what nobody named as
// output, none and the reasons. Checked before anything is read or written:
// an output that exists and is not a regular file (a device, a named pipe, a
// socket), an output that is one of the run's inputs, two inputs with one
// output, and, without -o to name its workbook, an input that is not a
// regular file or that stands for an open file (/dev/stdin). What a path is
// comes from the system, not from its name.
struct RunPlan {
    std::vector<Job> jobs;
    QStringList refusals;  // one line each, "NAME: reason"
};

RunPlan planRun(const CommandLine& cmd);

}  // namespace harvelo
