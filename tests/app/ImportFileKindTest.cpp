/*
 * Checks that ImportFileKindOf chooses the kind of import from a path's last extension: twr is
 * recording text, wav is a wave, and the other endings tried, or none, are data.
 */
#include "app/ImportFileKind.h"

#include <gtest/gtest.h>

namespace {

TEST(ImportFileKind, GoesByTheExtensionWhateverItsCase)
{
    struct Row {
        const char* path;
        ImportFileKind kind;
    };
    const Row rows[] = {
        {"/jobs/north.twr", ImportFileKind::RecordingText},
        {"/jobs/north.TWR", ImportFileKind::RecordingText},
        {"/jobs/south.Wav", ImportFileKind::Wave},
        {"/jobs/south.wav", ImportFileKind::Wave},
        {"/jobs/hydrant.dat", ImportFileKind::Data},
        {"/jobs/hydrant.txt", ImportFileKind::Data},
        {"/jobs/no extension", ImportFileKind::Data},
        // Only the last extension counts, not a folder's.
        {"/jobs/north.twr.bak", ImportFileKind::Data},
        {"/jobs.wav/readings", ImportFileKind::Data},
    };
    // No file is created for these paths, so the text alone must decide.
    for (const Row& row : rows)
        EXPECT_EQ(ImportFileKindOf(row.path), row.kind) << row.path;
}

}
