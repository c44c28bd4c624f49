#pragma once

#include "common/AppSettings.h"
#include "platform/settings/MemoryRegistry.h"
#include "platform/ui/HeadlessMessageService.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QApplication>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// What the benchmarks on whole jobs need of the program around them: an
// application object (offscreen unless QT_QPA_PLATFORM says otherwise), the
// pipe-materials data source registered in a temporary folder (never the
// user's own), the default settings, and a message service that shows no box.
class JobBenchProgram
{
public:
    // The benchmark program's main: runs the benchmarks the command line
    // names, then `forgetJobs`, which drops every job the benchmarks keep
    // while the settings are still there. 1 when the data source could not
    // be registered.
    static int Main(int& argc, char** argv, const std::function<void()>& forgetJobs = {});

    // A file of the temporary folder, where the benchmarks write their jobs.
    static QString FilePath(const QString& name);

    // 2 loggers 300 m apart on a cast-iron main, with a leak 110 m from the
    // first, and 20 recording times of 120 s: about 46 MB of job file.
    static CDemoJobMaker::Options PairJobOptions();

private:
    JobBenchProgram(int& argc, char** argv);
    ~JobBenchProgram();

    std::unique_ptr<QApplication> m_application;
    QTemporaryDir m_folder;
    tw::ui::HeadlessMessageService m_messages;
    tw::settings::MemoryRegistry m_registry;
    std::unique_ptr<CAppSettings> m_settings;
    bool m_ready = false;
};
