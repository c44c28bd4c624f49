#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

class CAppSettings;

namespace tw::settings {
class MemoryRegistry;
}

namespace tw::test {

// The settings the logger data model reads.
struct ModelSettingValues {
    int jobMeasurementUnits = 0;
    int sensorType = 2;
    int softwareMode = 0;
    int surveySweepStarLayout = 0;
};

ModelSettingValues WithUnits(int units);
ModelSettingValues WithSensorType(int sensorType);

// A program-wide settings object (over an in-memory registry) with the given
// values, for the life of a test; its word table takes texts by SetWord.
class ScopedModelSettings
{
public:
    explicit ScopedModelSettings(const ModelSettingValues& values = {});
    ~ScopedModelSettings();

    ScopedModelSettings(const ScopedModelSettings&) = delete;
    ScopedModelSettings& operator=(const ScopedModelSettings&) = delete;

    void SetWord(int number, const QByteArray& text);
    // The English word file the build made (add a dependency on
    // tw_word_files), read without changing the current folder.
    void LoadEnglishWords();

private:
    std::unique_ptr<tw::settings::MemoryRegistry> m_registry;
    std::unique_ptr<CAppSettings> m_settings;
};

// Collects the messages the model would show, one entry per box.
class CapturedMessages
{
public:
    CapturedMessages();
    ~CapturedMessages();

    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    QList<QByteArray> texts;
};

}
