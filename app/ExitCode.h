#pragma once

// The main program's exit status. An interactive run ends with kDone; the
// unattended runs ("StoreLatch", "CorrelateExportClose") say with it whether
// they did their job. The README lists these numbers.
enum ExitCode : int {
    // Also when a settings or data-source file could not be saved: the code
    // tells what happened to the run's results, the file has its own line.
    kExitDone = 0,
    // The main window could not be made, or the start-up dialog was cancelled.
    kExitStartupFailed = 1,
    // "CorrelateExportClose" without a job file on the command line.
    kExitNoJobFile = 2,
    // The named job file could not be opened (missing or damaged).
    kExitJobNotOpened = 3,
    // The same code for a job that opened: the machine's memory or threads
    // did not hold a pair of it, and nothing was written.
    kExitNotEnoughMemory = 3,
    // The run's work failed: the correlation, or the store-latch logger job.
    // A correlation that failed only for the job's own reasons still writes
    // its output; one in which a pair failed for a cause outside the job
    // (the pipe-materials database or its driver) writes nothing.
    kExitRunFailed = 4,
    // The run was cancelled before it ended.
    kExitRunCancelled = 5,
    // The run's output file could not be written, or a file the run writes
    // (the output, the settings file) would have replaced the job file.
    kExitOutputNotWritable = 6,
};
