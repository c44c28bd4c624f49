#pragma once

// What the fuzz targets of the program's file readers share. Each target
// reads one kind of file from whatever bytes it is given, and whatever opens
// must save and open again; its first inputs are files the program's own
// writers made (FuzzSeeds).

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw::fuzz {

// Aborts, so that the fuzzer keeps the input, when a round trip breaks.
void Check(bool condition);

// Once a process: an application object, boxes that answer with their first
// button and show nothing, settings from an in-memory registry, and a
// scratch folder made current.
void SetUp();

QString ScratchPath(const QString& name);
void WriteFile(const QString& path, const std::uint8_t* data, std::size_t size);
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Fills libFuzzer's corpus folder (its first argument that is not an
// option) with the seeds when it is empty.
void SeedCorpus(int argc, char** argv, const std::vector<QByteArray>& seeds);

}

// The target's first inputs, made by the program's own writers.
std::vector<QByteArray> FuzzSeeds();

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Every target's initialisation: the shared set-up, then its seeds.
#define TW_FUZZ_INITIALIZE                                                                                             \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                                                       \
    {                                                                                                                  \
        tw::fuzz::SetUp();                                                                                             \
        tw::fuzz::SeedCorpus(*argc, *argv, FuzzSeeds());                                                               \
        return 0;                                                                                                      \
    }
