// make-demo-job: writes a job of four loggers on a small water-main network
// whose recordings carry a simulated leak, and prints where the leak is.

#include "DemoJobMaker.h"

#include "common/AppSettings.h"
#include "platform/settings/MemoryRegistry.h"
#include "platform/text/SafeSave.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

// Reads an option as a number into value. An option that is not given leaves value alone and
// counts as success, so the caller's default stands. Text that is no number is reported here, so
// the caller has only to stop.
bool ReadNumber(const QCommandLineParser& parser, const QString& name, double& value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    value = parser.value(name).toDouble(&ok);
    if (!ok)
        std::fprintf(stderr, "make-demo-job: --%s needs a number\n", qPrintable(name));
    return ok;
}

}

int main(int argc, char** argv)
{
    tw::text::letWritesPastTheSizeLimitFail();
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a job file of four loggers on a small pipe network whose recordings carry a simulated leak."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("job"), QStringLiteral("the job file to write (.twd)"));
    // An option with a third string takes a value; the last two have none and are plain switches.
    // The defaults named in these texts are typed by hand and must follow those of
    // CDemoJobMaker::Options.
    parser.addOptions({
        {QStringLiteral("leak-pipe"), QStringLiteral("the leaking pipe: 0 is 101-102, 1 is 102-J0, 2 is J0-103, 3 is J0-104 (default 1; "
                                       "J0 is the join of the T)"), QStringLiteral("n")},
        {QStringLiteral("leak-offset"), QStringLiteral("metres from the pipe's first end (default 90)"), QStringLiteral("m")},
        {QStringLiteral("recordings"), QStringLiteral("recording times (default 2)"), QStringLiteral("n")},
        {QStringLiteral("seconds"), QStringLiteral("length of each recording (default 10)"), QStringLiteral("s")},
        {QStringLiteral("noise"), QStringLiteral("each logger's own noise over the leak's (default 1)"), QStringLiteral("ratio")},
        {QStringLiteral("seed"), QStringLiteral("seed of the noise (default 1)"), QStringLiteral("n")},
        {QStringLiteral("chain"), QStringLiteral("that many loggers along one main instead of the T"), QStringLiteral("n")},
        {QStringLiteral("chain-pipe"), QStringLiteral("metres between the loggers of a main (default 150)"), QStringLiteral("m")},
        {QStringLiteral("shape"), QStringLiteral("with --chain 2: the main laid as a meshed network of this shape: ")
                                      + CMeshShape::Names().join(QStringLiteral(", ")), QStringLiteral("name")},
        {QStringLiteral("shape-pipes"), QStringLiteral("pipes of the shaped network (default 2000)"), QStringLiteral("n")},
        {QStringLiteral("no-layout"), QStringLiteral("leave the loggers off any pipe layout")},
        {QStringLiteral("no-recordings"), QStringLiteral("loggers without recordings")},
    });
    // This handles --help and unknown options by itself and ends the program for them, so the code
    // below sees known options only.
    parser.process(application);
    // Mistakes on the command line end with exit code 2, a job that could not be written with 1.
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "make-demo-job: name one job file to write (see --help)\n");
        return 2;
    }

    CDemoJobMaker::Options options;
    // One function reads every number as a double, so the other types pass through doubles that
    // start from the defaults in Options. The recording length is a double already and is read
    // straight into its field.
    double leakPipe = options.leakPipe, leakOffset = options.leakOffset, recordings = options.recordingCount,
           noise = options.noiseToSignal, seed = options.seed, chain = 0,
           chainPipe = options.chainPipeLength, shapePipes = options.shapePipes;
    // The chain of || stops at the first bad number, so one message is printed at most.
    if (!ReadNumber(parser, QStringLiteral("leak-pipe"), leakPipe)
        || !ReadNumber(parser, QStringLiteral("leak-offset"), leakOffset)
        || !ReadNumber(parser, QStringLiteral("recordings"), recordings)
        || !ReadNumber(parser, QStringLiteral("seconds"), options.seconds)
        || !ReadNumber(parser, QStringLiteral("noise"), noise) || !ReadNumber(parser, QStringLiteral("seed"), seed)
        || !ReadNumber(parser, QStringLiteral("chain"), chain)
        || !ReadNumber(parser, QStringLiteral("chain-pipe"), chainPipe)
        || !ReadNumber(parser, QStringLiteral("shape-pipes"), shapePipes))
        return 2;
    // Without --shape the optional stays empty. An unknown name stops here, because an empty
    // result would otherwise look the same as no shape asked for.
    if (parser.isSet(QStringLiteral("shape"))) {
        options.shape = CMeshShape::FromName(parser.value(QStringLiteral("shape")));
        if (!options.shape) {
            std::fprintf(stderr, "make-demo-job: --shape is one of %s\n",
                         qPrintable(CMeshShape::Names().join(QStringLiteral(", "))));
            return 2;
        }
    }
    // Fractions are cut off, not rounded: --recordings 2.7 makes 2. Ranges are not checked here;
    // Write reports options that are out of range.
    options.shapePipes = int(shapePipes);
    options.leakPipe = int(leakPipe);
    options.leakOffset = float(leakOffset);
    options.recordingCount = int(recordings);
    options.noiseToSignal = noise;
    options.seed = unsigned(seed);
    options.chainLoggers = int(chain);
    options.chainPipeLength = float(chainPipe);
    options.withLayout = !parser.isSet(QStringLiteral("no-layout"));
    options.withRecordings = !parser.isSet(QStringLiteral("no-recordings"));

    // Settings move the current folder to the program's, so the job's path
    // is made absolute first.
    const QString jobPath = QFileInfo(parser.positionalArguments().first()).absoluteFilePath();

    // The document reads the program's settings (units, texts); an in-memory
    // registry keeps the user's own settings out of it.
    tw::settings::MemoryRegistry registry;
    // Declared after the registry it is built on, and so destroyed before it.
    CAppSettings settings(registry);
    settings.LoadDefaultsAndConfig();
    SetAppSettings(&settings);

    const CDemoJobMaker maker(options);
    QString error;
    const bool written = maker.Write(jobPath, &error);
    // The settings are a local object, so the global pointer is cleared before any return below
    // can leave it dangling. The calls on maker after this point run without settings.
    SetAppSettings(nullptr);
    if (!written) {
        std::fprintf(stderr, "make-demo-job: %s\n", qPrintable(error));
        return 1;
    }
    // The leak goes to standard output once the job is written, while errors go to standard error.
    std::printf("Simulated leak: %s\n", qPrintable(maker.DescribeLeak()));
    std::printf("Recording times: %s\n", qPrintable(maker.DescribeRecordingTimes()));
    return 0;
}
